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
constexpr int footSpace = 120;

DSText* caption(const QString& text, QWidget* parent = nullptr)
{
    return ui::secondaryText(T::caption, parent, text);
}

} // namespace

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
    m_menu->hide();
    m_bar->addAction(m_menu);
    m_body = new QWidget;
    m_column = ui::column(m_body, DS::Space::block);
    m_page->addBlock(m_body);
    if (m_canBook) {
        m_actions = new DSActionBar(this);
        m_actions->setContentsMargins(DS::Space::l, DS::Space::s, DS::Space::l, DS::Space::l);
        m_actions->primary()->setObjectName(u"masterButton"_s);
        m_actions->primary()->setOnPressed([this] { pressButton(); });
        layout()->addWidget(m_actions);
    }
}

Worker MasterScreen::specialist() const
{
    return masterPage(m_store, m_worker, m_salon).specialist;
}

SafetyMenu* MasterScreen::menu() const
{
    return m_menu->isHidden() ? nullptr : m_menu;
}

void MasterScreen::refresh()
{
    const bool ru = isRussian;
    const MasterPage page = masterPage(m_store, m_worker, m_salon);
    m_bar->setTitle(page.specialist.name);
    m_menu->setVisible(page.showsMenu);
    if (page.showsMenu)
        m_menu->setSettings(masterSafety(page.specialist));
    // The tiles follow the store themselves (their menu, the master named under the author).
    for (const QPointer<ReviewTile>& tile : std::as_const(m_reviewTiles)) {
        if (tile)
            tile->render();
    }
    if (m_actions)
        m_actions->primary()->setLabel(masterButton(bool(m_onChoose), m_salon, ru));
    // The page is rebuilt only when what it shows has changed.
    QString key = ru ? u"ru|"_s : u"en|"_s;
    key += page.specialist.name + u'|' + page.specialist.avatar.value_or(QString()) + u'|' +
           QString::number(page.specialist.experience) + u'|' + page.works.join(u'\n') + u'|' +
           QString::number(page.rating);
    for (const Service& s : page.services)
        key += u'|' + s.id + s.title + QString::number(s.price) + QString::number(s.duration);
    for (const Review& r : page.reviews)
        key += u'|' + r.id + r.comment + QString::number(r.stars);
    if (key == m_key)
        return;
    m_key = key;
    rebuild(ru);
}

void MasterScreen::rebuild(bool ru)
{
    ui::clearLayout(m_column);
    m_reviewTiles.clear();
    m_column->addWidget(buildHeaderCard(ru));
    if (QWidget* services = buildServices(ru))
        m_column->addWidget(services);
    m_column->addWidget(buildWorks(ru));
    m_column->addWidget(buildReviews(ru));
}

QWidget* MasterScreen::buildHeaderCard(bool ru)
{
    const MasterPage page = masterPage(m_store, m_worker, m_salon);
    const Worker& w = page.specialist;
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::l);
    row->addWidget(new DSAvatar(w.name, avatarSize, w.avatar.value_or(QString()), body), 0, Qt::AlignTop);
    QVBoxLayout* col = ui::column(DS::Space::xs);
    auto* name = ui::wrappedText(T::title, body, w.name);
    name->setObjectName(u"masterName"_s);
    col->addWidget(name);
    if (page.reviews.isEmpty()) {
        DSText* none = caption(t::noReviewsYet(ru), body);
        none->setObjectName(u"masterNoReviews"_s);
        col->addWidget(none);
    } else {
        auto* rating = new DSRating(page.rating, int(page.reviews.size()), body);
        rating->setObjectName(u"masterRating"_s);
        col->addWidget(rating, 0, Qt::AlignLeft);
    }
    const QString experience = experienceText(w.experience, ru);
    if (!experience.isEmpty()) {
        DSText* line = caption(experience, body);
        line->setObjectName(u"masterExperience"_s);
        col->addWidget(line);
    }
    auto* place = new DSText(m_salon.name, T::micro, body);
    place->setColorFn([] { return DS::palette().inkSecondary; });
    col->addWidget(place);
    row->addLayout(col, 1);
    return new DSCard(body);
}

