/*
 * Shows one specialist as a page whose blocks are built once and then filled from a new masterPage
 * snapshot on each refresh. The constructor lays out empty services, works and reviews blocks and
 * no header, so refresh has to run before there is anything to read; pushMasterScreen does this
 * right after the push. The render methods compare the snapshot with what is already drawn and
 * replace only what differs. The bottom button, when there is one, either hands the choice to the
 * caller and closes the page or opens booking.
 */
#include "screens/client/master_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/layout/ds_wrap.h"
#include "kit/overlays/navigator.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "screens/client/booking_screen.h"
#include "screens/client/booking_texts.h"
#include "screens/client/master_logic.h"
#include "screens/client/review_tile.h"
#include "screens/common/safety_menu.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;
using namespace booking;
namespace t = txt::booking;

namespace {

constexpr int avatarSize = 80;
constexpr int thumb = 104;
// Padding under the last block when the page has a bottom button; without one DS::Space::xl is
// used.
constexpr int footSpace = 120;

DSText* caption(const QString& text, QWidget* parent = nullptr)
{
    return ui::secondaryText(T::caption, parent, text);
}

} // namespace

// Returns nullptr, with no page created, when the context has no navigator, so callers must check
// the result before using it.
MasterScreen* pushMasterScreen(AppStore& store, QWidget* context, Worker worker, Salon salon,
                               std::function<void()> onChoose, bool canBook)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new MasterScreen(store, std::move(worker), std::move(salon), std::move(onChoose), canBook);
    // Its menu follows the sign-in and the mode.
    ui::refreshOn(context, store, page, Change::catalogue | Change::staff | Change::session | Change::rights,
                  &MasterScreen::refresh);
    nav->push(page);
    // The first fill: until this call the bar has no title, the sections have no headings and the
    // header card does not exist.
    page->refresh();
    return page;
}

MasterScreen::MasterScreen(AppStore& store, Worker worker, Salon salon, std::function<void()> onChoose, bool canBook,
                           QWidget* parent)
    : QWidget(parent), m_store(store), m_worker(std::move(worker)), m_salon(std::move(salon)),
      m_onChoose(std::move(onChoose)), m_canBook(canBook)
{
    setObjectName(u"masterScreen"_s);
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    m_page = bp.page;
    m_page->setBottomPadding(m_canBook ? footSpace : DS::Space::xl);
    m_menu = new SafetyMenu(m_store, masterSafety(m_worker));
    m_menu->setObjectName(u"masterSafetyMenu"_s);
    // Hidden until refresh finds that the user may see it; menu() reports nullptr up to then.
    m_menu->hide();
    m_bar->addAction(m_menu);
    m_body = new QWidget;
    m_column = ui::column(m_body, DS::Space::block);
    m_column->addWidget(buildServices());
    m_column->addWidget(buildWorks());
    m_column->addWidget(buildReviews());
    m_page->addBlock(m_body);
    // Without booking m_actions stays null, which is why refresh tests it and actionBar() may
    // return nullptr.
    if (m_canBook) {
        m_actions = new DSActionBar(this);
        m_actions->setContentsMargins(DS::Space::l, DS::Space::s, DS::Space::l, DS::Space::l);
        m_actions->primary()->setObjectName(u"masterButton"_s);
        m_actions->primary()->setOnPressed([this] { pressButton(); });
        // This is the layout that pageWithBar put on the widget, so that call must come first.
        layout()->addWidget(m_actions);
    }
}

// Works the page out from the store on each call rather than caching it, so the answer can differ
// from m_worker, which keeps the record the page was opened with.
Worker MasterScreen::specialist() const
{
    return masterPage(m_store, m_worker, m_salon).specialist;
}

SafetyMenu* MasterScreen::menu() const
{
    // isHidden reflects the menu's own setting, so the answer is right even while the page itself
    // is not on screen; isVisible would be false then.
    return m_menu->isHidden() ? nullptr : m_menu;
}

void MasterScreen::refresh()
{
    // Read once, so that all the blocks of one refresh are in the same language.
    const bool ru = isRussian;
    const MasterPage page = masterPage(m_store, m_worker, m_salon);
    m_bar->setTitle(page.specialist.name);
    m_menu->setVisible(page.showsMenu);
    // The store's record may have changed since the menu was made, so its settings are renewed
    // whenever it is offered.
    if (page.showsMenu)
        m_menu->setSettings(masterSafety(page.specialist));
    if (m_actions)
        m_actions->primary()->setLabel(masterButton(bool(m_onChoose), m_salon, ru));
    // Each block is brought in line in place; what did not change stays as it is.
    renderHeader(page, ru);
    renderServices(page, ru);
    renderWorks(page, ru);
    renderReviews(page, ru);
}

