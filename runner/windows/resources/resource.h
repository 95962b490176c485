// Resource identifiers shared by the program's resource script and its code.
#pragma once

#define IDI_APP_ICON 101
