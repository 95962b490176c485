/*
 * Draws the page of one place, for a client or for its owner, and runs what is tapped on it. The
 * constructor builds an empty frame once; refresh() then gathers a PageInput from the store, turns
 * it into a place::Page in m_page, and the render methods fill the frame from that. An unchanged
 * input stops the pass early, and most parts also remember what they last drew, so a store change
 * rebuilds just the views it touches. Chat, booking, editing, a specialist's page and review tiles
 * are reached through the shared PlaceOpeners, which may be empty and are tested before use. The
 * top bar, the scroll bar and the logo stand outside the layouts, so placeOverlays() has to follow
 * each resize and redraw.
 */
#include "screens/client/salon_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_action_tile.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds.h"
#include "kit/ds_accessible.h"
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

// Also used for the logo's position and for the scroll offset at which the safety menu changes
// colour, so all three move together when this changes.
constexpr int coverHeight = 240;
constexpr int logoSize = 64;
constexpr int logoRing = 3;
// Half of logoSize, so the cover's lower edge runs through the middle of the logo.
constexpr int logoOverlap = 32;
constexpr int photoSize = 120;
constexpr int tileWidth = 92;
// Fixed whether or not a tile has a rating or a count of works, so the tiles of the strip stay
// equally tall.
constexpr int tileHeight = 140;
constexpr int barButtonWidth = 180;
constexpr int barIconButton = 40;
constexpr int mapHeight = 180;
constexpr int serviceIcon = 40;
constexpr int serviceAddMark = 24;
constexpr int specialistAvatar = 60;
constexpr int reviewerAvatar = 34;
constexpr int branchLogo = 44;
constexpr int closedIcon = 22;
constexpr int chevronIcon = 22;
constexpr int pinIcon = 15;
// Under the name and under a specialist's photo.
constexpr int lineGap = 6;
constexpr int branchGap = 10;
// Space for the logo under the cover.
constexpr int logoRoom = logoSize - logoOverlap + logoRing;

// The one set of openers shared by all pages. As a function static it is made on first use, so it
// exists however early setPlaceOpeners() is called; until then its members are empty.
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

// For single lines inside tiles and cards. The Ignored width policy keeps a long name from
// widening what holds it: the text takes the width it is given.
DSText* oneLine(const QString& s, DSText::StyleFn style)
{
    auto* t = new DSText(s, std::move(style));
    t->setMaxLines(1);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return t;
}

// The views of a horizontally scrolling strip, `gap` apart.
QList<QWidget*> spaced(const QList<QWidget*>& views, int gap)
{
    // Spacers go between neighbours and not at the ends: three views give five widgets, view,
    // space, view, space, view. The spacers are new on each call, while the views are passed
    // through as they are.
    QList<QWidget*> out;
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (i > 0) {
            auto* space = new QWidget;
            space->setFixedWidth(gap);
            out.append(space);
        }
        out.append(views.at(i));
    }
    return out;
}

// A block of the page's column that keeps the space above it: hidden, it takes none.
QVBoxLayout* block(QWidget*& holder, int spaceAbove)
{
    // The holder is handed back through the reference and has no parent yet; the caller must add
    // it to the page. Hide the holder, not its content, to drop the space as well.
    holder = new QWidget;
    QVBoxLayout* col = ui::column(holder);
    col->setContentsMargins(0, spaceAbove, 0, 0);
    return col;
}

// A titled section in a block of its own, `spaceAbove` below what comes before it.
ui::Section sectionBlock(QWidget*& holder, const QString& name, int spaceAbove = DS::Space::xl)
{
    // The title starts empty because the render methods set it with each redraw, in the language
    // of the moment. The object name goes on the section itself, not on the holder around it.
    const ui::Section s = ui::section(QString());
    if (!name.isEmpty())
        s.widget->setObjectName(name);
    block(holder, spaceAbove)->addWidget(s.widget);
    return s;
}

// Puts `fresh` where `old` was in its layout, retiring `old`.
void replace(QLayout* layout, QWidget*& old, QWidget* fresh)
{
    // replaceWidget() hands back the old layout item, which the caller owns, hence the delete; the
    // old widget itself is left alone by it and goes through ui::retire(). With no old widget, the
    // fresh one is appended at the end of a box layout.
    if (old) {
        delete layout->replaceWidget(old, fresh);
        ui::retire(old);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        box->addWidget(fresh);
    }
    // The caller's pointer moves on to the new widget, so it never keeps the retired one. The
    // explicit show() is needed because a child added to a parent already on screen stays hidden
    // otherwise.
    old = fresh;
    fresh->show();
}

