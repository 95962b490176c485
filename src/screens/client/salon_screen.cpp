#include "screens/client/salon_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_action_tile.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/map/place_map.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "screens/client/place_texts.h"
#include "screens/client/salon_cards.h"
#include "screens/common/safety_menu.h"
#include "ui/map/route_links.h"
#include "ui/platform/platform.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int coverHeight = 240;
constexpr int logoSize = 64;
constexpr int logoRing = 3;
constexpr int logoOverlap = 32;
constexpr int columnWidth = 760;
constexpr int photoSize = 120;
constexpr int tileWidth = 92;
constexpr int tileHeight = 140;
constexpr int barButtonWidth = 180;
constexpr int mapHeight = 180;

PlaceOpeners& openers()
{
    static PlaceOpeners o;
    return o;
}

// Texts drawn on the page: other people's words stay plain.
DSText* text(const QString& s, DSText::StyleFn style, QWidget* parent = nullptr)
{
    auto* t = new DSText(s, std::move(style), parent);
    t->setWordWrap(true);
    return t;
}

DSText* oneLine(const QString& s, DSText::StyleFn style)
{
    auto* t = new DSText(s, std::move(style));
    t->setMaxLines(1);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return t;
}

// A horizontally scrolling strip of views `gap` apart.
DSChipRow* strip(const QList<QWidget*>& views, int gap)
{
    QList<QWidget*> spaced;
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (i > 0) {
            auto* space = new QWidget;
            space->setFixedWidth(gap);
            spaced.append(space);
        }
        spaced.append(views.at(i));
    }
    return new DSChipRow(spaced);
}

// The logo in a ring of the surface colour, overlapping the cover's lower edge.
class PageLogo final : public QWidget {
public:
    PageLogo(const Salon& s, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(logoSize + 2 * logoRing, logoSize + 2 * logoRing);
        auto* avatar = new DSAvatar(s.name, logoSize, s.logo.value_or(QString()), this);
        avatar->move(logoRing, logoRing);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::palette().surface);
        p.drawEllipse(QRectF(rect()));
    }
};

// A cover that opens the photos when there are any.
class CoverButton final : public DSPressable {
public:
    CoverButton(const place::Cover& cover, QWidget* parent = nullptr) : DSPressable(parent)
    {
        setFixedHeight(coverHeight);
        auto* c = new DSCover(cover.seed, cover.name, coverHeight, cover.photo.value_or(QString()), this);
        QVBoxLayout* col = ui::column(this);
        col->addWidget(c);
    }
};

// A service of the place: icon, title, length, price and, when it books, the add mark.
class ServiceRowView final : public DSPressable {
public:
    ServiceRowView(const place::ServiceRow& r, QWidget* parent = nullptr) : DSPressable(parent), m_title(r.title)
    {
        QHBoxLayout* row = ui::row(this, DS::Space::m);
        row->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
        row->addWidget(new DSIconTile(DS::iconFor(r.title), 40));
        QVBoxLayout* col = ui::column(DS::Space::xxs);
        auto* title = text(r.title, T::callout);
        title->setObjectName(u"serviceTitle"_s);
        col->addWidget(title);
        auto* length = new DSText(r.length, T::caption);
        length->setObjectName(u"serviceLength"_s);
        col->addWidget(length);
        row->addLayout(col, 1);
        if (r.price) {
            auto* price = new DSText(*r.price, T::captionBold);
            price->setObjectName(u"servicePrice"_s);
            row->addWidget(price);
        }
        if (r.books) {
            row->addSpacing(DS::Space::s - DS::Space::m);
            auto* add = new DSIconView(u"add_circle_outline"_s, 24, [] { return DS::palette().accent; });
            add->setObjectName(u"serviceAdd"_s);
            add->setFixedSize(24, 24);
            row->addWidget(add);
        }
    }
    QString accessibleText() const override { return m_title; }
    QAccessible::Role accessibleRole() const override
    {
        return hasOnTap() ? QAccessible::Button : QAccessible::ListItem;
    }

private:
    QString m_title;
};

