#pragma once

// A full-width single choice of equal parts without a check mark, and the grid of select tiles
// that a choice among many options (industries, say) lays out.

#include "kit/ds_pressable.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

class DSSelectTile;

// One part of a segmented choice; the choice paints the fills and the frame around its parts.
class DSSegment : public DSPressable {
    Q_OBJECT
public:
    explicit DSSegment(std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QString accessibleText() const override { return m_label; }
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_label;
    bool m_selected = false;
};

class DSSegmented : public QWidget {
    Q_OBJECT
public:
    // onChoose gets the index of the part tapped.
    DSSegmented(int parts, std::function<void(int)> onChoose, QWidget* parent = nullptr);

    // The parts' labels in order (extra labels are ignored).
    void setLabels(const QStringList& labels);
    void setSelected(int index);
    int selected() const;
    DSSegment* part(int index) const { return m_parts.value(index); }
    int count() const { return int(m_parts.size()); }

    static constexpr int height = 40;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<DSSegment*> m_parts;
};

// Select tiles in rows of equal columns, `gap` apart both ways: 3 columns when wider than 560,
// else 2. Each row is as tall as its tallest tile at the column width.
class DSTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit DSTileGrid(QWidget* parent = nullptr);

    // Takes the tiles in order (the grid becomes their parent).
    void setTiles(const QList<DSSelectTile*>& tiles);
    QList<DSSelectTile*> tiles() const { return m_tiles; }

    static int columnsFor(int width) { return width > wideFrom ? 3 : 2; }
    int columns() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int gap = 8;
    static constexpr int wideFrom = 560;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int tileWidth(int width) const;
    QList<int> rowHeights(int width) const;
    void place();

    QList<DSSelectTile*> m_tiles;
};
