#pragma once

// One client of the base: the avatar, name and phone, Call and Book, the visits, spending and
// no-shows, and the history of bookings (newest first, every status), each opening the booking.
// It shows the client as grouped when opened; bookings made meanwhile appear when it is opened
// again. The history is a painted list, so a long one costs only what is in view.

#include "kit/list/ds_list.h"
#include "screens/place/salon_clients.h"

#include <QtWidgets/QWidget>

#include <memory>

class AppStore;
class DSAvatar;
class DSBadge;
class DSButton;
class DSSectionHeader;
class DSText;
class StatTile;
class QVBoxLayout;

class ClientDetail : public QWidget, private DSListDelegate {
    Q_OBJECT
public:
    // The client as grouped, and their bookings newest first.
    ClientDetail(AppStore& store, clients::SalonClient client, QList<Booking> history, QWidget* parent = nullptr);
    ~ClientDetail() override;

    const clients::SalonClient& client() const { return m_client; }
    const QList<Booking>& history() const { return m_history; }
    DSList* list() const { return m_list; }

    static constexpr int avatarSize = 84;

public Q_SLOTS:
    // Texts in the language in force, and Book as the own place allows; the client stays as opened.
    void refresh();

private:
    QWidget* buildProfile();
    QWidget* buildActions();
    QWidget* buildFigures();
    void call();
    void book();

    // DSListDelegate
    int count() const override;
    int rowHeight(int row, int width) const override;
    void paintRow(QPainter& painter, int row, const QRect& rect, const DSListRowState& state) const override;
    QString accessibleText(int row) const override;
    DSListFrame frame(int row) const override;
    bool paintsFocusRing(int row) const override;
    bool isActivatable(int row) const override;
    void activate(int row) override;
    QString rowId(int row) const override;
    int widgetKind(int row) const override;
    QWidget* createWidget(int kind, QWidget* parent) override;
    void bindWidget(int row, QWidget* widget) override;
    QRect widgetRect(int row, const QRect& rowRect) const override;

    QString whenLine(const Booking& booking) const;
    QRect cardRect(const QRect& rowRect) const;
    // The status badge of a row, measured off screen.
    QSize badgeSize(int row) const;

    AppStore& m_store;
    clients::SalonClient m_client;
    QList<Booking> m_history;
    DSList* m_list;
    DSText* m_name = nullptr;
    DSText* m_phone = nullptr;
    DSButton* m_call = nullptr;
    DSButton* m_book = nullptr;
    StatTile* m_visits = nullptr;
    StatTile* m_spent = nullptr;
    StatTile* m_noShows = nullptr;
    DSText* m_historyTitle = nullptr;
    mutable std::unique_ptr<DSBadge> m_measure;
};

// Pushes the page of a client on the context's navigator.
ClientDetail* pushClientDetail(QWidget* context, AppStore& store, const clients::SalonClient& client,
                               const QList<Booking>& history);