// Makes the section with an empty title and an empty card. renderServices later sets the title and
// fills m_serviceRows, the column inside the card.
QWidget* MasterScreen::buildServices()
{
    const ui::Section s = ui::section(QString());
    m_services = s.widget;
    m_services->setObjectName(u"masterServices"_s);
    m_servicesHeader = s.header;
    auto* body = new QWidget;
    m_serviceRows = ui::column(body);
    auto* card = new DSCard(body, m_services);
    card->setPadding(QMargins(DS::Space::l, DS::Space::xs, DS::Space::l, DS::Space::xs));
    s.column->addWidget(card);
    return m_services;
}

QWidget* MasterScreen::buildWorks()
{
    const ui::Section s = ui::section(QString());
    m_worksHeader = s.header;
    // The line for no photos and the photo wrap both stay in the layout; renderWorks shows one and
    // hides the other.
    m_noWorks = caption(QString(), s.widget);
    s.column->addWidget(m_noWorks);
    m_works = new DSWrap(DS::Space::s, s.widget);
    m_works->setObjectName(u"masterWorks"_s);
    s.column->addWidget(m_works);
    return s.widget;
}

QWidget* MasterScreen::buildReviews()
{
    const ui::Section s = ui::section(QString());
    m_reviewsHeader = s.header;
    m_noReviews = caption(QString(), s.widget);
    s.column->addWidget(m_noReviews);
    // The tiles bring their own space below.
    m_reviewList = ui::column();
    s.column->addLayout(m_reviewList);
    return s.widget;
}

// Builds a whole new header card when a shown value changes, instead of updating the labels one by
// one.
void MasterScreen::renderHeader(const MasterPage& page, bool ru)
{
    const Worker& w = page.specialist;
    const QString experience = experienceText(w.experience, ru);
    // Every store or language value drawn below must be in this list. One left out would keep its
    // old text on screen when it alone changes.
    if (!m_headerShown.changed({ru, w.name, w.avatar.value_or(QString()), page.rating, page.reviews.size(), experience,
                                m_salon.name}))
        return;
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::l);
    row->addWidget(new DSAvatar(w.name, avatarSize, w.avatar.value_or(QString()), body), 0, Qt::AlignTop);
    QVBoxLayout* col = ui::column(DS::Space::xs);
    auto* name = ui::wrappedText(T::title, body, w.name);
    name->setObjectName(u"masterName"_s);
    col->addWidget(name);
    // With no reviews there is no rating to show, so a line of text takes its place rather than a
    // zero score.
    if (page.reviews.isEmpty()) {
        DSText* none = caption(t::noReviewsYet(ru), body);
        none->setObjectName(u"masterNoReviews"_s);
        col->addWidget(none);
    } else {
        auto* rating = new DSRating(page.rating, int(page.reviews.size()), body);
        rating->setObjectName(u"masterRating"_s);
        col->addWidget(rating, 0, Qt::AlignLeft);
    }
    if (!experience.isEmpty()) {
        DSText* line = caption(experience, body);
        line->setObjectName(u"masterExperience"_s);
        col->addWidget(line);
    }
    auto* place = new DSText(m_salon.name, T::micro, body);
    place->setColorFn([] { return DS::palette().inkSecondary; });
    col->addWidget(place);
    row->addLayout(col, 1);
    auto* card = new DSCard(body);
    if (m_header) {
        // replaceWidget hands back the old layout item, which the caller owns and must delete. The
        // old card itself is not deleted by that, so it is retired separately.
        delete m_column->replaceWidget(m_header, card);
        ui::retire(m_header);
    } else {
        // On the first run the three sections are already in the column, so index 0 puts the
        // header above them.
        m_column->insertWidget(0, card);
    }
    m_header = card;
    card->show();
}