// A specialist: photo, first name, first service, rating when reviewed, the count of works.
class SpecialistTileView final : public DSPressable {
public:
    SpecialistTileView(const place::SpecialistTile& t, const Worker& w, QWidget* parent = nullptr)
        : DSPressable(parent), m_name(w.name)
    {
        setFixedSize(tileWidth, tileHeight);
        QVBoxLayout* col = ui::column(this);
        col->addWidget(new DSAvatar(w.name, 60, w.avatar.value_or(QString())), 0, Qt::AlignHCenter);
        col->addSpacing(6);
        auto* name = oneLine(t.firstName, [] { return T::body().withSize(13).withWeight(600); });
        name->setAlignment(Qt::AlignHCenter);
        col->addWidget(name);
        auto* service = oneLine(t.service, [] {
            return T::caption().withSize(11).withWeight(600).withColor(DS::palette().inkSecondary);
        });
        service->setAlignment(Qt::AlignHCenter);
        col->addWidget(service);
        if (t.rating)
            col->addWidget(new DSRating(*t.rating, t.reviews), 0, Qt::AlignHCenter);
        if (t.works) {
            auto* works = oneLine(*t.works, [] {
                return T::caption().withSize(11).withWeight(600).withColor(DS::palette().accent);
            });
            works->setAlignment(Qt::AlignHCenter);
            col->addWidget(works);
        }
        col->addStretch(1);
    }
    QString accessibleText() const override { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), DS::Radius::control, DS::Radius::control);
        paintInkLayer(p, shape, DS::palette().accent);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), DS::Radius::control);
    }

private:
    QString m_name;
};

// A review as a plain card: the author's initials and name, the date, the stars and the comment.
QWidget* reviewView(const Review& r)
{
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    QHBoxLayout* head = ui::row(DS::Space::m);
    head->addWidget(new DSAvatar(r.clientName, 34));
    QVBoxLayout* who = ui::column(DS::Space::xxs);
    who->addWidget(oneLine(r.clientName, T::callout));
    who->addWidget(oneLine(dateText(r.createdAt, isRussian), T::caption));
    head->addLayout(who, 1);
    col->addLayout(head);
    auto* stars = new DSStars(r.stars);
    col->addWidget(stars);
    if (!r.comment.isEmpty())
        col->addWidget(text(r.comment, T::body));
    auto* card = new DSCard(body);
    card->setObjectName(u"review_"_s + r.id);
    card->setPadding(QMargins(DS::Space::l, DS::Space::m, DS::Space::l, DS::Space::m));
    return card;
}

void addGap(QVBoxLayout* col, int gap)
{
    col->addSpacing(gap);
}

// A section of the page: its header, 12 of space, then what the caller adds to the column.
struct Section {
    QWidget* widget;
    QVBoxLayout* column;
};
Section section(const QString& name, const QString& title)
{
    auto* w = new QWidget;
    if (!name.isEmpty())
        w->setObjectName(name);
    QVBoxLayout* col = ui::column(w);
    col->addWidget(new DSSectionHeader(title));
    addGap(col, DS::Space::m);
    return {w, col};
}

// Whether two gatherings of the page's data would draw the same page.
bool sameInput(const place::PageInput& a, const place::PageInput& b)
{
    return a.place == b.place && a.ownerView == b.ownerView && a.ru == b.ru && a.signedIn == b.signedIn
           && a.workMode == b.workMode && a.mayEditPage == b.mayEditPage && a.editorReady == b.editorReady
           && a.chatReady == b.chatReady
           && a.rating == b.rating && a.reviews == b.reviews && a.staff == b.staff
           && a.staffReviews == b.staffReviews && a.photos == b.photos && a.openSalons == b.openSalons
           && a.link == b.link;
}

} // namespace

void setPlaceOpeners(PlaceOpeners o)
{
    openers() = std::move(o);
}

