#include "support/fake_server.h"
