#pragma once

// The client's bookings tab: the title, the next visit's card, the choice of upcoming or past
// visits and their rows, painted by a virtualised list (a widget only for the review buttons in
// view), or the empty state. Pulling down synchronises.

#include "core/booking.h"
#include "kit/list/ds_list.h"
#include "kit/memo.h"
#include "screens/bookings/booking_rules.h"
#include "screens/bookings/my_bookings_parts.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

class AppStore;
class DSSegmented;
class DSText;
class NextVisitCard;

class MyBookingsScreen : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    explicit MyBookingsScreen(AppStore& store, QWidget* parent = nullptr);
    ~MyBookingsScreen() override;

    bool showsPast() const { return m_showPast; }
    void showPast(bool past);
    // The ids of the rows listed now, and of the next visit (empty for none).
    QStringList rowIds() const;
    QString nextVisitId() const;
    DSList* list() const { return m_list; }
    NextVisitCard* nextVisit() const { return m_next; }
    // The empty state's title shown now ("" while rows are listed).
    QString emptyTitle() const { return m_emptyShown ? m_emptyTitle : QString(); }

public Q_SLOTS:
    // Store → widgets: the client's bookings read again and split. No I/O.
    void refresh();
    // The split and the next visit's day again at the time now, from the bookings last read;
    // the list changes only when they do.
    void renderClock();

private:
    void apply(const bookings::Split& split, bool dataChanged);
    void renderNext(const QDateTime& now);
    void renderEmpty();
    const Booking& bookingAt(int row) const;
    const MyBookingRow& rowAt(int row) const;

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    bool isActivatable(int row) const override;
    bool paintsFocusRing(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

    AppStore& m_store;
    bool m_showPast = false;
    // The client's bookings as last read, and their ends.
    QList<Booking> m_all;
    QList<QDateTime> m_ends;
    bookings::Split m_split;
    // Positions in m_all of the rows listed.
    QList<qsizetype> m_rows;
    // Row contents, made as rows are first painted or read.
    mutable QHash<qsizetype, MyBookingRow> m_rowCache;
    NextVisitCard::Content m_nextContent;
    // The empty state's title and text, as last made.
    ui::Memo<std::pair<QString, QString>> m_emptyState;
    QString m_emptyTitle;
    bool m_emptyShown = false;

    DSList* m_list;
    DSText* m_title;
    NextVisitCard* m_next;
    DSSegmented* m_segments;
    QWidget* m_empty;
};