const PlaceOpeners& placeOpeners()
{
    return openers();
}

SalonScreen* pushSalonScreen(AppStore& store, QWidget* context, const Salon& salon, bool ownerView)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new SalonScreen(store, salon, ownerView);
    // The frame sets the language flag before it tells the pages; without one (a screen under
    // test) the store's own signal does.
    ui::refreshOn(context, store, page, Change::catalogue | Change::staff | Change::session | Change::rights,
                  &SalonScreen::refresh);
    nav->push(page);
    return page;
}

SalonScreen::SalonScreen(AppStore& store, const Salon& salon, bool ownerView, QWidget* parent)
    : QWidget(parent), m_store(store), m_salon(salon), m_ownerView(ownerView)
{
    setObjectName(u"salonScreen"_s);
    QVBoxLayout* col = ui::column(this);
    auto* backdrop = new DSBackdrop;
    QVBoxLayout* inner = ui::column(backdrop);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"salonScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The kit's thin bar, over the page rather than beside it; it mirrors the area's own one.
    QScrollBar* own = m_scroll->verticalScrollBar();
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(u"salonScrollBar"_s);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    DS::styleScrollBar(m_scrollBar);
    m_scrollBar->hide();
    connect(own, &QScrollBar::rangeChanged, m_scrollBar, [this, own](int min, int max) {
        m_scrollBar->setRange(min, max);
        m_scrollBar->setPageStep(own->pageStep());
        m_scrollBar->setVisible(max > min);
    });
    connect(own, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    inner->addWidget(m_scroll, 1);
    col->addWidget(backdrop, 1);
    buildBar();
    col->addWidget(m_bar);

    m_topBar = new QWidget(this);
    QHBoxLayout* top = ui::row(m_topBar, DS::Space::m);
    top->setContentsMargins(DS::Space::s, DS::Space::s - 4, DS::Space::m, 0);
    auto* back = new DSIconButton(u"arrow_back"_s, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->maybePop();
    });
    back->setObjectName(u"back"_s);
    back->setCircleSize(40);
    back->setTooltip(tr2(u"Назад"_s, u"Back"_s));
    top->addWidget(back);
    top->addStretch(1);
    if (m_ownerView) {
        m_edit = new DSButton(QString(), DSButtonStyle{false, false, 40}, [this] {
            if (openers().editPage)
                openers().editPage(this, m_store, m_shown ? m_shown->place : m_salon);
        });
        m_edit->setObjectName(u"edit"_s);
        m_edit->setIcon(u"edit"_s);
        top->addWidget(m_edit);
    } else {
        m_favorite = new FavoriteButton(m_store, m_salon.id);
        m_favorite->setObjectName(u"pageFavorite"_s);
        top->addWidget(m_favorite);
        m_safety = new SafetyMenu(m_store, placeSafety(m_salon));
        m_safety->setObjectName(u"pageSafetyMenu"_s);
        top->addWidget(m_safety);
        // White while the cover lies behind the bar, the kit's ink once the page has scrolled past it.
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { renderSafety(); });
    }
    // The floating bar follows the area's size.
    m_scroll->installEventFilter(this);
    refresh();
}

void SalonScreen::buildBar()
{
    m_bar = new QWidget;
    m_bar->setObjectName(u"bookingBar"_s);
    m_bar->setAutoFillBackground(false);
    QHBoxLayout* row = ui::row(m_bar, DS::Space::m);
    row->setContentsMargins(DS::Space::l, DS::Space::m, DS::Space::l, DS::Space::m);
    QVBoxLayout* col = ui::column(DS::Space::xxs);
    m_barPrice = new DSText(QString(), T::headline);
    m_barPrice->setObjectName(u"barPrice"_s);
    m_barNote = new DSText(QString(), T::caption);
    col->addWidget(m_barPrice);
    col->addWidget(m_barNote);
    row->addLayout(col, 1);
    m_barButton = new DSButton(QString(), [this] { book(std::nullopt); });
    m_barButton->setObjectName(u"book"_s);
    m_barButton->setFixedWidth(barButtonWidth);
    row->addWidget(m_barButton);
    // The surface with a hairline along the top.
    struct Paint final : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                auto* w = static_cast<QWidget*>(o);
                QPainter p(w);
                p.fillRect(w->rect(), DS::palette().surface);
                p.fillRect(QRectF(0, 0, w->width(), 0.6), DS::palette().hairline);
            }
            return false;
        }
    };
    m_bar->installEventFilter(new Paint(m_bar));
}

