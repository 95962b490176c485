/*
 * Both branches leave the buffer's contents alone; madvise's result is dropped because the advice
 * is optional.
 */
#include "core/huge_pages.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>

#include <cstdint>
#endif

void preferHugePages(const void* data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (!data || bytes < qsizetype(2 * huge))
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // Rounded inwards, so neighbouring memory gets no advice: 1 MiB to 6 MiB becomes 2 MiB to 6
    // MiB.
    const std::uintptr_t first = (at + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (at + std::uintptr_t(bytes)) & ~(huge - 1);
    if (end > first)
        (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
