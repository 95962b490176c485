#pragma once

// A column layout for many rows that keeps the heights it gave per width.

#include <QtWidgets/QBoxLayout>

#include <array>

// Keeps a few widths' heights until an item changes (which invalidates the layout): a layout pass
// asks a long column at more than one width, and each new width asks every row again.
class DSColumnLayout : public QVBoxLayout {
public:
    explicit DSColumnLayout(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;

    // How many widths were measured since the layout was made (a test sees what is kept).
    int measured() const { return m_measured; }

private:
    struct Kept {
        int width = -1;
        int height = 0;
        int minimum = 0;
    };
    const Kept& kept(int width) const;

    mutable std::array<Kept, 4> m_kept;
    mutable size_t m_next = 0;
    mutable int m_measured = 0;
};