void MasterScreen::renderServices(const MasterPage& page, bool ru)
{
    // A specialist with no services here loses the whole section, title included, unlike works and
    // reviews, which keep their title and show a line instead.
    m_services->setVisible(!page.services.isEmpty());
    m_servicesHeader->setTitle(t::services(ru));
    // The service id identifies a row, and the language is part of the compared value, so
    // switching language redraws rows whose service is the same but whose duration and price texts
    // are not.
    QList<DSKeyed<ServiceView>::Item> items;
    for (const Service& s : page.services)
        items.append({s.id, {s, ru}});
    const bool changed = m_serviceViews.update(items, [](const ServiceView& v) -> QWidget* {
        const Service& s = v.service;
        auto* line = new QWidget;
        QHBoxLayout* r = ui::row(line, DS::Space::m);
        r->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
        r->addWidget(ui::wrappedText(T::callout, line, s.title), 1);
        auto* length = new DSText(masterServiceDuration(s, v.ru), T::caption, line);
        length->setColorFn([] { return DS::palette().inkSecondary; });
        r->addWidget(length, 0, Qt::AlignVCenter);
        // A price of zero or less is left out, and the row then ends with the duration.
        if (s.price > 0) {
            auto* price = new DSText(servicePriceText(s, v.ru),
                                     [] { return T::captionBold().withColor(DS::palette().inkSecondary); }, line);
            price->setObjectName(u"masterPrice"_s);
            r->addWidget(price, 0, Qt::AlignVCenter);
        }
        line->setObjectName(u"masterService:"_s + s.id);
        return line;
    });
    if (changed)
        ui::setRows(m_serviceRows, m_serviceViews.widgets(), [] { return new DSDivider(); });
}

void MasterScreen::renderWorks(const MasterPage& page, bool ru)
{
    m_worksHeader->setTitle(t::works(ru));
    m_noWorks->setPlain(t::noWorks(ru));
    m_noWorks->setVisible(page.works.isEmpty());
    m_works->setVisible(!page.works.isEmpty());
    // By their place in the list, which is where the viewer opens.
    QList<DSKeyed<std::pair<int, QString>>::Item> items;
    // The index is the key because the list joins the specialist's photos with those of the
    // reviews and one picture may occur twice. It is also part of the value: when a, b becomes c,
    // a, b, picture a moves from 0 to 1, so its tile is made again and opens the viewer at the
    // right place.
    for (int i = 0; i < page.works.size(); ++i)
        items.append({QString::number(i), {i, page.works.at(i)}});
    const bool changed = m_photos.update(items, [this](const std::pair<int, QString>& photo) -> QWidget* {
        // The tap handler holds a guarded pointer and does nothing once the page is gone. It asks
        // for the works again at the tap, so the viewer gets the current list.
        const QPointer<MasterScreen> self(this);
        const int at = photo.first;
        return new DSPhoto(photo.second, thumb, [self, at] {
            if (self)
                showPhotos(self, masterPage(self->m_store, self->m_worker, self->m_salon).works, at);
        });
    });
    if (changed)
        m_works->setWidgets(m_photos.widgets());
}

// Tiles already present are rendered again before the update, because the update leaves a tile
// alone when its review is equal, and what it draws from the store may have changed all the same.
void MasterScreen::renderReviews(const MasterPage& page, bool ru)
{
    m_reviewsHeader->setTitle(t::reviews(ru));
    m_noReviews->setPlain(t::noReviews(ru));
    m_noReviews->setVisible(page.reviews.isEmpty());
    // The tiles kept follow the store themselves (their menu, the master named under the author).
    for (QWidget* w : m_reviewTiles.widgets())
        static_cast<ReviewTile*>(w)->render();
    QList<DSKeyed<Review>::Item> items;
    for (const Review& r : page.reviews)
        items.append({r.id, r});
    if (m_reviewTiles.update(items, [this](const Review& r) -> QWidget* { return new ReviewTile(m_store, r); }))
        ui::setRows(m_reviewList, m_reviewTiles.widgets());
}

void MasterScreen::pressButton()
{
    if (m_onChoose) {
        // The callback may close things around it: take it first, then close the page.
        const std::function<void()> choose = m_onChoose;
        // The callback may delete this page, which clears the pointer; the page is popped only if
        // it is still there and still has a navigator.
        const QPointer<MasterScreen> self(this);
        choose();
        if (self) {
            if (Navigator* nav = Navigator::of(self))
                nav->popPage(self);
        }
        return;
    }
    BookingArgs args;
    // Booking receives the specialist by name, taken from the store's current record, so a rename
    // since the page was opened is respected.
    args.worker = specialist().name;
    openBooking(this, m_store, m_salon, args);
}
