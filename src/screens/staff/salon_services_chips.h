#pragma once

// The catalogue's chips on the services page, wrapped as a DSWrap wraps them (same sizes, gap
// and rows), but made only for the rows near the scrolling page's view: a catalogue of thousands
// of services costs no thousands of widgets. The first chips are measured at once and the rest a
// few milliseconds a turn after (till then they count as the mean size). A chip that leaves the
// view is dropped unless it holds the focus; the focus order follows the catalogue's.
//
//     auto* chips = new CatalogChips(DS::Space::s);
//     chips->setItems(items, [this](const QString& id) { addFromCatalog(id); });   // none: not tappable

#include "kit/ds_tokens.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class DSChip;
class QAbstractScrollArea;

class CatalogChips : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString id;
        QString title;
    };

    explicit CatalogChips(int gap = DS::Space::s, QWidget* parent = nullptr);
    ~CatalogChips() override;

    // The chips "catalog:<id>" with an "add" icon, in order; a tap gives the item's id.
    void setItems(const QList<Item>& items, std::function<void(const QString&)> onTap);
    qsizetype count() const { return m_items.size(); }
    // The chip of the item when it is made (near the view), else none.
    DSChip* chipAt(qsizetype index) const { return m_chips.value(index); }
    // Every chip measured (the wrap's height is its own, not an estimate).
    bool measured() const { return m_sizes.size() == m_items.size(); }
    // Where the item's chip goes at the current width.
    QRect rectOf(qsizetype index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    const QList<QRect>& rectsAt(int width) const;
    // Measures the chips after those measured, up to `upTo`, for `budgetNs` at most (negative: no limit).
    void measure(qsizetype upTo, qint64 budgetNs);
    void measureLater();
    QList<QSize> sizes() const;
    void watchScroller();
    // Makes the chips of the rows near the view, and drops those far from it.
    void fill();
    DSChip* makeChip(qsizetype index);

    int m_gap;
    QList<Item> m_items;
    QList<QSize> m_sizes; // the measured ones, from the first
    std::unique_ptr<DSChip> m_probe;
    int m_generation = 0;
    std::function<void(const QString&)> m_onTap;
    QMap<qsizetype, DSChip*> m_chips;
    QPointer<QAbstractScrollArea> m_scroller;
    mutable int m_rectsWidth = -1;
    mutable QList<QRect> m_rects;
};
