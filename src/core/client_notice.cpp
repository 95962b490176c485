#include "core/client_notice.h"
