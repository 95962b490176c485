#pragma once

// The page of one specialist as seen in one place: the header with the rating, the place's
// services he does, the photos of his work, his reviews, and a bottom button that books with him
// or, inside the booking wizard, chooses him.

#include "core/salon.h"
#include "kit/layout/ds_keyed.h"
#include "kit/memo.h"
#include "screens/client/client_openers.h"
#include "screens/client/master_logic.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <tuple>

class AppStore;
class DSActionBar;
class DSAppBar;
class DSPage;
class DSSectionHeader;
class DSText;
class DSWrap;
class ReviewTile;
class SafetyMenu;
class QVBoxLayout;
class MasterScreen;

class MasterScreen : public QWidget {
    Q_OBJECT
public:
    // onChoose set: the button reads "Choose", calls it and closes the page. canBook false: no button
    // (the workspace's staff list only looks).
    MasterScreen(AppStore& store, Worker worker, Salon salon, std::function<void()> onChoose = {},
                 bool canBook = true, QWidget* parent = nullptr);

    // The specialist as the store knows him now (else as given).
    Worker specialist() const;
    DSActionBar* actionBar() const { return m_actions; }
    // The report menu while it is offered, else nullptr.
    SafetyMenu* menu() const;

public Q_SLOTS:
    void refresh();

private:
    // A service row as drawn.
    struct ServiceView {
        Service service;
        bool ru = true;
        bool operator==(const ServiceView&) const = default;
    };

    QWidget* buildServices();
    QWidget* buildWorks();
    QWidget* buildReviews();
    void renderHeader(const booking::MasterPage& page, bool ru);
    void renderServices(const booking::MasterPage& page, bool ru);
    void renderWorks(const booking::MasterPage& page, bool ru);
    void renderReviews(const booking::MasterPage& page, bool ru);
    void pressButton();

    AppStore& m_store;
    Worker m_worker;
    Salon m_salon;
    std::function<void()> m_onChoose;
    bool m_canBook;

    DSAppBar* m_bar;
    DSPage* m_page;
    QWidget* m_body;
    QVBoxLayout* m_column;
    DSActionBar* m_actions = nullptr;
    SafetyMenu* m_menu = nullptr;

    QWidget* m_header = nullptr;
    // The language, name, avatar, rating, review count, experience and place the header shows.
    ui::Memo<std::tuple<bool, QString, QString, double, qsizetype, QString, QString>> m_headerShown;
    QWidget* m_services = nullptr;
    DSSectionHeader* m_servicesHeader = nullptr;
    QVBoxLayout* m_serviceRows = nullptr;
    DSKeyed<ServiceView> m_serviceViews;
    DSSectionHeader* m_worksHeader = nullptr;
    DSText* m_noWorks = nullptr;
    DSWrap* m_works = nullptr;
    DSKeyed<std::pair<int, QString>> m_photos;
    DSSectionHeader* m_reviewsHeader = nullptr;
    DSText* m_noReviews = nullptr;
    QVBoxLayout* m_reviewList = nullptr;
    DSKeyed<Review> m_reviewTiles;
};
