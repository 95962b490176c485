#include "core/account.h"
