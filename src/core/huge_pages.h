#pragma once

#include <QtCore/QtGlobal>

// A large buffer about to be filled end to end is backed by huge pages where the system offers
// them: one page fault per 2 MiB instead of one per 4 KiB, which on a busy or virtual machine is
// most of the cost of filling fresh memory. Only the whole huge pages inside the buffer are
// advised; a buffer under a few megabytes, or a system without them, is left as it is.
void preferHugePages(const void* data, qsizetype bytes);