void SalonScreen::refresh()
{
    const bool ru = isRussian;
    place::Readiness ready;
    ready.editor = bool(openers().editPage);
    ready.chat = bool(openers().openChat);
    place::PageInput in = place::pageInputFrom(m_store, m_salon, m_ownerView, ru, ready);
    if (m_favorite)
        m_favorite->refresh();
    if (m_shown && sameInput(*m_shown, in)) {
        renderSafety();
        return;
    }
    m_page = place::pageOf(in);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    QWidget* old = m_scroll->takeWidget();
    if (old)
        ui::retire(old);
    m_body = buildBody(m_page, in);
    m_scroll->setWidget(m_body);
    // setWidget() turns the background filling on; the page's backdrop shows through.
    m_body->setAutoFillBackground(false);
    m_body->installEventFilter(this);
    m_shown = std::move(in);
    renderBar();
    renderSafety();
    if (m_edit) {
        m_edit->setLabel(m_page.editLabel);
        m_edit->setVisible(m_page.edit);
    }
    m_body->adjustSize();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    placeOverlays();
}

void SalonScreen::renderSafety()
{
    if (!m_safety)
        return;
    m_safety->setVisible(m_page.safetyMenu);
    if (!m_page.safetyMenu)
        return;
    SafetyMenuSettings settings = placeSafety(m_shown ? m_shown->place : m_salon);
    if (m_scroll->verticalScrollBar()->value() >= coverHeight - DS::Height::bar)
        settings.iconColor.reset();
    m_safety->setSettings(std::move(settings));
}

void SalonScreen::renderBar()
{
    const bool shown = m_page.bar && bool(openers().openBooking);
    m_bar->setVisible(shown);
    if (!m_page.bar)
        return;
    m_barPrice->setPlain(m_page.bar->price.value_or(QString()));
    m_barPrice->setVisible(m_page.bar->price.has_value());
    m_barNote->setPlain(m_page.bar->note);
    m_barButton->setLabel(m_page.bar->button);
}

QWidget* SalonScreen::buildBody(const place::Page& p, const place::PageInput& in)
{
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    QVBoxLayout* outer = ui::column(body);
    outer->addWidget(buildCover(p));
    QHBoxLayout* centre = ui::row();
    centre->setContentsMargins(DS::Space::l, 0, DS::Space::l, 0);
    auto* column = new QWidget;
    column->setObjectName(u"salonColumn"_s);
    column->setMaximumWidth(columnWidth);
    QVBoxLayout* col = ui::column(column);
    col->setContentsMargins(0, 0, 0, bottomSpace);
    centre->addStretch(1);
    centre->addWidget(column, 1000);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    m_logo = new PageLogo(in.place, body);
    m_logo->setObjectName(u"salonLogo"_s);
    addGap(col, logoSize - logoOverlap + logoRing);
    col->addWidget(buildHeader(p, in));
    addGap(col, 20);
    col->addWidget(buildActions(p));
    if (p.sections.contains(place::Section::description)) {
        addGap(col, 20);
        auto* d = text(p.description, T::body);
        d->setObjectName(u"description"_s);
        col->addWidget(d);
    }
    addGap(col, DS::Space::xl);
    col->addWidget(buildServices(p));
    if (p.sections.contains(place::Section::photos)) {
        addGap(col, DS::Space::xl);
        col->addWidget(buildPhotos(p));
    }
    if (p.sections.contains(place::Section::specialists)) {
        addGap(col, DS::Space::xl);
        col->addWidget(buildSpecialists(p, in));
    }
    addGap(col, DS::Space::xl);
    col->addWidget(buildReviews(p, in));
    addGap(col, DS::Space::xl);
    if (p.sections.contains(place::Section::otherBranches)) {
        col->addWidget(buildBranches(p, in));
        addGap(col, DS::Space::xl);
    }
    col->addWidget(buildLocation(p));
    return body;
}

