#pragma once

// The public page of one place: cover, logo, rating and address, contact actions, description,
// services, photos, specialists, reviews, the network's other branches and the location, with a
// booking bar for clients. The owner's preview leaves out everything a client books, writes or
// reports with. It draws the store's current record of the place, else the one it was opened with.

#include "core/salon.h"
#include "screens/client/place_logic.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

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

// Pushes the page of the place on the context's navigator, renewed on every store change; the
// owner's preview when asked.
SalonScreen* pushSalonScreen(AppStore& store, QWidget* context, const Salon& salon, bool ownerView);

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
    // Store → widgets; no I/O. The body is built again only when what it shows changed.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildBody(const place::Page& p, const place::PageInput& in);
    QWidget* buildCover(const place::Page& p);
    QWidget* buildHeader(const place::Page& p, const place::PageInput& in);
    QWidget* buildActions(const place::Page& p);
    QWidget* buildServices(const place::Page& p);
    QWidget* buildPhotos(const place::Page& p);
    QWidget* buildSpecialists(const place::Page& p, const place::PageInput& in);
    QWidget* buildReviews(const place::Page& p, const place::PageInput& in);
    QWidget* buildBranches(const place::Page& p, const place::PageInput& in);
    QWidget* buildLocation(const place::Page& p);
    void buildBar();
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
    QWidget* m_logo = nullptr;
    QWidget* m_topBar;
    FavoriteButton* m_favorite = nullptr;
    SafetyMenu* m_safety = nullptr;
    DSButton* m_edit = nullptr;
    // Kept across rebuilds of the body while the place stays put, so it never moves by itself.
    QPointer<PlaceMap> m_map;
    QWidget* m_bar;
    class DSText* m_barPrice;
    class DSText* m_barNote;
    DSButton* m_barButton;
};
