#pragma once

// What the place cards and the place page show, without widgets: the card texts, the favourite
// toggle, the page opened for a client, and the page's sections in order with their texts for the
// owner's preview and the client view.

#include "core/geocoder.h"
#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

class AppStore;

namespace place {

// A generated cover when there is no photo: its gradient by the seed, its icon by the name.
struct Cover {
    QString seed;
    QString name;
    std::optional<QString> photo;

    bool operator==(const Cover&) const = default;
};

// The explore list's card.
struct CardText {
    Cover cover;
    QString name;
    double rating = 0;
    int reviews = 0;
    // "category · city", with " · district" when there is one.
    QString line;
    // The first three service titles.
    QString services;
    // "от 1 200 сом" when a service has a price.
    std::optional<QString> price;
};
CardText salonCardOf(const Salon& salon, double rating, int reviews, bool ru);

// The top-rated strip's card; it is announced as one button named "name, category, rating".
struct FeaturedText {
    Cover cover;
    QString rating;
    QString name;
    QString category;
    QString accessibleName;
};
FeaturedText featuredCardOf(const Salon& salon, double rating);

// The rating with one decimal: 4.5.
QString ratingText(double rating);

struct FavoriteLook {
    bool on = false;
    QString icon;
    QString tooltip;
};
FavoriteLook favoriteOf(bool favorite, bool ru);

// What openSalon opens: the page of the place as the opener had it, for a client.
struct PageArgs {
    Salon salon;
    bool ownerView = false;
};
PageArgs openSalonArgs(const Salon& salon);

// The page shows the store's current record of the place, else the one it was opened with.
Salon currentPlace(const std::optional<Salon>& inStore, const Salon& opened);

enum class Section {
    closedBanner,
    rating,
    address,
    actions,
    description,
    services,
    photos,
    specialists,
    reviews,
    otherBranches,
    location,
};

enum class ActionKind { call, message, route, share };

struct Action {
    ActionKind kind = ActionKind::call;
    QString icon;
    QString label;
    // Call: the dialler link.
    QUrl link;
    // Share: the shared text.
    QString text;

    bool operator==(const Action&) const = default;
};

struct ServiceRow {
    QString serviceId;
    QString title;
    // "60 мин", or for an hourly service "от 1 ч".
    QString length;
    // From a price of 1 on, with " / час" for an hourly service.
    std::optional<QString> price;
    // Outside the owner's preview: the add mark, and a tap books this service.
    bool books = false;

    bool operator==(const ServiceRow&) const = default;
};

struct SpecialistTile {
    QString workerId;
    QString firstName;
    QString service;
    // Only when the member has reviews.
    std::optional<double> rating;
    int reviews = 0;
    // "<n> работ" when the member has work photos.
    std::optional<QString> works;

    bool operator==(const SpecialistTile&) const = default;
};

struct BranchCard {
    QString salonId;
    QString name;
    QString line;

    bool operator==(const BranchCard&) const = default;
};

struct BookingBar {
    std::optional<QString> price;
    QString note;
    QString button;
};

// Everything the page is drawn from, gathered from the store (pageInputFrom) or by a test.
struct PageInput {
    Salon place;
    bool ownerView = false;
    bool ru = true;
    // An account with its token.
    bool signedIn = false;
    // The review tiles offer their menu only outside work mode.
    bool workMode = false;
    // The right to edit the page.
    bool mayEditPage = false;
    // The page editor and the conversation screen are there to open.
    bool editorReady = false;
    bool chatReady = false;
    double rating = 0;
    // Newest first.
    QList<Review> reviews;
    QList<Worker> staff;
    // Per member of staff: the mean of his reviews and their number.
    QList<std::pair<double, int>> staffReviews;
    QStringList photos;
    QList<Salon> openSalons;
    QUrl link;
};

inline constexpr qsizetype reviewsShown = 5;

struct Page {
    // The app bar: Edit in the owner's preview (with the right, once the editor exists), else the
    // heart and, signed in, the report-and-block menu.
    bool edit = false;
    bool favorite = false;
    bool safetyMenu = false;
    QString editLabel;
    QString blockLabel;

    Cover cover;
    bool coverOpensPhotos = false;
    QString name;
    QList<Section> sections;

    QString closedText;
    double rating = 0;
    int reviewCount = 0;
    QString category;
    QString address;
    QList<Action> actions;
    QString description;

    QString servicesTitle;
    QList<ServiceRow> services;
    QString noServices;
    QString photosTitle;
    QStringList photos;
    QString specialistsTitle;
    QList<SpecialistTile> specialists;
    // Specialist pages offer booking outside the owner's preview.
    bool specialistsBook = false;
    QString reviewsTitle;
    QStringList reviewIds;
    QString noReviews;
    QString branchesTitle;
    QList<BranchCard> branches;
    QString locationTitle;
    GeoPoint point;

    std::optional<BookingBar> bar;
};

Page pageOf(const PageInput& input);

// The share text: "name — address", a line break and the page link.
QString shareText(const Salon& place, const QUrl& link);
// "tel:+" and the phone's digits; none for a phone without digits.
std::optional<QUrl> callLink(const QString& phone);

// What the page needs of the store, for the place it was opened with.
struct Readiness {
    bool editor = false;
    bool chat = false;
};
PageInput pageInputFrom(const AppStore& store, const Salon& opened, bool ownerView, bool ru, Readiness ready = {});

} // namespace place
