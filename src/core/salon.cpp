#include "core/salon.h"