QWidget* SalonScreen::buildCover(const place::Page& p)
{
    auto* cover = new CoverButton(p.cover);
    cover->setObjectName(u"cover"_s);
    if (p.coverOpensPhotos) {
        cover->setOnTap([this] {
            const QStringList photos = m_page.photos;
            showPhotos(this, photos, 0);
        });
    }
    return cover;
}

QWidget* SalonScreen::buildHeader(const place::Page& p, const place::PageInput& in)
{
    Q_UNUSED(in);
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w);
    auto* name = text(p.name, T::largeTitle);
    name->setObjectName(u"salonName"_s);
    col->addWidget(name);
    if (p.sections.contains(place::Section::closedBanner)) {
        addGap(col, DS::Space::s);
        auto* inside = new QWidget;
        QHBoxLayout* row = ui::row(inside, DS::Space::m);
        row->addWidget(new DSIconView(u"meeting_room_outlined"_s, 22, [] { return DS::palette().inkSecondary; }),
                       0, Qt::AlignTop);
        row->addWidget(ui::secondaryText(T::callout, nullptr, p.closedText), 1);
        auto* banner = new DSCard(inside);
        banner->setObjectName(u"closedBanner"_s);
        banner->setPadding(QMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l));
        col->addWidget(banner);
    }
    addGap(col, 6);
    QHBoxLayout* rating = ui::row();
    rating->addWidget(new DSRating(p.rating, p.reviewCount));
    auto* category = new DSText(u"  ·  "_s + p.category, T::caption);
    category->setObjectName(u"salonCategory"_s);
    rating->addWidget(category, 1);
    col->addLayout(rating);
    addGap(col, DS::Space::xs);
    QHBoxLayout* address = ui::row(DS::Space::xs);
    auto* pin = new DSIconView(u"place_outlined"_s, 15, [] { return DS::palette().inkSecondary; });
    pin->setFixedSize(15, 15);
    address->addWidget(pin, 0, Qt::AlignVCenter);
    auto* line = new DSText(p.address, T::caption);
    line->setObjectName(u"salonAddress"_s);
    line->setWordWrap(true);
    address->addWidget(line, 1);
    col->addLayout(address);
    return w;
}

QWidget* SalonScreen::buildActions(const place::Page& p)
{
    auto* w = new QWidget;
    w->setObjectName(u"actions"_s);
    QHBoxLayout* row = ui::row(w, DS::Space::s);
    for (const place::Action& a : p.actions) {
        const place::ActionKind kind = a.kind;
        auto* tile = new ActionTile(a.icon, a.label, [this, kind] { runAction(kind); });
        static const char* const names[] = {"call", "message", "route", "share"};
        tile->setObjectName(QString::fromLatin1(names[int(kind)]));
        row->addWidget(tile, 1);
    }
    return w;
}

QWidget* SalonScreen::buildServices(const place::Page& p)
{
    const auto [w, col] = section(QString(), p.servicesTitle);
    if (p.services.isEmpty()) {
        auto* none = new DSText(p.noServices, T::caption);
        none->setObjectName(u"noServices"_s);
        none->setContentsMargins(0, DS::Space::l, 0, DS::Space::l);
        col->addWidget(none);
        return w;
    }
    auto* rows = new QWidget;
    QVBoxLayout* list = ui::column(rows);
    const bool books = bool(openers().openBooking);
    for (qsizetype i = 0; i < p.services.size(); ++i) {
        place::ServiceRow r = p.services.at(i);
        r.books = r.books && books;
        if (i > 0)
            list->addWidget(new DSDivider(52));
        auto* row = new ServiceRowView(r);
        row->setObjectName(u"service_"_s + r.serviceId);
        if (r.books) {
            const QString id = r.serviceId;
            row->setOnTap([this, id] { book(id); });
        }
        list->addWidget(row);
    }
    auto* card = new DSCard(rows);
    card->setObjectName(u"services"_s);
    card->setPadding(QMargins(DS::Space::l, 0, DS::Space::l, 0));
    col->addWidget(card);
    return w;
}

