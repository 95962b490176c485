/*
 * Converts between rows and y spans through a running sum of row bottoms that is built only as far
 * as a read needs. Edits change the two parallel vectors and lower m_valid, the count of leading
 * rows whose bottoms can be trusted; reads call ensure(), which sums onward from there. With a
 * uniform height both vectors are empty and positions are plain arithmetic, so callers test
 * m_uniform before they reach ensure().
 */
#include "kit/list/ds_list_layout.h"

#include <algorithm>

DSListLayout::DSListLayout(HeightFn height) : m_heightFn(std::move(height)) {}

void DSListLayout::setHeightFn(HeightFn height)
{
    m_heightFn = std::move(height);
    invalidateAll();
}

void DSListLayout::reset(int count, std::optional<int> uniform)
{
    m_count = std::max(0, count);
    m_uniform = uniform ? std::optional<int>(std::max(0, *uniform)) : std::nullopt;
    m_valid = 0;
    if (m_uniform) {
        m_heights.clear();
        m_ends.clear();
        m_heights.shrink_to_fit();
        m_ends.shrink_to_fit();
    } else {
        m_heights.assign(size_t(m_count), -1);
        m_ends.assign(size_t(m_count), 0);
    }
}

void DSListLayout::invalidate(int first, int last)
{
    first = std::max(0, first);
    last = std::min(m_count - 1, last);
    if (m_uniform || first > last)
        return;
    std::fill(m_heights.begin() + first, m_heights.begin() + last + 1, -1);
    // Bottoms from first on include the changed heights, so they all go stale, while known heights
    // further down are kept and not asked again.
    m_valid = std::min(m_valid, first);
}

void DSListLayout::invalidateAll() { invalidate(0, m_count - 1); }

void DSListLayout::insert(int first, int n)
{
    first = std::clamp(first, 0, m_count);
    if (n <= 0)
        return;
    m_count += n;
    if (m_uniform)
        return;
    m_heights.insert(m_heights.begin() + first, size_t(n), -1);
    // The zeros are never read as bottoms: m_valid drops to first or lower, so ensure() overwrites
    // them.
    m_ends.insert(m_ends.begin() + first, size_t(n), 0);
    m_valid = std::min(m_valid, first);
}

void DSListLayout::remove(int first, int n)
{
    first = std::clamp(first, 0, m_count);
    n = std::min(n, m_count - first);
    if (n <= 0)
        return;
    m_count -= n;
    if (m_uniform)
        return;
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + n);
    m_ends.erase(m_ends.begin() + first, m_ends.begin() + first + n);
    m_valid = std::min(m_valid, first);
}

void DSListLayout::ensure(int row) const
{
    row = std::min(row, m_count - 1);
    // Heights 10, 20, 30 give bottoms 10, 30, 60. After invalidate(1, 1) the loop restarts at row
    // 1 from bottom 10 and asks only that row's height again.
    for (int i = m_valid; i <= row; ++i) {
        if (m_heights[size_t(i)] < 0) {
            m_heights[size_t(i)] = m_heightFn ? std::max(0, m_heightFn(i)) : 0;
            ++m_asked;
        }
        m_ends[size_t(i)] = (i > 0 ? m_ends[size_t(i - 1)] : 0) + m_heights[size_t(i)];
    }
    m_valid = std::max(m_valid, row + 1);
}

int DSListLayout::endOf(int row) const
{
    if (m_uniform)
        return (row + 1) * *m_uniform;
    ensure(row);
    return m_ends[size_t(row)];
}

int DSListLayout::totalHeight() const { return m_count > 0 ? endOf(m_count - 1) : 0; }

int DSListLayout::top(int row) const
{
    row = std::clamp(row, 0, m_count);
    return row > 0 ? endOf(row - 1) : 0;
}

int DSListLayout::height(int row) const
{
    if (row < 0 || row >= m_count)
        return 0;
    return endOf(row) - top(row);
}

int DSListLayout::rowAt(int y) const
{
    if (y < 0 || m_count == 0)
        return -1;
    if (m_uniform) {
        if (*m_uniform <= 0)
            return -1;
        const int row = y / *m_uniform;
        return row < m_count ? row : -1;
    }
    ensure(m_count - 1);
    // The first row whose bottom lies below y.
    const auto it = std::upper_bound(m_ends.begin(), m_ends.end(), y);
    // With bottoms 10 and 30, y = 10 gives row 1, because a bottom belongs to the next row; rows
    // of zero height are passed over.
    return it == m_ends.end() ? -1 : int(it - m_ends.begin());
}

std::pair<int, int> DSListLayout::rowsIn(int top, int bottom) const
{
    top = std::max(0, top);
    if (m_count == 0 || bottom <= top)
        return {0, 0};
    if (m_uniform) {
        const int h = *m_uniform;
        if (h <= 0)
            return {0, 0};
        const int first = std::min(m_count, top / h);
        // Rounds up to take in a partly covered row: h = 20 and [30, 50) give 1 and 69 / 20 = 3,
        // so rows 1 and 2.
        const int last = std::min(m_count, (bottom + h - 1) / h);
        return {first, std::max(first, last)};
    }
    ensure(m_count - 1);
    const int first = int(std::upper_bound(m_ends.begin(), m_ends.end(), top) - m_ends.begin());
    // Rows up to and including the first whose bottom reaches `bottom`.
    const int lastIn = int(std::lower_bound(m_ends.begin() + first, m_ends.end(), bottom) - m_ends.begin());
    // With bottoms 10, 30, 60 and bottom = 30, lastIn is 1 and the range ends at 2, leaving out
    // the row that starts at 30. A bottom past the last row makes lastIn the count, hence the min.
    return {first, std::min(m_count, std::max(first, lastIn + 1))};
}
