#include "core/app_notice.h"