QWidget* SalonScreen::buildPhotos(const place::Page& p)
{
    const auto [w, col] = section(u"photos"_s, p.photosTitle);
    QList<QWidget*> thumbs;
    for (int i = 0; i < p.photos.size(); ++i) {
        thumbs.append(new DSPhoto(p.photos.at(i), photoSize, [this, i] {
            const QStringList photos = m_page.photos;
            showPhotos(this, photos, i);
        }));
    }
    col->addWidget(strip(thumbs, DS::Space::s));
    return w;
}

QWidget* SalonScreen::buildSpecialists(const place::Page& p, const place::PageInput& in)
{
    const auto [w, col] = section(u"specialists"_s, p.specialistsTitle);
    QList<QWidget*> tiles;
    for (qsizetype i = 0; i < p.specialists.size() && i < in.staff.size(); ++i) {
        auto* tile = new SpecialistTileView(p.specialists.at(i), in.staff.at(i));
        tile->setObjectName(u"specialist_"_s + p.specialists.at(i).workerId);
        if (openers().openMaster) {
            const Worker worker = in.staff.at(i);
            const bool canBook = p.specialistsBook;
            tile->setOnTap([this, worker, canBook] {
                const Salon shown = m_shown ? m_shown->place : m_salon;
                openers().openMaster(this, m_store, worker, shown, canBook);
            });
        }
        tiles.append(tile);
    }
    col->addWidget(strip(tiles, 0));
    return w;
}

QWidget* SalonScreen::buildReviews(const place::Page& p, const place::PageInput& in)
{
    const auto [w, col] = section(u"reviews"_s, p.reviewsTitle);
    if (p.reviewIds.isEmpty()) {
        auto* none = text(p.noReviews, T::caption);
        none->setObjectName(u"noReviews"_s);
        col->addWidget(none);
        return w;
    }
    // Review tiles bring their own space below them.
    QVBoxLayout* list = ui::column(openers().reviewTile ? 0 : DS::Space::s);
    for (const Review& r : in.reviews) {
        if (p.reviewIds.contains(r.id))
            list->addWidget(openers().reviewTile ? openers().reviewTile(m_store, r) : reviewView(r));
    }
    col->addLayout(list);
    return w;
}

QWidget* SalonScreen::buildBranches(const place::Page& p, const place::PageInput& in)
{
    const auto [w, col] = section(u"branches"_s, p.branchesTitle);
    for (const place::BranchCard& b : p.branches) {
        const auto it = std::find_if(in.openSalons.cbegin(), in.openSalons.cend(),
                                     [&](const Salon& s) { return s.id == b.salonId; });
        auto* inside = new QWidget;
        QHBoxLayout* row = ui::row(inside, DS::Space::m);
        row->addWidget(new SalonLogo(it != in.openSalons.cend() ? *it : Salon(), 44));
        QVBoxLayout* texts = ui::column(DS::Space::xxs);
        texts->addWidget(oneLine(b.name, [] { return T::body().withSize(15).withWeight(500); }));
        texts->addWidget(oneLine(b.line, [] { return T::caption().withSize(13).withColor(DS::palette().inkSecondary); }));
        row->addLayout(texts, 1);
        row->addWidget(new DSIconView(u"chevron_right"_s, 22, [] { return DS::palette().inkTertiary; }));
        auto* card = new DSCard(inside);
        card->setObjectName(u"branch_"_s + b.salonId);
        card->setPadding(QMargins(DS::Space::m, DS::Space::m, DS::Space::m, DS::Space::m));
        const QString id = b.salonId;
        card->setOnTap([this, id] { openBranch(id); });
        col->addWidget(card);
        addGap(col, 10);
    }
    return w;
}

