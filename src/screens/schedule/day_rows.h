#pragma once

// The rows of the schedule's day list, painted by the list's delegate: a visit (DayBookingRow: its
// times, a card with the status stripe, the client, the services, the master, the length, the
// price and the status badge) and a free window (FreeRow). Under a visit's text its quick status
// steps (VisitActions) are real buttons, taken from the list's pool for the rows in view.

#include "kit/ds.h"
#include "kit/ds_pressable.h"
#include "kit/list/ds_list.h"
#include "screens/schedule/schedule_logic.h"

#include <QtCore/QRect>

#include <functional>

class QPainter;

namespace schedule {

// One line of text from x, ended in an ellipsis where the room runs out; returns its width.
qreal drawLine(QPainter& p, qreal x, qreal top, qreal room, qreal height, const QString& text, const TextStyle& style,
               Qt::Alignment align = Qt::AlignLeft);

// The heights and boxes of the rows.
struct RowGeometry {
    // The times' column, and the gap between it and the card.
    static constexpr int timeColumn = 48;
    static constexpr int cardGap = 10;
    static constexpr int padding = DS::Space::m;
    static constexpr int stripe = 4;
    static constexpr int below = DS::Space::s;
    static constexpr int actionsGap = 10;
    static constexpr int actionHeight = 40;

    // `metaLines`: the lines the meta items take (metaPlaces).
    static int bookingHeight(bool withActions, int metaLines = 1);
    // The room the text of a visit's card has in a row of this width.
    static qreal contentWidth(int rowWidth);
    static int freeHeight();
    // The card of a visit's row, and where its quick actions go.
    static QRect bookingCard(const QRect& row);
    static QRect actionsRect(const QRect& row);
    // The tappable box of a free row.
    static QRect freeBox(const QRect& row);
};

// What a visit's row paints: its texts and its marks.
struct BookingRowLook {
    BookingRowText text;
    QColor statusColor;
    QString statusIcon;
    // Finished or missed: the content sits on the alternate surface.
    bool dimmed = false;
    // In progress: a blue border.
    bool running = false;
};
BookingRowLook bookingRowLook(const AppStore& store, const Booking& booking, bool showMaster, bool russian);

// Where the meta items of a row go (the master's first word, the length, the price, those the row
// has): each on the line and at the x from the text's left edge that a wrap 12 apart gives them in
// `room`. An item wider than a whole line starts a line of its own and is cut with an ellipsis.
struct MetaPlace {
    QString icon;
    QString text;
    int line = 0;
    qreal x = 0;
};
QList<MetaPlace> metaPlaces(const BookingRowText& text, qreal room);
int metaLineCount(const QList<MetaPlace>& places);

void paintBookingRow(QPainter& painter, const QRect& row, const BookingRowLook& look, const DSListRowState& state);
void paintFreeRow(QPainter& painter, const QRect& row, const DayWindow& window, bool bookable, bool russian,
                  const DSListRowState& state);

// One stadium button of a quick step: its icon and text, filled with the colour's light value
// (white text, in both themes) or tinted with it.
class QuickButton final : public DSPressable {
    Q_OBJECT
public:
    explicit QuickButton(QWidget* parent = nullptr);

    void setAction(const QuickAction& action, const QString& label, const QString& icon);
    const QuickAction& action() const { return m_action; }
    QString label() const { return m_label; }
    QColor fillColor() const;
    QColor contentColor() const;

    QString accessibleText() const override { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QuickAction m_action;
    QString m_label;
    QString m_icon;
};

// The quick steps of one visit, right-aligned, 8 apart. A tap gives a medium haptic and reports the
// step; the row shows the next step once the store has the new status.
class VisitActions final : public QWidget {
    Q_OBJECT
public:
    using OnStep = std::function<void(const QString& bookingId, BookingStatus target)>;

    explicit VisitActions(OnStep onStep, QWidget* parent = nullptr);

    void bind(const QString& bookingId, const QList<QuickAction>& actions, bool russian);
    QString bookingId() const { return m_bookingId; }
    QList<QuickButton*> buttons() const;

private:
    OnStep m_onStep;
    QString m_bookingId;
    QList<QuickButton*> m_buttons;
    class QHBoxLayout* m_row;
};

// The label and icon of a quick step.
QString quickLabel(const QuickAction& action, bool russian);
QString quickIcon(const QuickAction& action);

} // namespace schedule
