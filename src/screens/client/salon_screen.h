#pragma once

// The public page of one place: cover, logo, rating and address, contact actions, description,
// services, photos, specialists, reviews, the network's other branches and the location, with a
// booking bar for clients. The owner's preview leaves out everything a client books, writes or
// reports with. It draws the store's current record of the place, else the one it was opened with.

#include "core/salon.h"
#include "kit/layout/ds_keyed.h"
#include "kit/memo.h"
#include "screens/client/client_openers.h"
#include "screens/client/place_logic.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <tuple>

class AppStore;
class DSButton;
class SalonScreen;
class FavoriteButton;
class PlaceMap;
class SafetyMenu;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

// The pages of other parts of the app that the place page opens. An empty opener hides its entry
// (the booking bar and the rows' booking, the specialists' pages, Message, Edit) and a review
// without a tile of its own shows as a plain card.
struct PlaceOpeners {
    // Books the place, with the service chosen when given.
    std::function<void(QWidget* context, AppStore& store, const Salon& salon, std::optional<Service> preselected)>
        openBooking;
    std::function<void(QWidget* context, AppStore& store, const Worker& worker, const Salon& salon, bool canBook)>
        openMaster;
    // The signed-in client's conversation with the place.
    std::function<void(QWidget* context, AppStore& store, const Salon& salon)> openChat;
    // The editor of the place's public page.
    std::function<void(QWidget* context, AppStore& store, const Salon& salon)> editPage;
    std::function<QWidget*(AppStore& store, const Review& review)> reviewTile;
};
void setPlaceOpeners(PlaceOpeners openers);
const PlaceOpeners& placeOpeners();

class SalonScreen : public QWidget {
    Q_OBJECT
public:
    SalonScreen(AppStore& store, const Salon& salon, bool ownerView, QWidget* parent = nullptr);

    QString salonId() const { return m_salon.id; }
    bool ownerView() const { return m_ownerView; }
    // What the last render drew.
    const place::Page& page() const { return m_page; }

    // The bottom bar's height, kept clear at the end of the page.
    static constexpr int bottomSpace = 120;

public Q_SLOTS:
    // Store → widgets; no I/O. Nothing is drawn again while what the page shows is unchanged;
    // otherwise each block is brought in line in place, its rows kept by record.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A specialist's tile as drawn: what it shows and whether a tap opens his page, and how.
    struct SpecialistView {
        place::SpecialistTile tile;
        Worker worker;
        bool opens = false;
        bool books = false;
        bool operator==(const SpecialistView&) const = default;
    };
    // A review as drawn: as a tile (its menu follows the session) or a plain card.
    struct ReviewView {
        Review review;
        bool tile = false;
        bool signedIn = false;
        bool workMode = false;
        bool ru = true;
        bool operator==(const ReviewView&) const = default;
    };
    struct BranchView {
        place::BranchCard card;
        Salon place;
        bool operator==(const BranchView&) const = default;
    };

    QWidget* buildBody();
    QWidget* buildServices();
    // A section holding a horizontally scrolling strip (the photos, the specialists).
    QWidget* buildStrip(QWidget*& holder, const QString& name, class DSSectionHeader*& header, class DSChipRow*& strip);
    QWidget* buildReviews();
    QWidget* buildBranches();
    QWidget* buildLocation();
    void buildBar();

    void renderBody(const place::PageInput& in);
    void renderCover();
    void renderHeader();
    void renderActions();
    void renderServices();
    void renderPhotos();
    void renderSpecialists(const place::PageInput& in);
    void renderReviews(const place::PageInput& in);
    void renderBranches(const place::PageInput& in);
    void renderLocation();
    void renderBar();
    void renderSafety();
    void placeOverlays();

    void runAction(place::ActionKind kind);
    void openBranch(const QString& salonId);
    void book(std::optional<QString> serviceId);

    AppStore& m_store;
    // The place as the opener had it; service rows book it as such.
    Salon m_salon;
    bool m_ownerView;
    place::Page m_page;
    std::optional<place::PageInput> m_shown;

    QScrollArea* m_scroll;
    // Floats over the page's right edge, so the cover reaches the window's edge beside it.
    QScrollBar* m_scrollBar;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_cover = nullptr;
    // The cover's seed, name and photo, and whether it opens the photos.
    ui::Memo<std::tuple<QString, QString, QString, bool>> m_coverShown;
    class PageLogo* m_logo = nullptr;
    QWidget* m_header = nullptr;
    // The name, the closed banner's text, the rating, the review count, the category, the address.
    ui::Memo<std::tuple<QString, QString, double, int, QString, QString>> m_headerShown;
    QWidget* m_actions = nullptr;
    QList<place::Action> m_shownActions;
    class DSText* m_description = nullptr;

    // Each section's block holds its leading space, so a section that is left out takes none.
    QWidget* m_servicesBlock = nullptr;
    class DSSectionHeader* m_servicesHeader = nullptr;
    class DSText* m_noServices = nullptr;
    QWidget* m_servicesCard = nullptr;
    QVBoxLayout* m_serviceRows = nullptr;
    DSKeyed<place::ServiceRow> m_services;

    QWidget* m_photosBlock = nullptr;
    class DSSectionHeader* m_photosHeader = nullptr;
    class DSChipRow* m_photoStrip = nullptr;
    DSKeyed<std::pair<int, QString>> m_photos;

    QWidget* m_specialistsBlock = nullptr;
    class DSSectionHeader* m_specialistsHeader = nullptr;
    class DSChipRow* m_specialistStrip = nullptr;
    DSKeyed<SpecialistView> m_specialists;

    QWidget* m_reviewsBlock = nullptr;
    class DSSectionHeader* m_reviewsHeader = nullptr;
    class DSText* m_noReviews = nullptr;
    QVBoxLayout* m_reviewList = nullptr;
    DSKeyed<ReviewView> m_reviews;

    QWidget* m_branchesBlock = nullptr;
    class DSSectionHeader* m_branchesHeader = nullptr;
    QVBoxLayout* m_branchList = nullptr;
    DSKeyed<BranchView> m_branches;

    QWidget* m_locationBlock = nullptr;
    class DSSectionHeader* m_locationHeader = nullptr;
    QVBoxLayout* m_locationColumn = nullptr;
    // Kept while the place stays put, so it never moves by itself.
    QPointer<PlaceMap> m_map;
    class DSText* m_locationAddress = nullptr;
    QWidget* m_routes = nullptr;
    // The point and the language the route buttons were made for.
    ui::Memo<std::tuple<double, double, bool>> m_routesShown;

    QWidget* m_topBar;
    FavoriteButton* m_favorite = nullptr;
    SafetyMenu* m_safety = nullptr;
    DSButton* m_edit = nullptr;
    QWidget* m_bar;
    class DSText* m_barPrice;
    class DSText* m_barNote;
    DSButton* m_barButton;
};
