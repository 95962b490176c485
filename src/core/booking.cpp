#include "core/booking.h"
