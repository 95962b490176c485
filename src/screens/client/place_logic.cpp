/*
 * Turns places, services, workers and reviews into plain values ready to draw, for the cards and
 * for the place page. For the page, pageInputFrom collects what is needed from the store in one
 * go, and pageOf decides from that input alone which sections, actions and texts appear. Because
 * pageOf never reads the store, the same input gives the same page. The smaller helpers word a
 * single card, row or link.
 */
#include "screens/client/place_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/values.h"
#include "screens/client/place_texts.h"

using namespace Qt::StringLiterals;

namespace place {

namespace {

// The photos come separately because cards pass the place's own list while the page passes the one
// from the store. An empty list leaves the cover with no picture, just the name and category.
Cover coverOf(const Salon& salon, const QStringList& photos)
{
    return {salon.name, salon.category, photos.isEmpty() ? std::nullopt : std::optional<QString>(photos.first())};
}

std::optional<QString> priceFrom(const Salon& salon, bool ru)
{
    if (const std::optional<qint64> low = salon.minPrice())
        return txt::place::from(ru) + money(*low);
    return std::nullopt;
}

ServiceRow serviceRowOf(const Service& s, bool books, bool ru)
{
    // An hourly service shows its shortest length after the "from" word and a price with the
    // per-hour suffix; others show a fixed length and a bare price. A price below 1 leaves the
    // price unset.
    ServiceRow row{s.id, s.title, {}, std::nullopt, books};
    row.length = s.hourly ? txt::place::from(ru) + durationText(s.minMinutes, ru) : txt::place::minutes(s.duration, ru);
    if (s.price >= 1)
        row.price = money(s.price) + (s.hourly ? txt::place::perHour(ru) : QString());
    return row;
}

SpecialistTile specialistOf(const Worker& w, const std::pair<double, int>& reviews, bool ru)
{
    // Just the part of the name before the first space is shown, and the first listed service
    // stands for the worker's trade.
    SpecialistTile t{w.id, w.name.section(u' ', 0, 0), w.services.isEmpty() ? QString() : w.services.first(),
                     std::nullopt, reviews.second, std::nullopt};
    // Left unset without reviews, so that the tile can tell "not rated" from a rating of zero.
    if (reviews.second > 0)
        t.rating = reviews.first;
    if (!w.photos.isEmpty())
        t.works = txt::place::works(w.photos.size(), ru);
    return t;
}

} // namespace

CardText salonCardOf(const Salon& salon, double rating, int reviews, bool ru)
{
    CardText c{coverOf(salon, salon.photos), salon.name, rating, reviews, {}, {}, priceFrom(salon, ru)};
    QString locality = salon.city;
    // An empty district adds no separator, so the line ends with the city.
    if (!salon.district.isEmpty())
        locality += u" · "_s + salon.district;
    c.line = salon.category + u" · "_s + locality;
    QStringList titles;
    // At most three titles fit the card's line; a place with five services shows the first three
    // in its own order.
    for (qsizetype i = 0; i < salon.services.size() && i < 3; ++i)
        titles.append(salon.services.at(i).title);
    c.services = titles.join(u", "_s);
    return c;
}

QString ratingText(double rating)
{
    // One decimal, always with a point whatever the locale: 4 gives "4.0" and 4.96 gives "5.0".
    return QString::number(rating, 'f', 1);
}

FeaturedText featuredCardOf(const Salon& salon, double rating)
{
    const QString r = ratingText(rating);
    return {coverOf(salon, salon.photos), r, salon.name, salon.category,
            salon.name + u", "_s + salon.category + u", "_s + r};
}

FavoriteLook favoriteOf(bool favorite, bool ru)
{
    return {favorite, favorite ? u"favorite"_s : u"favorite_border"_s,
            favorite ? txt::place::removeFavorite(ru) : txt::place::addFavorite(ru)};
}

PageArgs openSalonArgs(const Salon& salon)
{
    return {salon, false};
}

Salon currentPlace(const std::optional<Salon>& inStore, const Salon& opened)
{
    return inStore.value_or(opened);
}

QString shareText(const Salon& place, const QUrl& link)
{
    // Full encoding leaves no raw spaces or non-ASCII letters in the link, which could cut it
    // short in plain text.
    return place.name + u" — "_s + place.addressLine() + u'\n' + link.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> callLink(const QString& phone)
{
    const QString digits = digitsOf(phone);
    // No digits means no link, and pageOf then leaves the call action out.
    if (digits.isEmpty())
        return std::nullopt;
    return QUrl(u"tel:+"_s + digits, QUrl::StrictMode);
}

Page pageOf(const PageInput& in)
{
    const Salon& s = in.place;
    const bool ru = in.ru;
    const bool client = !in.ownerView;
    Page p;
    // Three conditions must hold together: the owner's view, the right to edit the page, and an
    // editor that is ready.
    p.edit = in.ownerView && in.mayEditPage && in.editorReady;
    p.favorite = client;
    p.safetyMenu = client && in.signedIn;
    p.editLabel = txt::place::edit(ru);
    p.blockLabel = txt::place::block(ru);

    p.cover = coverOf(s, in.photos);
    p.coverOpensPhotos = !in.photos.isEmpty();
    p.name = s.name;

    // A closed place puts the banner ahead of all other sections and, further down, gets no
    // booking bar.
    if (s.closedAt) {
        p.sections.append(Section::closedBanner);
        p.closedText = txt::place::closedBranch(ru);
    }
    p.sections.append({Section::rating, Section::address, Section::actions});
    p.rating = in.rating;
    // The full number of reviews, although reviewIds below stops at reviewsShown.
    p.reviewCount = int(in.reviews.size());
    p.category = s.category;
    p.address = s.addressLine();

    if (const std::optional<QUrl> tel = callLink(s.phone))
        p.actions.append({ActionKind::call, u"phone_outlined"_s, txt::place::call(ru), *tel, {}});
    if (client && in.chatReady)
        p.actions.append({ActionKind::message, u"chat_bubble_outlined"_s, txt::place::message(ru), {}, {}});
    // Route and share are offered in both views; calling needs a number, and messaging needs the
    // client view and a ready chat.
    p.actions.append({ActionKind::route, u"directions"_s, txt::place::route(ru), {}, {}});
    p.actions.append({ActionKind::share, u"share"_s, txt::place::share(ru), {}, shareText(s, in.link)});

    if (!s.description.isEmpty()) {
        p.sections.append(Section::description);
        p.description = s.description;
    }

    p.sections.append(Section::services);
    p.servicesTitle = txt::place::services(ru);
    for (const Service& service : s.services)
        p.services.append(serviceRowOf(service, client, ru));
    // The services section stays even when empty and carries this text instead of rows.
    if (p.services.isEmpty())
        p.noServices = txt::place::noServices(ru);

    if (!in.photos.isEmpty()) {
        p.sections.append(Section::photos);
        p.photosTitle = txt::place::photos(ru);
        p.photos = in.photos;
    }

    // A solo place gets no specialists section even if it has staff.
    if (!in.staff.isEmpty() && !s.isSolo()) {
        p.sections.append(Section::specialists);
        p.specialistsTitle = txt::place::specialists(ru, s.industry->specialists);
        p.specialistsBook = client;
        // staffReviews runs parallel to staff by index. value() gives a zero pair if that list is
        // shorter, which the tile treats as no reviews.
        for (qsizetype i = 0; i < in.staff.size(); ++i)
            p.specialists.append(specialistOf(in.staff.at(i), in.staffReviews.value(i), ru));
    }

    p.sections.append(Section::reviews);
    p.reviewsTitle = txt::place::reviews(ru);
    for (qsizetype i = 0; i < in.reviews.size() && i < reviewsShown; ++i)
        p.reviewIds.append(in.reviews.at(i).id);
    if (p.reviewIds.isEmpty())
        p.noReviews = txt::place::noReviews(ru);

    // Needed because two unset network ids compare equal: without this test, a place outside any
    // network would list all other such places as its branches.
    if (s.networkId) {
        for (const Salon& other : in.openSalons) {
            // The place itself and closed branches are skipped; if nothing remains, the section is
            // not added.
            if (other.networkId == s.networkId && other.id != s.id && !other.closedAt)
                p.branches.append({other.id, other.name, other.addressLine()});
        }
        if (!p.branches.isEmpty()) {
            p.sections.append(Section::otherBranches);
            p.branchesTitle = txt::place::otherBranches(ru);
        }
    }

    p.sections.append(Section::location);
    p.locationTitle = txt::place::location(ru);
    p.point = {s.latitude, s.longitude};

    // Owners and closed places get no bar. The price in it may still be missing when the place has
    // no lowest price.
    if (client && !s.closedAt)
        p.bar = BookingBar{priceFrom(s, ru), txt::place::freeSlots(ru), txt::place::book(ru)};
    return p;
}

PageInput pageInputFrom(const AppStore& store, const Salon& opened, bool ownerView, bool ru, Readiness ready)
{
    PageInput in;
    // Settled first, because the reviews, rating, staff, photos and link below are all looked up
    // for this record rather than for the one the page was opened with.
    in.place = currentPlace(store.salonById(opened.id), opened);
    in.ownerView = ownerView;
    in.ru = ru;
    in.signedIn = store.signedIn();
    in.workMode = store.workMode();
    in.mayEditPage = store.can(u"page"_s);
    in.editorReady = ready.editor;
    in.chatReady = ready.chat;
    in.reviews = store.reviewsOf(in.place);
    in.rating = store.ratingOf(in.place);
    in.staff = store.staffOf(in.place);
    // Filled in the order of staff, one entry per worker, since pageOf pairs the two lists by
    // index.
    for (const Worker& w : std::as_const(in.staff))
        in.staffReviews.append({store.ratingOfWorker(w), int(store.reviewsOfWorker(w).size())});
    in.photos = store.photosOf(in.place);
    in.openSalons = store.openSalons();
    in.link = store.salonLink(in.place);
    return in;
}

} // namespace place