QWidget* MasterScreen::buildServices(bool ru)
{
    const MasterPage page = masterPage(m_store, m_worker, m_salon);
    if (page.services.isEmpty())
        return nullptr;
    auto* w = new QWidget;
    w->setObjectName(u"masterServices"_s);
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    col->addWidget(new DSSectionHeader(t::services(ru), {}, {}, w));
    auto* body = new QWidget;
    QVBoxLayout* rows = ui::column(body);
    for (int i = 0; i < page.services.size(); ++i) {
        const Service& s = page.services.at(i);
        if (i > 0)
            rows->addWidget(new DSDivider());
        auto* line = new QWidget;
        QHBoxLayout* r = ui::row(line, DS::Space::m);
        r->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
        r->addWidget(ui::wrappedText(T::callout, line, s.title), 1);
        auto* length = new DSText(masterServiceDuration(s, ru), T::caption, line);
        length->setColorFn([] { return DS::palette().inkSecondary; });
        r->addWidget(length, 0, Qt::AlignVCenter);
        if (s.price > 0) {
            auto* price = new DSText(servicePriceText(s, ru),
                                     [] { return T::captionBold().withColor(DS::palette().inkSecondary); }, line);
            price->setObjectName(u"masterPrice"_s);
            r->addWidget(price, 0, Qt::AlignVCenter);
        }
        line->setObjectName(u"masterService:"_s + s.id);
        rows->addWidget(line);
    }
    auto* card = new DSCard(body, w);
    card->setPadding(QMargins(DS::Space::l, DS::Space::xs, DS::Space::l, DS::Space::xs));
    col->addWidget(card);
    return w;
}

QWidget* MasterScreen::buildWorks(bool ru)
{
    const MasterPage page = masterPage(m_store, m_worker, m_salon);
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    col->addWidget(new DSSectionHeader(t::works(ru), {}, {}, w));
    if (page.works.isEmpty()) {
        col->addWidget(caption(t::noWorks(ru), w));
        return w;
    }
    auto* wrap = new DSWrap(DS::Space::s, w);
    wrap->setObjectName(u"masterWorks"_s);
    QList<QWidget*> photos;
    const QStringList works = page.works;
    for (int i = 0; i < works.size(); ++i) {
        const QPointer<MasterScreen> self(this);
        photos.append(new DSPhoto(works.at(i), thumb, [self, works, i] {
            if (self)
                showPhotos(self, works, i);
        }));
    }
    wrap->setWidgets(photos);
    col->addWidget(wrap);
    return w;
}

QWidget* MasterScreen::buildReviews(bool ru)
{
    const MasterPage page = masterPage(m_store, m_worker, m_salon);
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    col->addWidget(new DSSectionHeader(t::reviews(ru), {}, {}, w));
    if (page.reviews.isEmpty()) {
        col->addWidget(caption(t::noReviews(ru), w));
        return w;
    }
    // The tiles bring their own space below.
    QVBoxLayout* tiles = ui::column();
    for (const Review& r : page.reviews) {
        auto* tile = new ReviewTile(m_store, r, w);
        m_reviewTiles.append(tile);
        tiles->addWidget(tile);
    }
    col->addLayout(tiles);
    return w;
}

void MasterScreen::pressButton()
{
    if (m_onChoose) {
        // The callback may close things around it: take it first, then close the page.
        const std::function<void()> choose = m_onChoose;
        const QPointer<MasterScreen> self(this);
        choose();
        if (self) {
            if (Navigator* nav = Navigator::of(self))
                nav->popPage(self);
        }
        return;
    }
    BookingArgs args;
    args.worker = specialist().name;
    openBooking(this, m_store, m_salon, args);
}