// A cover that opens the photos when there are any; its focus ring is drawn over the picture.
class CoverButton final : public DSPressable {
public:
    CoverButton(const place::Cover& cover, QWidget* parent = nullptr) : DSPressable(parent)
    {
        setFixedHeight(coverHeight);
        auto* c = new DSCover(cover.seed, cover.name, coverHeight, cover.photo.value_or(QString()), this);
        QVBoxLayout* col = ui::column(this);
        col->addWidget(c);
        // Made after the cover and kept out of the column: the column would put it below the
        // picture instead of over it.
        m_ring = new Ring(this);
    }

protected:
    // No layout looks after the ring, so it is stretched over the whole button here and raised
    // above the cover.
    void resizeEvent(QResizeEvent* e) override
    {
        DSPressable::resizeEvent(e);
        m_ring->setGeometry(rect());
        m_ring->raise();
    }
    // The ring is a widget of its own and asks the owner whether to draw, so it has to be
    // repainted whenever focus comes or goes.
    void focusInEvent(QFocusEvent* e) override
    {
        DSPressable::focusInEvent(e);
        m_ring->update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        DSPressable::focusOutEvent(e);
        m_ring->update();
    }

private:
    // A separate child, since children paint over their parent: a ring drawn by the button itself
    // would lie hidden under the cover. It lets the mouse through, so taps still reach the button.
    struct Ring final : QWidget {
        explicit Ring(CoverButton* owner) : QWidget(owner), owner(owner)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        void paintEvent(QPaintEvent*) override
        {
            if (!owner->showsFocusRing())
                return;
            QPainter p(this);
            DS::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), DS::Radius::small);
        }
        CoverButton* owner;
    };
    Ring* m_ring;
};

// A service of the place: icon, title, length, price and, when it books, the add mark.
class ServiceRowView final : public DSPressable {
public:
    ServiceRowView(const place::ServiceRow& r, QWidget* parent = nullptr) : DSPressable(parent), m_title(r.title)
    {
        // Read as shown: the title, the length and the price.
        for (const QString& part : {r.length, r.price.value_or(QString())}) {
            // An empty length or a missing price adds no comma. "Haircut", "45 min" and "20" read
            // as "Haircut, 45 min, 20"; without a price it ends at "45 min".
            if (!part.isEmpty())
                m_title += u", "_s + part;
        }
        QHBoxLayout* row = ui::row(this, DS::Space::m);
        row->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
        row->addWidget(new DSIconTile(DS::iconFor(r.title), serviceIcon));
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
            // The row's own spacing already puts m before the mark, so adding s - m brings that
            // gap to s.
            row->addSpacing(DS::Space::s - DS::Space::m);
            auto* add = new DSIconView(u"add_circle_outline"_s, serviceAddMark, [] { return DS::palette().accent; });
            add->setObjectName(u"serviceAdd"_s);
            add->setFixedSize(serviceAddMark, serviceAddMark);
            row->addWidget(add);
        }
    }
    QString accessibleText() const override { return m_title; }
    QAccessible::Role accessibleRole() const override
    {
        // Without a tap handler there is nothing to press, so the row is announced as a plain list
        // item. renderServices() sets the handler just for rows that book.
        return hasOnTap() ? QAccessible::Button : QAccessible::ListItem;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintRowFace(p);
    }

private:
    QString m_title; // with the length and price, as read
};

// A specialist: photo, first name, first service, rating when reviewed, the count of works.
class SpecialistTileView final : public DSPressable {
public:
    SpecialistTileView(const place::SpecialistTile& t, const Worker& w, QWidget* parent = nullptr)
        : DSPressable(parent), m_name(w.name)
    {
        // The size is fixed, and the stretch at the end of the column takes the height left by a
        // missing rating or works line, so photos and names line up across the strip.
        setFixedSize(tileWidth, tileHeight);
        QVBoxLayout* col = ui::column(this);
        col->addWidget(new DSAvatar(w.name, specialistAvatar, w.avatar.value_or(QString())), 0, Qt::AlignHCenter);
        col->addSpacing(lineGap);
        auto* name = oneLine(t.firstName, T::captionBold);
        name->setAlignment(Qt::AlignHCenter);
        col->addWidget(name);
        auto* service = oneLine(t.service, T::micro);
        service->setAlignment(Qt::AlignHCenter);
        col->addWidget(service);
        if (t.rating)
            col->addWidget(new DSRating(*t.rating, t.reviews), 0, Qt::AlignHCenter);
        if (t.works) {
            auto* works = oneLine(*t.works, [] { return T::micro().withColor(DS::palette().accent); });
            works->setAlignment(Qt::AlignHCenter);
            col->addWidget(works);
        }
        col->addStretch(1);
    }
    // Reads the worker's whole name, while the tile shows the firstName of its SpecialistTile.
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
    // Used when no reviewTile opener is set. The date is worded in the current language, which is
    // one reason why renderReviews() keeps the language in each item it compares.
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    QHBoxLayout* head = ui::row(DS::Space::m);
    head->addWidget(new DSAvatar(r.clientName, reviewerAvatar));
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

// Whether two gatherings of the page's data would draw the same page.
bool sameInput(const place::PageInput& a, const place::PageInput& b)
{
    // refresh() skips the whole redraw when this returns true. A field of PageInput that affects
    // the drawing must therefore be compared here, or a change in it alone would leave the old
    // page on screen.
    return a.place == b.place && a.ownerView == b.ownerView && a.ru == b.ru && a.signedIn == b.signedIn
           && a.workMode == b.workMode && a.mayEditPage == b.mayEditPage && a.editorReady == b.editorReady
           && a.chatReady == b.chatReady
           && a.rating == b.rating && a.reviews == b.reviews && a.staff == b.staff
           && a.staffReviews == b.staffReviews && a.photos == b.photos && a.openSalons == b.openSalons
           && a.link == b.link;
}

} // namespace

