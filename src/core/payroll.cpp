#include "core/payroll.h"
