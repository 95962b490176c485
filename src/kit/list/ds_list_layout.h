#pragma once

// Row geometry of a virtualised list, without widgets: each row's top and height from a height
// function, kept as a running sum of heights. The sums are rebuilt lazily, from the first row whose
// height changed, when a position is next read; a list whose rows share one height keeps no sums.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class DSListLayout {
public:
    // The height of a row at the width in force; asked only for rows whose height is unknown.
    using HeightFn = std::function<int(int row)>;

    explicit DSListLayout(HeightFn height = {});

    void setHeightFn(HeightFn height);
    // A new row count; every height unknown. With a uniform height every row has it and the
    // height function is never asked.
    void reset(int count, std::optional<int> uniform = std::nullopt);
    // The heights of rows first..last (inclusive, clamped) are asked again when next needed.
    void invalidate(int first, int last);
    void invalidateAll();
    // Rows inserted before `first` (first == count appends) or removed from it.
    void insert(int first, int n);
    void remove(int first, int n);

    int count() const { return m_count; }
    bool isUniform() const { return m_uniform.has_value(); }
    // The sum of all heights.
    int totalHeight() const;
    // The y of a row's top; top(count()) is the total height.
    int top(int row) const;
    int height(int row) const;
    // The row whose span holds y (its top included, its bottom not); -1 outside every row.
    int rowAt(int y) const;
    // The rows that overlap [top, bottom), as a half-open range [first, last); empty when none.
    std::pair<int, int> rowsIn(int top, int bottom) const;
    // How many row heights have been asked in all (to check that the asking is lazy).
    long long heightsAsked() const { return m_asked; }

private:
    // Makes the sums valid for rows 0..row.
    void ensure(int row) const;
    int endOf(int row) const;

    HeightFn m_heightFn;
    int m_count = 0;
    std::optional<int> m_uniform;
    mutable std::vector<int> m_heights; // -1: unknown
    mutable std::vector<int> m_ends;    // bottom of each row; valid below m_valid
    mutable int m_valid = 0;
    mutable long long m_asked = 0;
};
