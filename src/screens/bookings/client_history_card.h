#pragma once

// The work mode's card about a booking's client at the place (or its whole network): a badge for
// a new client or one with no-shows, four figures (bookings, came, no-shows, cancels) and the
// last visit.

#include "core/booking.h"
#include "kit/layout/ds_layout.h"

class DSBadge;
class DSText;
class HistoryFigure;

class ClientHistoryCard : public DSCard {
    Q_OBJECT
public:
    explicit ClientHistoryCard(QWidget* parent = nullptr);

    // The history shown (AppStore::clientHistory of the booking's client and place).
    void setHistory(const ClientHistory& history);
    const ClientHistory& history() const { return m_history; }
    // "New client", "Has no-shows" or none.
    QString badgeText() const;

private:
    ClientHistory m_history;
    DSText* m_title;
    DSBadge* m_badge;
    QList<HistoryFigure*> m_figures;
    DSText* m_last;
};