QWidget* SalonScreen::buildLocation(const place::Page& p)
{
    const auto [w, col] = section(u"location"_s, p.locationTitle);
    // The map the user may have moved stays while the place does; a new point gets a new map.
    if (!m_map || m_map->latitude() != p.point.latitude || m_map->longitude() != p.point.longitude) {
        delete m_map;
        m_map = new PlaceMap(p.point.latitude, p.point.longitude, mapHeight);
    }
    col->addWidget(m_map);
    addGap(col, DS::Space::s);
    auto* line = text(p.address, T::caption);
    line->setObjectName(u"locationAddress"_s);
    col->addWidget(line);
    addGap(col, DS::Space::m);
    col->addWidget(new RouteButtons(p.point.latitude, p.point.longitude, isRussian));
    return w;
}

void SalonScreen::runAction(place::ActionKind kind)
{
    const auto it = std::find_if(m_page.actions.cbegin(), m_page.actions.cend(),
                                 [kind](const place::Action& a) { return a.kind == kind; });
    if (it == m_page.actions.cend())
        return;
    const place::Action a = *it;
    const Salon placeShown = m_shown ? m_shown->place : m_salon;
    switch (kind) {
    case place::ActionKind::call:
        if (UrlLauncher* launcher = Platform::urlLauncher())
            (void)launcher->open(a.link);
        break;
    case place::ActionKind::message:
        if (openers().openChat)
            openers().openChat(this, m_store, placeShown);
        break;
    case place::ActionKind::route:
        showRouteSheet(this, isRussian, placeShown.latitude, placeShown.longitude);
        break;
    case place::ActionKind::share:
        if (Share* share = Platform::share()) {
            share->share(a.text);
            showToast(this, txt::place::linkCopied(isRussian), ToastKind::info);
        }
        break;
    }
}

void SalonScreen::openBranch(const QString& salonId)
{
    const std::optional<Salon> s = m_store.salonById(salonId);
    if (s)
        openSalon(m_store, this, *s);
}

void SalonScreen::book(std::optional<QString> serviceId)
{
    if (!openers().openBooking)
        return;
    std::optional<Service> preselected;
    // The bar books the place as shown; a service row books it as the opener passed it.
    Salon target = m_shown ? m_shown->place : m_salon;
    if (serviceId) {
        target = m_salon;
        const Salon& shown = m_shown ? m_shown->place : m_salon;
        for (const Service& s : shown.services) {
            if (s.id == *serviceId)
                preselected = s;
        }
        if (!preselected) {
            for (const Service& s : m_salon.services) {
                if (s.id == *serviceId)
                    preselected = s;
            }
        }
    }
    openers().openBooking(this, m_store, target, preselected);
}

void SalonScreen::placeOverlays()
{
    m_topBar->setGeometry(0, 0, width(), DS::Height::bar);
    m_topBar->raise();
    const QRect area(m_scroll->mapTo(this, QPoint(0, 0)), m_scroll->size());
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, area.height());
    m_scrollBar->setPageStep(m_scroll->verticalScrollBar()->pageStep());
    m_scrollBar->raise();
    if (m_logo && m_body) {
        const QWidget* column = m_body->findChild<QWidget*>(u"salonColumn"_s);
        const int x = column ? column->x() : DS::Space::l;
        m_logo->move(x, coverHeight - logoOverlap - logoRing);
        m_logo->raise();
    }
}

void SalonScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeOverlays();
}

bool SalonScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_body && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, [this] { placeOverlays(); }, Qt::QueuedConnection);
    else if (watched == m_scroll && e->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, e);
}