// The logo in a ring of the surface colour, overlapping the cover's lower edge.
class PageLogo final : public QWidget {
public:
    explicit PageLogo(QWidget* parent) : QWidget(parent), m_avatar(new DSAvatar(QString(), logoSize, this))
    {
        // 64 + 2 * 3 = 70 px each way. The avatar sits 3 px in, and the disc painted behind it
        // shows as the ring.
        setFixedSize(logoSize + 2 * logoRing, logoSize + 2 * logoRing);
        m_avatar->move(logoRing, logoRing);
        // The logo lies partly over the cover; letting the mouse through keeps that part of the
        // cover tappable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setPlace(const Salon& s)
    {
        const std::pair<QString, QString> shown{s.name, s.logo.value_or(QString())};
        // m_shown is empty before the first call, so even a place with no name and no logo is
        // passed on once. After that the avatar is touched just when the name or the picture
        // differs.
        if (shown == m_shown)
            return;
        m_shown = shown;
        m_avatar->setName(shown.first);
        m_avatar->setPhotoUrl(shown.second);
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

private:
    DSAvatar* m_avatar;
    std::optional<std::pair<QString, QString>> m_shown;
};

// Replaces the whole set at once and tells no page. Handlers look the openers up when they run,
// but whether a button, row or tile offers an action was settled when it was last drawn, so set
// them before the first page is made.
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
    // Checked before the page is made, so without a navigator nothing is created and the caller
    // gets null.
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

// m_salon stays the place as the caller passed it, while m_shown holds the input last drawn.
// Handlers use m_shown's place when there is one and fall back to m_salon. The parts are built
// first and refresh() comes last, because it writes into nearly all of them.
SalonScreen::SalonScreen(AppStore& store, const Salon& salon, bool ownerView, QWidget* parent)
    : QWidget(parent), m_store(store), m_salon(salon), m_ownerView(ownerView)
{
    setObjectName(u"salonScreen"_s);
    // The top bar floats over the page and is raised over it: read it first all the same.
    readInVisualOrder(this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"salonScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No stop of its own: it would show no ring; the keyboard scrolls it by what it focuses.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar is hidden but still holds the range and the value; the visible bar below
    // copies both.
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
        // An empty range means the page fits, so there is nothing to scroll and the bar goes away.
        m_scrollBar->setVisible(max > min);
    });
    // The two bars drive each other. This does not loop, because setValue() with the value a bar
    // already has emits nothing.
    connect(own, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    // Made in the order Tab visits them: the top bar, the page, the booking bar.
    m_topBar = new QWidget(this);
    QHBoxLayout* top = ui::row(m_topBar, DS::Space::m);
    top->setContentsMargins(DS::Space::s, DS::Space::xs, DS::Space::m, 0);
    auto* back = new DSIconButton(u"arrow_back"_s, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->maybePop();
    });
    back->setObjectName(u"back"_s);
    back->setCircleSize(barIconButton);
    back->setTooltip(tr2(u"Назад"_s, u"Back"_s));
    top->addWidget(back);
    top->addStretch(1);
    // The owner gets the edit button, a client the heart and the safety menu. The pointers of the
    // other set are never filled in, which is why the render code tests m_edit, m_favorite and
    // m_safety before using them.
    if (m_ownerView) {
        m_edit = new DSButton(QString(), DSButtonStyle{false, false, barIconButton}, [this] {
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
    m_body = buildBody();
    m_scroll->setWidget(m_body);
    // setWidget() turns the background filling on; the page's backdrop shows through.
    m_body->setAutoFillBackground(false);
    // Its resizes and layout requests move the column, and the logo has to follow; see
    // eventFilter().
    m_body->installEventFilter(this);
    QVBoxLayout* col = ui::backdropPage(this, m_scroll);
    buildBar();
    // Unlike the top bar, the booking bar is part of the layout below the scrolling area, so
    // hiding it gives its height back to the page.
    col->addWidget(m_bar);

    // The floating bar follows the area's size.
    m_scroll->installEventFilter(this);
    // Draws the page before it is first shown. The cover, the map and the route buttons are made
    // during this call, so they are the pieces whose render code must cope with a null pointer.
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
    // No service is named, so the booking opens for the place as a whole.
    m_barButton = new DSButton(QString(), [this] { book(std::nullopt); });
    m_barButton->setObjectName(u"book"_s);
    m_barButton->setFixedWidth(barButtonWidth);
    row->addWidget(m_barButton);
    // The surface with a hairline along the top.
    struct Paint final : QObject {
        using QObject::QObject;
        // Runs before the bar handles its paint event, and the price, note and button paint after
        // it, so the background ends up behind them. Returning false lets the event go on as
        // usual.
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
    // The bar is the filter's parent, so the filter is deleted with it.
    m_bar->installEventFilter(new Paint(m_bar));
}

// ---- the page's frame, built once ----

QWidget* SalonScreen::buildBody()
{
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    // The outer column spans the full width for the cover; the rest of the page sits in m_column,
    // which is limited in width and centred.
    m_outer = ui::column(body);
    QHBoxLayout* centre = ui::row();
    centre->setContentsMargins(DS::Space::l, 0, DS::Space::l, 0);
    m_column = new QWidget;
    m_column->setObjectName(u"salonColumn"_s);
    m_column->setMaximumWidth(DS::Width::column);
    QVBoxLayout* col = ui::column(m_column);
    col->setContentsMargins(0, 0, 0, bottomSpace);
    centre->addStretch(1);
    // The stretches are 1 : 1000 : 1, so out of 1002 px the column is due 1000 and each side 1.
    // Once the column reaches its maximum width, the two sides share the rest evenly and keep it
    // centred.
    centre->addWidget(m_column, 1000);
    centre->addStretch(1);
    // The cover goes first, once drawn.
    m_outer->addLayout(centre);
    // Takes the spare height when the page is shorter than the window, so the content stays at the
    // top.
    m_outer->addStretch(1);

    // A child of the body and in no layout: it scrolls with the page, and placeOverlays()
    // positions it. The spacing added next keeps the header clear of its lower part.
    m_logo = new PageLogo(body);
    m_logo->setObjectName(u"salonLogo"_s);
    col->addSpacing(logoRoom);
    // A placeholder that marks the header's position; renderHeader() swaps it for the real one.
    m_header = new QWidget;
    col->addWidget(m_header);
    QWidget* actions = nullptr;
    // Another placeholder. It has no layout, and renderActions() relies on that to tell that
    // nothing has been drawn yet.
    block(actions, DS::Space::block)->addWidget(m_actions = new QWidget);
    col->addWidget(actions);
    QWidget* description = nullptr;
    m_description = text(QString(), T::body);
    m_description->setObjectName(u"description"_s);
    // The holder is not kept in a member; renderBody() reaches it as the description's parent
    // widget in order to hide the text together with the space above it.
    block(description, DS::Space::block)->addWidget(m_description);
    col->addWidget(description);
    col->addWidget(buildServices());
    col->addWidget(buildStrip(m_photosBlock, u"photos"_s, m_photosHeader, m_photoStrip));
    col->addWidget(buildStrip(m_specialistsBlock, u"specialists"_s, m_specialistsHeader, m_specialistStrip));
    col->addWidget(buildReviews());
    col->addWidget(buildBranches());
    col->addWidget(buildLocation());
    return body;
}

QWidget* SalonScreen::buildServices()
{
    // The section gets no object name here because the card inside it takes "services".
    const ui::Section s = sectionBlock(m_servicesBlock, QString());
    m_servicesHeader = s.header;
    m_noServices = new DSText(QString(), T::caption);
    m_noServices->setObjectName(u"noServices"_s);
    m_noServices->setContentsMargins(0, DS::Space::l, 0, DS::Space::l);
    s.column->addWidget(m_noServices);
    auto* rows = new QWidget;
    m_serviceRows = ui::column(rows);
    auto* card = new DSCard(rows);
    card->setObjectName(u"services"_s);
    // No padding above or below: each service row brings its own vertical margins.
    card->setPadding(QMargins(DS::Space::l, 0, DS::Space::l, 0));
    s.column->addWidget(m_servicesCard = card);
    return m_servicesBlock;
}

// Shared by the photos and the specialists. The holder, header and strip are returned through the
// references, so the caller's members are set once this returns.
QWidget* SalonScreen::buildStrip(QWidget*& holder, const QString& name, DSSectionHeader*& header, DSChipRow*& strip)
{
    const ui::Section s = sectionBlock(holder, name);
    header = s.header;
    strip = new DSChipRow;
    s.column->addWidget(strip);
    return holder;
}

QWidget* SalonScreen::buildReviews()
{
    const ui::Section s = sectionBlock(m_reviewsBlock, u"reviews"_s);
    m_reviewsHeader = s.header;
    m_noReviews = text(QString(), T::caption);
    m_noReviews->setObjectName(u"noReviews"_s);
    s.column->addWidget(m_noReviews);
    m_reviewList = ui::column();
    s.column->addLayout(m_reviewList);
    return m_reviewsBlock;
}

QWidget* SalonScreen::buildBranches()
{
    const ui::Section s = sectionBlock(m_branchesBlock, u"branches"_s);
    m_branchesHeader = s.header;
    // Each card with its space below.
    m_branchList = ui::column(branchGap);
    s.column->addLayout(m_branchList);
    s.column->addSpacing(branchGap);
    return m_branchesBlock;
}

QWidget* SalonScreen::buildLocation()
{
    const ui::Section s = sectionBlock(m_locationBlock, u"location"_s);
    m_locationHeader = s.header;
    m_locationColumn = s.column;
    // The map comes first, once the place's point is known.
    s.column->addSpacing(DS::Space::s);
    m_locationAddress = text(QString(), T::caption);
    m_locationAddress->setObjectName(u"locationAddress"_s);
    s.column->addWidget(m_locationAddress);
    s.column->addSpacing(DS::Space::m);
    return m_locationBlock;
}

// ---- rendering ----

void SalonScreen::refresh()
{
    // Called by the constructor and on each store change the page listens to. The language is read
    // once and becomes part of the input, so a switch of language counts as a change and redraws
    // the page.
    const bool ru = isRussian;
    place::Readiness ready;
    ready.editor = bool(openers().editPage);
    ready.chat = bool(openers().openChat);
    place::PageInput in = place::pageInputFrom(m_store, m_salon, m_ownerView, ru, ready);
    // Done before the comparison, because favourites are not part of PageInput and a change in
    // them alone would be skipped below.
    if (m_favorite)
        m_favorite->refresh();
    if (m_shown && sameInput(*m_shown, in)) {
        renderSafety();
        return;
    }
    // The render methods read m_page, so it has to be replaced before any of them runs.
    m_page = place::pageOf(in);
    renderBody(in);
    // Moved just after renderBody(), which still reads the input, and before renderSafety(), which
    // takes the place from m_shown.
    m_shown = std::move(in);
    renderBar();
    renderSafety();
    if (m_edit) {
        m_edit->setLabel(m_page.editLabel);
        m_edit->setVisible(m_page.edit);
    }
    // A rebuilt cover is a new child of the body and lies on top of its siblings; this raises the
    // logo over it again.
    placeOverlays();
}

void SalonScreen::renderBody(const place::PageInput& in)
{
    const place::Page& p = m_page;
    renderCover();
    m_logo->setPlace(in.place);
    renderHeader();
    renderActions();
    m_description->setPlain(p.description);
    // The parent is the block made in buildBody(), so the space above the text disappears with it.
    m_description->parentWidget()->setVisible(p.sections.contains(place::Section::description));
    renderServices();
    renderPhotos();
    renderSpecialists(in);
    renderReviews(in);
    renderBranches(in);
    renderLocation();
}

// Runs on each redraw and on each scroll step, since the icon's colour depends on how far the page
// has moved. On the owner's page there is no menu and it returns at once.
void SalonScreen::renderSafety()
{
    if (!m_safety)
        return;
    m_safety->setVisible(m_page.safetyMenu);
    if (!m_page.safetyMenu)
        return;
    SafetyMenuSettings settings = placeSafety(m_shown ? m_shown->place : m_salon);
    // From this offset on, the cover's lower edge is level with the bar's or above it. With a bar
    // of 56 px, say, that is 240 - 56 = 184. Clearing the colour returns the icon to the kit's own
    // ink.
    if (m_scroll->verticalScrollBar()->value() >= coverHeight - DS::Height::bar)
        settings.iconColor.reset();
    m_safety->setSettings(std::move(settings));
}

void SalonScreen::renderBar()
{
    // The bar needs both a plan in m_page and someone to open the booking; without the opener its
    // button would do nothing.
    const bool shown = m_page.bar && bool(openers().openBooking);
    m_bar->setVisible(shown);
    // m_page.bar is optional and is dereferenced below, so an absent one has to leave here.
    if (!m_page.bar)
        return;
    m_barPrice->setPlain(m_page.bar->price.value_or(QString()));
    m_barPrice->setVisible(m_page.bar->price.has_value());
    m_barNote->setPlain(m_page.bar->note);
    m_barButton->setLabel(m_page.bar->button);
}

void SalonScreen::renderCover()
{
    const place::Cover& c = m_page.cover;
    // Read as the first of the photos it opens.
    const QString name =
        m_page.coverOpensPhotos ? txt::place::photoOf(1, int(m_page.photos.size()), isRussian) : QString();
    // Compared before m_cover is tested, so the first cover is remembered too.
    const bool changed = m_coverShown.changed({c.seed, c.name, c.photo.value_or(QString()), m_page.coverOpensPhotos});
    if (m_cover && !changed) {
        // The name holds the number of photos, which can change while the picture stays, so it is
        // updated without rebuilding the cover.
        m_cover->setAccessibleName(name);
        return;
    }
    auto* cover = new CoverButton(c);
    cover->setObjectName(u"cover"_s);
    cover->setAccessibleName(name);
    if (m_page.coverOpensPhotos) {
        cover->setOnTap([this] {
            // Read from m_page at the tap, not when the cover was made, so photos added since are
            // included even though the cover was kept.
            const QStringList photos = m_page.photos;
            showPhotos(this, photos, 0);
        });
    }
    if (m_cover)
        replace(m_outer, m_cover, cover);
    else {
        // The first cover goes in at the top. replace() would append it, which puts it under the
        // rest of the page.
        m_outer->insertWidget(0, cover);
        m_cover = cover;
    }
}

void SalonScreen::renderHeader()
{
    const place::Page& p = m_page;
    const bool closed = p.sections.contains(place::Section::closedBanner);
    // The page's scrolling area is a stop of its own: it reads as the place.
    m_scroll->setAccessibleName(p.name);
    // The closed text counts only while the banner is shown, so a change to it on an open place
    // rebuilds nothing.
    if (!m_headerShown.changed({p.name, closed ? p.closedText : QString(), p.rating, p.reviewCount, p.category, p.address}))
        return;
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w);
    auto* name = text(p.name, T::largeTitle);
    name->setObjectName(u"salonName"_s);
    col->addWidget(name);
    if (closed) {
        col->addSpacing(DS::Space::s);
        auto* inside = new QWidget;
        QHBoxLayout* row = ui::row(inside, DS::Space::m);
        row->addWidget(new DSIconView(u"meeting_room_outlined"_s, closedIcon, [] { return DS::palette().inkSecondary; }),
                       0, Qt::AlignTop);
        row->addWidget(ui::secondaryText(T::callout, nullptr, p.closedText), 1);
        auto* banner = new DSCard(inside);
        banner->setObjectName(u"closedBanner"_s);
        banner->setPadding(QMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l));
        col->addWidget(banner);
    }
    col->addSpacing(lineGap);
    QHBoxLayout* rating = ui::row();
    rating->addWidget(new DSRating(p.rating, p.reviewCount));
    auto* category = new DSText(u"  ·  "_s + p.category, T::caption);
    category->setObjectName(u"salonCategory"_s);
    rating->addWidget(category, 1);
    col->addLayout(rating);
    col->addSpacing(DS::Space::xs);
    QHBoxLayout* address = ui::row(DS::Space::xs);
    auto* pin = new DSIconView(u"place_outlined"_s, pinIcon, [] { return DS::palette().inkSecondary; });
    pin->setFixedSize(pinIcon, pinIcon);
    address->addWidget(pin, 0, Qt::AlignVCenter);
    auto* line = new DSText(p.address, T::caption);
    line->setObjectName(u"salonAddress"_s);
    line->setWordWrap(true);
    address->addWidget(line, 1);
    col->addLayout(address);
    replace(m_column->layout(), m_header, w);
}

void SalonScreen::renderActions()
{
    // The layout test matters on the first pass: an empty list of actions equals the initial one,
    // yet the placeholder must still be swapped for the named row.
    if (m_page.actions == m_shownActions && m_actions->layout())
        return;
    m_shownActions = m_page.actions;
    auto* w = new QWidget;
    w->setObjectName(u"actions"_s);
    QHBoxLayout* row = ui::row(w, DS::Space::s);
    for (const place::Action& a : m_page.actions) {
        const place::ActionKind kind = a.kind;
        // The tile keeps the kind alone; runAction() looks up the current link or text when it is
        // tapped.
        auto* tile = new ActionTile(a.icon, a.label, [this, kind] { runAction(kind); });
        // Indexed by the kind's numeric value, so the order must match that of place::ActionKind,
        // and a new kind needs a name here.
        static const char* const names[] = {"call", "message", "route", "share"};
        tile->setObjectName(QString::fromLatin1(names[int(kind)]));
        row->addWidget(tile, 1);
    }
    replace(m_actions->parentWidget()->layout(), m_actions, w);
}

void SalonScreen::renderServices()
{
    const place::Page& p = m_page;
    m_servicesHeader->setTitle(p.servicesTitle);
    m_noServices->setPlain(p.noServices);
    m_noServices->setVisible(p.services.isEmpty());
    m_servicesCard->setVisible(!p.services.isEmpty());
    const bool books = bool(openers().openBooking);
    QList<DSKeyed<place::ServiceRow>::Item> items;
    for (place::ServiceRow r : p.services) {
        // The row is a copy, so m_page keeps its own answer. A row books when the page allows it
        // and a booking opener exists; this one flag decides both the add mark and the tap.
        r.books = r.books && books;
        items.append({r.serviceId, r});
    }
    const bool changed = m_services.update(items, [this](const place::ServiceRow& r) -> QWidget* {
        auto* row = new ServiceRowView(r);
        row->setObjectName(u"service_"_s + r.serviceId);
        if (r.books) {
            const QString id = r.serviceId;
            row->setOnTap([this, id] { book(id); });
        }
        return row;
    });
    // The dividers are inset by the icon's 40 px plus the gap after it, so they start under the
    // titles.
    if (changed)
        ui::setRows(m_serviceRows, m_services.widgets(), [] { return new DSDivider(serviceIcon + DS::Space::m); });
}

void SalonScreen::renderPhotos()
{
    const place::Page& p = m_page;
    m_photosBlock->setVisible(p.sections.contains(place::Section::photos));
    m_photosHeader->setTitle(p.photosTitle);
    // By their place in the list, which is where the viewer opens.
    QList<DSKeyed<std::pair<int, QString>>::Item> items;
    // With the position as the key, the same picture listed twice still gives two tiles, and each
    // one opens the viewer at its own place.
    for (int i = 0; i < p.photos.size(); ++i)
        items.append({QString::number(i), {i, p.photos.at(i)}});
    const bool changed = m_photos.update(items, [this](const std::pair<int, QString>& photo) -> QWidget* {
        const int at = photo.first;
        return new DSPhoto(photo.second, photoSize, [this, at] {
            const QStringList photos = m_page.photos;
            showPhotos(this, photos, at);
        });
    });
    if (changed)
        m_photoStrip->setChildren(spaced(m_photos.widgets(), DS::Space::s));
    // Named outside the update, because the total concerns every tile: a fourth photo turns "1 of
    // 3" into "1 of 4" on a tile that was itself kept.
    const QList<QWidget*> tiles = m_photos.widgets();
    for (qsizetype i = 0; i < tiles.size(); ++i)
        tiles.at(i)->setAccessibleName(txt::place::photoOf(int(i) + 1, int(tiles.size()), isRussian));
}

void SalonScreen::renderSpecialists(const place::PageInput& in)
{
    const place::Page& p = m_page;
    m_specialistsBlock->setVisible(p.sections.contains(place::Section::specialists));
    m_specialistsHeader->setTitle(p.specialistsTitle);
    QList<DSKeyed<SpecialistView>::Item> items;
    // The two lists are matched by position, so they must be in the same order. Stopping at the
    // shorter one avoids reading past its end.
    for (qsizetype i = 0; i < p.specialists.size() && i < in.staff.size(); ++i) {
        items.append({p.specialists.at(i).workerId,
                      {p.specialists.at(i), in.staff.at(i), bool(openers().openMaster), p.specialistsBook}});
    }
    const bool changed = m_specialists.update(items, [this](const SpecialistView& v) -> QWidget* {
        auto* tile = new SpecialistTileView(v.tile, v.worker);
        tile->setObjectName(u"specialist_"_s + v.tile.workerId);
        if (v.opens) {
            // The handler keeps its own copies, since the view's data belongs to the list being
            // updated and the tap comes later. The place, by contrast, is looked up at the tap.
            const Worker worker = v.worker;
            const bool canBook = v.books;
            tile->setOnTap([this, worker, canBook] {
                if (!openers().openMaster)
                    return;
                const Salon shown = m_shown ? m_shown->place : m_salon;
                openers().openMaster(this, m_store, worker, shown, canBook);
            });
        }
        return tile;
    });
    // The gap is 0: the tiles are 92 px wide around a 60 px photo and carry their own space.
    if (changed)
        m_specialistStrip->setChildren(spaced(m_specialists.widgets(), 0));
}

void SalonScreen::renderReviews(const place::PageInput& in)
{
    const place::Page& p = m_page;
    m_reviewsHeader->setTitle(p.reviewsTitle);
    m_noReviews->setPlain(p.noReviews);
    m_noReviews->setVisible(p.reviewIds.isEmpty());
    const bool tiles = bool(openers().reviewTile);
    // Review tiles bring their own space below them.
    m_reviewList->setSpacing(tiles ? 0 : DS::Space::s);
    QList<DSKeyed<ReviewView>::Item> items;
    // The cards follow the order of in.reviews; p.reviewIds just decides which of them are shown.
    for (const Review& r : in.reviews) {
        // The signed-in state, the work mode and the language are not read by the builder below.
        // They are in the item so that a change in one of them counts as a change of the review's
        // view.
        if (p.reviewIds.contains(r.id))
            items.append({r.id, {r, tiles, in.signedIn, in.workMode, in.ru}});
    }
    const bool changed = m_reviews.update(items, [this](const ReviewView& v) -> QWidget* {
        return v.tile && openers().reviewTile ? openers().reviewTile(m_store, v.review) : reviewView(v.review);
    });
    if (changed)
        ui::setRows(m_reviewList, m_reviews.widgets());
}

void SalonScreen::renderBranches(const place::PageInput& in)
{
    const place::Page& p = m_page;
    m_branchesBlock->setVisible(p.sections.contains(place::Section::otherBranches));
    m_branchesHeader->setTitle(p.branchesTitle);
    QList<DSKeyed<BranchView>::Item> items;
    for (const place::BranchCard& b : p.branches) {
        // The card's data has no logo, so the full place is found by its id. If it is not among
        // the open places, an empty Salon stands in and the card still shows its own name and
        // line.
        const auto it = std::find_if(in.openSalons.cbegin(), in.openSalons.cend(),
                                     [&](const Salon& s) { return s.id == b.salonId; });
        items.append({b.salonId, {b, it != in.openSalons.cend() ? *it : Salon()}});
    }
    const bool changed = m_branches.update(items, [this](const BranchView& v) -> QWidget* {
        auto* inside = new QWidget;
        QHBoxLayout* row = ui::row(inside, DS::Space::m);
        row->addWidget(new SalonLogo(v.place, branchLogo));
        QVBoxLayout* texts = ui::column(DS::Space::xxs);
        texts->addWidget(oneLine(v.card.name, T::callout));
        texts->addWidget(oneLine(v.card.line, T::caption));
        row->addLayout(texts, 1);
        row->addWidget(new DSIconView(u"chevron_right"_s, chevronIcon, [] { return DS::palette().inkTertiary; }));
        auto* card = new DSCard(inside);
        card->setObjectName(u"branch_"_s + v.card.salonId);
        // One node: the branch's name and its line.
        card->setAccessibleName(v.card.line.isEmpty() ? v.card.name : v.card.name + u", "_s + v.card.line);
        card->setPadding(QMargins(DS::Space::m, DS::Space::m, DS::Space::m, DS::Space::m));
        // Just the id is kept; openBranch() asks the store for the place as it is at the tap.
        const QString id = v.card.salonId;
        card->setOnTap([this, id] { openBranch(id); });
        return card;
    });
    if (changed)
        ui::setRows(m_branchList, m_branches.widgets());
}

void SalonScreen::renderLocation()
{
    const place::Page& p = m_page;
    m_locationHeader->setTitle(p.locationTitle);
    // The map the user may have moved stays while the place does; a new point gets a new map.
    if (!m_map || m_map->latitude() != p.point.latitude || m_map->longitude() != p.point.longitude) {
        auto* map = new PlaceMap(p.point.latitude, p.point.longitude, mapHeight);
        if (m_map) {
            // replaceWidget() returns the old layout item for the caller to delete; the old map is
            // then deleted separately.
            delete m_locationColumn->replaceWidget(m_map, map);
            delete m_map;
        } else {
            // The item right before the address is the small space from buildLocation(). Inserting
            // at its index pushes it down: if the space is item 1 and the address item 2, the map
            // becomes item 1 and the space falls between the two.
            m_locationColumn->insertWidget(m_locationColumn->indexOf(m_locationAddress) - 1, map);
        }
        m_map = map;
        map->show();
    }
    m_locationAddress->setPlain(p.address);
    // The buttons are worded in the current language, so a switch of language rebuilds them even
    // when the point stays the same.
    const bool changed = m_routesShown.changed({p.point.latitude, p.point.longitude, isRussian});
    if (m_routes && !changed)
        return;
    auto* buttons = new RouteButtons(p.point.latitude, p.point.longitude, isRussian);
    if (m_routes)
        replace(m_locationColumn, m_routes, buttons);
    else {
        m_locationColumn->addWidget(buttons);
        m_routes = buttons;
    }
}

// ---- actions ----

void SalonScreen::runAction(place::ActionKind kind)
{
    // Looked up again at the tap: the page may have been redrawn since the tile was made, and an
    // action that is gone is ignored.
    const auto it = std::find_if(m_page.actions.cbegin(), m_page.actions.cend(),
                                 [kind](const place::Action& a) { return a.kind == kind; });
    if (it == m_page.actions.cend())
        return;
    // The action and the place are copied because what is opened below may lead to a refresh(),
    // which replaces m_page and m_shown.
    const place::Action a = *it;
    const Salon placeShown = m_shown ? m_shown->place : m_salon;
    switch (kind) {
    case place::ActionKind::call:
        // Where the platform offers no launcher the tap does nothing; the result of opening the
        // link is not used.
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
    // A branch that has left the store gives no value, and the tap is ignored.
    const std::optional<Salon> s = m_store.salonById(salonId);
    if (s)
        openSalon(m_store, this, *s);
}

// Called without an id by the booking bar and with one by a service row.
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
        // The services on screen come first, so the one handed over matches the row that was
        // tapped. With a repeated id the last match is taken.
        for (const Service& s : shown.services) {
            if (s.id == *serviceId)
                preselected = s;
        }
        // Falls back to the list the caller passed. If the id is in neither list, preselected
        // stays empty and the booking opens with no service chosen.
        if (!preselected) {
            for (const Service& s : m_salon.services) {
                if (s.id == *serviceId)
                    preselected = s;
            }
        }
    }
    openers().openBooking(this, m_store, target, preselected);
}

// Places everything that no layout manages. It is safe to repeat, as it works from the current
// sizes alone.
void SalonScreen::placeOverlays()
{
    m_topBar->setGeometry(0, 0, width(), DS::Height::bar);
    m_topBar->raise();
    // The scroll bar is a child of the screen, so the area's position is first converted to the
    // screen's coordinates.
    const QRect area(m_scroll->mapTo(this, QPoint(0, 0)), m_scroll->size());
    const int barWidth = m_scrollBar->sizeHint().width();
    // QRect::right() is the last pixel inside, hence the + 1. For an area at 0 that is 400 px
    // wide, right() is 399, and an 8 px bar starts at 392 and ends flush with the edge.
    m_scrollBar->setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, area.height());
    // Copied here as well, because rangeChanged reports the range and not the page step.
    m_scrollBar->setPageStep(m_scroll->verticalScrollBar()->pageStep());
    m_scrollBar->raise();
    if (m_logo && m_column) {
        // In the body's coordinates: 240 - 32 - 3 = 205 for the top. The logo is 70 px tall and
        // ends at 275, which is 35 px below the cover, exactly the logoRoom kept free in the
        // column.
        m_logo->move(m_column->x(), coverHeight - logoOverlap - logoRing);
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
    // The filter sees the event before the body has laid itself out, when the column still has its
    // old x. Queuing the call lets the layout finish first, and a call still waiting is dropped if
    // the page is destroyed.
    if (watched == m_body && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, [this] { placeOverlays(); }, Qt::QueuedConnection);
    else if (watched == m_scroll && e->type() == QEvent::Resize)
        placeOverlays();
    // The events are just watched, and the base class lets them through to their widgets.
    return QWidget::eventFilter(watched, e);
}
