/*
 * Shows a list of places on a tile map, with round controls, a notice card and a strip of nearby
 * places around it. Camera movement runs through cameraMoving, which regroups the places when the
 * whole zoom changes, otherwise picks the groups in reach again, and hands the markers to the map
 * view. Location runs beside it: coroutines ask for permission and one position, arrive stores it
 * and redraws the device marker and the strip, and follow feeds arrive from the geolocator's
 * updates. Glides are dropped until the view reports ready, which also starts the first location
 * request. The page can be gone after a wait, so coroutines that go on to use members check a
 * QPointer first.
 */
#include "screens/client/map_screen.h"

#include "core/app_store.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/list/ds_tile_strip.h"
#include "kit/map/tile_map_view.h"
#include "kit/overlays/navigator.h"
#include "screens/client/explore_texts.h"
#include "screens/client/salon_cards.h"
#include "ui/launch.h"
#include "ui/platform/platform.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"
#include "ui/travel/travel.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using explore::MapNotice;

namespace {

// Room around a control's disc for its shadow.
constexpr int shadowPad = 6;
// The disc's diameter. With shadow room on both sides the control widget is 48 + 2 * 6 = 60 wide,
// so a position worked out for the disc must be shifted back by shadowPad.
constexpr int controlSize = 48;
constexpr int edge = DS::Space::m;
// The control column ends this far above the bottom of the map.
constexpr int controlsBottom = 44;
// The whole marker widget. The discs inside are 40 or 44 wide, which leaves room for their shadow
// and focus ring.
constexpr int markerSize = 48;
// The device marker's halo.
constexpr int youSize = 34;
constexpr int noticePadding = 10;
constexpr qreal markerShadow = 0.26;

constexpr int tileWidth = 220;
constexpr int tileHeight = 64;
constexpr int tileGap = DS::Space::s;
constexpr int stripSide = DS::Space::l;
constexpr int tileAvatar = 40;

// The white ring around a marker's disc.
void paintRingedDisc(QPainter& p, const QRectF& disc, const QColor& fill, qreal ring, qreal blur, qreal dy = 0)
{
    // Painted back to front: the shadow, a full disc in the ring's colour, then the fill drawn
    // smaller on top. With a 40 px disc and a ring of 2 the fill is 36 px and a 2 px band stays
    // visible.
    DS::paintSoftShadow(p, disc, markerShadow, dy, blur);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().onAccent);
    p.drawEllipse(disc);
    p.setBrush(fill);
    p.drawEllipse(disc.adjusted(ring, ring, -ring, -ring));
}

// What stands between the map and the device position, or none: location off, refused, or a
// failure on the way (no fix).
QCoro::Task<std::optional<MapNotice>> locationObstacle()
{
    // Held weakly because the geolocator may be destroyed while the permission calls are pending.
    const QPointer<Geolocator> geo(Platform::geolocator());
    if (!geo || !geo->serviceEnabled())
        co_return explore::obstacleOf(false, LocationPermission::unknown);
    try {
        LocationPermission answer = co_await geo->checkPermission();
        // The answer may need a prompt. The geolocator is checked again after the wait, and a lost
        // one is reported as a failure instead of being called.
        if (explore::asksPermission(answer)) {
            if (!geo)
                co_return explore::obstacleOf(true, LocationPermission::unknown, true);
            answer = co_await geo->requestPermission();
        }
        co_return explore::obstacleOf(true, answer);
    } catch (...) {
        // A throwing permission call becomes the same value as a lost geolocator, so callers have
        // one kind of result to handle.
        co_return explore::obstacleOf(true, LocationPermission::unknown, true);
    }
}

} // namespace

// ---- the round map controls ----

// A 20 px accent spinner over a control while it is busy.
class ControlSpinner final : public QWidget {
public:
    explicit ControlSpinner(QWidget* parent) : QWidget(parent), m_turn(new QVariantAnimation(this))
    {
        // The spinner lies above the button, so clicks must pass through it to keep the button
        // tappable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(900);
        // A loop count of -1 repeats until stop is called, so setSpinning(false) is what ends the
        // timer work.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_angle = v.toReal();
            update();
        });
        // An explicit hide keeps the spinner from appearing together with its parent. It shows
        // when setSpinning asks for it.
        hide();
    }
    void setSpinning(bool spinning)
    {
        setVisible(spinning);
        if (spinning)
            m_turn->start();
        else
            m_turn->stop();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(DS::palette().accent, 2, Qt::SolidLine, Qt::RoundCap));
        // The arc's box is 18 px and the 2 px pen straddles its line, one pixel outside on each
        // side, which gives the 20 px ring.
        const QRectF ring(QRectF(rect()).center() - QPointF(9, 9), QSizeF(18, 18));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. Negating the start
        // makes the arc turn clockwise: at 90 degrees it starts from -1440, the six o'clock point,
        // and spans three quarters of the circle.
        p.drawArc(ring, int(-m_angle * 16), 270 * 16);
    }

private:
    QVariantAnimation* m_turn;
    qreal m_angle = 0;
};

// A round map button: the kit's icon button on a disc with a soft shadow; while busy a spinner
// stands in for the icon and the button stays tappable.
class MapControl final : public QWidget {
public:
    MapControl(const QString& name, const QString& icon, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_button(new DSIconButton(icon, std::move(onTap), this)),
          m_spinner(new ControlSpinner(this))
    {
        m_button->setObjectName(name);
        m_button->setCircleSize(controlSize);
        // Inset by the shadow room, so the shadow this widget paints around the button is not cut
        // off at its edges.
        m_button->setGeometry(shadowPad, shadowPad, controlSize, controlSize);
        m_spinner->setGeometry(m_button->geometry());
        setFixedSize(controlSize + 2 * shadowPad, controlSize + 2 * shadowPad);
    }
    DSIconButton* button() const { return m_button; }
    // While busy the new icon is just remembered. setBusy(false) puts it on the button, so the
    // icon and the busy state can be set in either order.
    void setIcon(const QString& icon)
    {
        m_icon = icon;
        m_button->setIcon(m_busy ? QString() : icon);
    }
    void setBusy(bool busy)
    {
        // renderControls passes the state on even when it has not changed. Returning here leaves
        // the icon and the running spinner alone.
        if (busy == m_busy)
            return;
        m_busy = busy;
        m_button->setIcon(busy ? QString() : m_icon);
        m_spinner->setSpinning(busy);
        m_spinner->raise();
    }
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painted by the parent widget, so it comes out beneath the button, which is a child.
        DS::paintSoftShadow(p, QRectF(m_button->geometry()), markerShadow, 2, 6);
    }

private:
    QString m_icon;
    DSIconButton* m_button;
    ControlSpinner* m_spinner;
    bool m_busy = false;
};

// ---- the notice card ----

class MapNoticeCard final : public DSCard {
public:
    // The card is built without text. present fills it in, so nothing meaningful is on it before
    // the first call.
    MapNoticeCard(std::function<void()> onAction, QWidget* parent) : DSCard(nullptr, parent)
    {
        setObjectName(u"mapNotice"_s);
        setRadius(DS::Radius::card);
        auto* body = new QWidget;
        QVBoxLayout* col = ui::column(body);
        m_text = new DSText(QString(), T::callout);
        m_text->setObjectName(u"mapNoticeText"_s);
        m_text->setWordWrap(true);
        col->addWidget(m_text);
        m_action = new TextAction(QString(), std::move(onAction));
        m_action->setObjectName(u"mapNoticeAction"_s);
        m_action->setMinimumSize(DS::Height::touch, DS::Height::touch);
        col->addWidget(m_action, 0, Qt::AlignLeft);
        setChild(body);
        setPadding(QMargins(DS::Space::m, noticePadding, DS::Space::m, noticePadding));
    }
    // The action appears when the notice has one and the caller allows it. Visibility is set on
    // each call because the same card is reused for different notices.
    void present(const explore::NoticeCard& card, bool withAction)
    {
        m_text->setPlain(card.text);
        m_action->setLabel(card.actionLabel);
        m_action->setVisible(withAction && card.action != explore::NoticeAction::none);
        setVisible(true);
    }

private:
    DSText* m_text;
    TextAction* m_action;
};

// ---- markers ----

// A place alone: an accent disc in a white ring with its category's icon.
class PlaceMarker final : public DSPressable {
public:
    PlaceMarker(QString name, QString category, std::function<void()> onTap)
        : m_name(std::move(name)), m_icon(DS::iconFor(category))
    {
        setFixedSize(markerSize, markerSize);
        setOnTap(std::move(onTap));
    }
    QString accessibleText() const override { return m_name; }
    QSize sizeHint() const override { return {markerSize, markerSize}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred in the 48 px widget with 4 px left on each side, which matches the shadow's blur
        // of 4.
        const QRectF disc(4, 4, 40, 40);
        paintRingedDisc(p, disc, DS::palette().accent, 2, 4);
        DS::paintIcon(p, QRectF(disc.center() - QPointF(9, 9), QSizeF(18, 18)), m_icon, DS::palette().onAccent);
        // The disc grown by 2 px is 44 px across, so a corner radius of 22 makes the focus ring a
        // circle.
        if (showsFocusRing())
            DS::paintFocusRing(p, disc.adjusted(-2, -2, 2, 2), 22);
    }

private:
    QString m_name;
    QString m_icon;
};

// Places that share a cell: a numbered disc in the strong accent.
class GroupMarker final : public DSPressable {
public:
    GroupMarker(int count, std::function<void()> onTap) : m_count(count)
    {
        setFixedSize(markerSize, markerSize);
        setOnTap(std::move(onTap));
    }
    int count() const { return m_count; }
    QString accessibleText() const override { return txt::explore::placesHere(m_count, isRussian); }
    QSize sizeHint() const override { return {markerSize, markerSize}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Larger than a single place's disc. Its focus ring grows to 48 px with a radius of 24 and
        // just fills the widget.
        const QRectF disc(2, 2, 44, 44);
        paintRingedDisc(p, disc, DS::palette().accentStrong, 2, 4);
        const TextStyle style = T::numeric(T::callout()).withWeight(QFont::Bold);
        p.setFont(style.font);
        p.setPen(DS::palette().onAccent);
        p.drawText(disc, Qt::AlignCenter, QString::number(m_count));
        if (showsFocusRing())
            DS::paintFocusRing(p, disc.adjusted(-2, -2, 2, 2), 24);
    }

private:
    int m_count;
};

// The device: a blue dot, or an arrow turned along the heading while it moves.
class YouMarker final : public QWidget, public AccessibleInfo {
public:
    explicit YouMarker(std::optional<double> heading) : m_heading(heading)
    {
        setObjectName(u"youMarker"_s);
        // The device marker takes no clicks, so it does not block what lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(youSize, youSize);
    }
    void setHeading(std::optional<double> heading)
    {
        // Position updates often repeat the heading, and an equal value needs no repaint.
        if (heading == m_heading)
            return;
        m_heading = heading;
        update();
    }
    std::optional<double> heading() const { return m_heading; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return txt::explore::youAreHere(isRussian); }
    QSize sizeHint() const override { return {youSize, youSize}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor blue = MapColors::device();
        p.setPen(Qt::NoPen);
        p.setBrush(DS::alpha(blue, 0.18));
        p.drawEllipse(QRectF(rect()));
        const QPointF c = QRectF(rect()).center();
        // Without a heading there is no direction to show: a 16 px white disc holds a blue one
        // inset by 3, so 10 px across.
        if (!m_heading) {
            const QRectF dot(c - QPointF(8, 8), QSizeF(16, 16));
            DS::paintSoftShadow(p, dot, markerShadow, 0, 4);
            p.setBrush(DS::palette().onAccent);
            p.drawEllipse(dot);
            p.setBrush(blue);
            p.drawEllipse(dot.adjusted(3, 3, -3, -3));
            return;
        }
        // The origin moves to the centre before the rotation, so the icon, drawn around (0, 0),
        // turns about its own middle. Positive angles turn clockwise: a heading of 90 is a quarter
        // turn to the right.
        p.translate(c);
        p.rotate(*m_heading);
        DS::paintIcon(p, QRectF(-12, -12, 24, 24), u"navigation"_s, blue);
    }

private:
    std::optional<double> m_heading;
};

// ---- the nearby strip ----

struct NearbyItem {
    // Index into the screen's list of places, not the row in the strip. Taps are reported with
    // this value.
    qsizetype place = 0;
    QString name;
    QString logo;
    double meters = 0;
};

// One nearby place: its logo, name and distance.
class NearbyTile final : public DSPressable {
public:
    explicit NearbyTile(QWidget* parent) : DSPressable(parent), m_avatar(new DSAvatar(QString(), tileAvatar, this))
    {
        setObjectName(u"nearbyTile"_s);
        setFixedSize(tileWidth, tileHeight);
        m_avatar->setDecorative(true);
        // The avatar covers part of the tile, so clicks on it must fall through to the tile.
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_avatar->setGeometry(10, (tileHeight - tileAvatar) / 2, tileAvatar, tileAvatar);
    }
    // Tiles are reused while the strip scrolls, so this replaces everything the tile knew about
    // its former row. The name and distance are painted by the tile itself and need the update at
    // the end.
    void bind(int index, const NearbyItem& item)
    {
        m_index = index;
        m_item = item;
        m_avatar->setName(item.name);
        m_avatar->setPhotoUrl(item.logo);
        update();
    }
    int index() const { return m_index; }
    const NearbyItem& item() const { return m_item; }
    QString distance() const { return explore::distanceText(m_item.meters, isRussian); }
    QString accessibleText() const override { return m_item.name + u", "_s + distance(); }

    // Called with the currently bound index when the tile gains keyboard or other focus. The strip
    // uses it to scroll the tile into view.
    std::function<void(int index)> onFocus;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half of the 0.6 px outline falls outside its path, so an inset of 0.3 keeps the whole
        // line inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
        QPainterPath shape;
        shape.addRoundedRect(frame, DS::Radius::card, DS::Radius::card);
        p.fillPath(shape, DS::palette().background);
        p.strokePath(shape, QPen(DS::palette().hairline, 0.6));
        paintInkLayer(p, shape, DS::palette().ink);
        // The avatar with 10 px on either side ends at 60, which leaves 220 - 60 - 10 = 150 px for
        // the text. Longer names and distances are elided to that width.
        const int left = 10 + tileAvatar + 10;
        const int width = tileWidth - left - 10;
        const TextStyle name = T::callout();
        const TextStyle caption = T::caption().withColor(DS::palette().inkSecondary);
        const QFontMetrics nm(name.font);
        const QFontMetrics cm(caption.font);
        // Centres the two lines as one block. With lines of 18 and 14 px the name starts at (64 -
        // 32) / 2 = 16.
        const int top = (tileHeight - nm.height() - cm.height()) / 2;
        p.setFont(name.font);
        p.setPen(name.color);
        p.drawText(QRect(left, top, width, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nm.elidedText(m_item.name, Qt::ElideRight, width));
        p.setFont(caption.font);
        p.setPen(caption.color);
        p.drawText(QRect(left, top + nm.height(), width, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   cm.elidedText(distance(), Qt::ElideRight, width));
        if (showsFocusRing())
            DS::paintFocusRing(p, frame, DS::Radius::card);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        DSPressable::focusInEvent(e);
        if (onFocus)
            onFocus(m_index);
    }

private:
    DSAvatar* m_avatar;
    // No row until bind is called.
    int m_index = -1;
    NearbyItem m_item;
};

// The nearby places side by side, scrolled sideways: the kit's list run across, with a tile for
// each place in view only, rebound as it scrolls.
class NearbyStrip final : public DSTileStrip, private DSListDelegate {
public:
    NearbyStrip(std::function<void(qsizetype place)> onTap, QWidget* parent)
        : DSTileStrip(parent), m_onTap(std::move(onTap))
    {
        setObjectName(u"nearbyStrip"_s);
        setTopPadding(stripSide);
        // The strip runs sideways, so top and bottom mean its left and right ends. The last row
        // already ends with a gap, which is taken off here so that the space after the last tile
        // is stripSide in total.
        setBottomPadding(stripSide - tileGap);
        setPreloadMargin(0);
        setFixedHeight(tileHeight);
        setDelegate(this);
    }
    // Detached first, because m_items and the delegate part are destroyed before the base strip
    // and it must not call into them then.
    ~NearbyStrip() override { setDelegate(nullptr); }

    void setItems(QList<NearbyItem> items)
    {
        m_items = std::move(items);
        // Must follow the move, so that rows asked for during the reset come from the new list.
        reset();
    }
    const QList<NearbyItem>& items() const { return m_items; }
    // The cast holds because createWidget makes nothing but NearbyTile. A null for a row without a
    // widget stays null, so callers must check.
    NearbyTile* tileFor(int index) const { return static_cast<NearbyTile*>(widgetForRow(index)); }
    // Brings the item into view with the strip's side space beside it.
    void scrollToItem(int index)
    {
        // The tile's left edge in the strip's scrolled content, directly comparable with the
        // scroll bar's value.
        const int x = rowsTop() + layout().top(index);
        QScrollBar* bar = horizontalScrollBar();
        const int w = viewport()->width();
        // Moves by the least that shows the tile and its side space, and not at all when both are
        // in view. Taking a side space of 16, a view 400 wide at value 0 and a tile at 300, the
        // tile needs 300 + 220 + 16 = 536, so the bar goes to 136. The bar clamps the result to
        // its own range.
        if (x - stripSide < bar->value())
            bar->setValue(x - stripSide);
        else if (x + tileWidth + stripSide > bar->value() + w)
            bar->setValue(x + tileWidth + stripSide - w);
    }

private:
    // DSListDelegate: each row is a tile and the gap after it; the tiles draw themselves.
    int count() const override { return int(m_items.size()); }
    // Height here is the extent along the strip, so it is the tile's width plus the gap.
    // uniformRowHeight must give the same value.
    int rowHeight(int, int) const override { return tileWidth + tileGap; }
    std::optional<int> uniformRowHeight(int) const override { return tileWidth + tileGap; }
    void paintRow(QPainter&, int, const QRect&, const DSListRowState&) const override {}
    QString accessibleText(int row) const override
    {
        return m_items.at(row).name + u", "_s + explore::distanceText(m_items.at(row).meters, isRussian);
    }
    DSListFrame frame(int) const override { return DSListFrame::plain; }
    // Rows refuse focus themselves; a focused tile reports through onFocus instead.
    bool isFocusable(int) const override { return false; }
    bool isActivatable(int) const override { return true; }
    void activate(int row) override { m_onTap(m_items.at(row).place); }
    // Identifies the row by its place, so the id stays with the place when new items arrive in
    // another order.
    QString rowId(int row) const override { return QString::number(m_items.at(row).place); }
    void bringIntoView(int row) override { scrollToItem(row); }
    int widgetKind(int) const override { return 0; }
    QWidget* createWidget(int, QWidget* parent) override
    {
        auto* t = new NearbyTile(parent);
        // Takes the index at the moment of focus, since a reused tile may stand for another row
        // than the one it was created for.
        t->onFocus = [this](int index) { scrollToItem(index); };
        return t;
    }
    void bindWidget(int row, QWidget* widget) override
    {
        auto* t = static_cast<NearbyTile*>(widget);
        // The place is captured by value, so the tap does not depend on the row. Rebinding a
        // reused tile replaces the handler along with the item.
        const qsizetype place = m_items.at(row).place;
        t->setOnTap([this, place] { m_onTap(place); });
        t->bind(row, m_items.at(row));
    }
    QRect widgetRect(int, const QRect& rowRect) const override
    {
        // Leaves the gap at the end of the row free, so it is not part of the tile's tap area.
        return QRect(rowRect.topLeft(), QSize(tileWidth, tileHeight));
    }

    std::function<void(qsizetype)> m_onTap;
    QList<NearbyItem> m_items;
};

// The strip's block: the surface under "Near you" and the tiles.
class SurfaceBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::palette().surface);
    }
};

// ---- MapScreen ----

MapScreen* MapScreen::push(AppStore& store, QWidget* context, const QList<Salon>& salons)
{
    // Without a navigator around the context nothing is created and the result is null, so callers
    // must be ready for that.
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto* page = new MapScreen(store, salons);
    // It shows the places it was opened with: only the language and the theme move it.
    ui::refreshOn(context, store, page, Change::settings, &MapScreen::refresh);
    nav->push(page);
    return page;
}

MapScreen::MapScreen(AppStore& store, QList<Salon> salons, QWidget* parent, TileSource* tiles)
    : QWidget(parent), m_store(store), m_salons(std::move(salons))
{
    setObjectName(u"mapScreen"_s);
    m_points.reserve(m_salons.size());
    m_placeIds.reserve(m_salons.size());
    for (const Salon& s : std::as_const(m_salons)) {
        // The id is taken before the point is appended, when the size is still this place's index:
        // the first place becomes p0. m_salons, m_points and m_placeIds stay parallel, and one
        // index addresses the same place in all three.
        m_placeIds.append(placeMarkerId(m_points.size()));
        m_points.append({s.latitude, s.longitude});
    }
    m_index = explore::GroupIndex(m_points);

    m_map = new TileMapView(nullptr, tiles);
    m_map->setObjectName(u"exploreMap"_s);
    m_map->setZoomRange(explore::minZoom, explore::maxZoom);
    m_map->setBackgroundColor(MapColors::background());
    const explore::Camera opening = explore::startCamera(m_points);
    m_map->setCamera(MapCamera{opening.center, opening.zoom, 0});
    // The camera signals are not connected yet, so the grouping zoom has to be set by hand to
    // match the opening camera.
    m_zoom = explore::wholeZoom(opening.zoom);

    QVBoxLayout* col = ui::column(this);
    col->addWidget(buildMapArea(), 1);
    col->addWidget(buildNearby());

    // Regrouped before the view places the markers for the new camera.
    connect(m_map, &TileMapView::cameraMoving, this, &MapScreen::cameraMoving);
    connect(m_map, &TileMapView::cameraChanged, this, [this](bool byUser) {
        // A gesture stops a button glide before it gets there.
        if (byUser)
            m_targetZoom.reset();
    });
    connect(m_map, &TileMapView::glideFinished, this, [this] { m_targetZoom.reset(); });
    connect(m_map, &TileMapView::ready, this, [this] {
        m_ready = true;
        // The returned task is dropped. A QCoro task runs at once and continues without an
        // awaiter, so start has to catch its own exceptions.
        start();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MapScreen::applicationStateChanged);

    // Set before refresh, which is what puts the notice on the card.
    m_notice = explore::openingNotice(m_salons.size());
    regroup();
    refresh();
}

MapScreen::~MapScreen()
{
    // Qt would drop the connection by itself, but the updates asked of the geolocator have to be
    // stopped explicitly.
    stopFollowing();
}

QString MapScreen::placeMarkerId(qsizetype place)
{
    return u"p"_s + QString::number(place);
}

QString MapScreen::groupMarkerId(const explore::Group& group)
{
    // Made from the first place and the group's size: places 4, 7 and 9 give g4x3. The group must
    // not be empty. The prefix keeps it apart from the ids of single places.
    return u"g"_s + QString::number(group.places.first()) + u'x' + QString::number(group.places.size());
}

QWidget* MapScreen::buildMapArea()
{
    m_mapArea = new QWidget;
    // The map joins the area before the card and the controls are created, so they stack above it
    // as later siblings.
    m_map->setParent(m_mapArea);
    // The area has no layout, so its resize events are what triggers placing the map and the
    // overlays.
    m_mapArea->installEventFilter(this);
    m_card = new MapNoticeCard([this] { openNoticeAction(); }, m_mapArea);
    m_card->hide();
    m_close = new MapControl(u"closeMap"_s, u"close"_s, [this] {
        // Pops when this screen is on top, so a late tap cannot close another page that has been
        // opened over it.
        if (Navigator* nav = Navigator::of(this); nav && nav->top() == this)
            nav->maybePop();
    }, m_mapArea);
    m_zoomIn = new MapControl(u"zoomIn"_s, u"add"_s, [this] { zoomBy(+1); }, m_mapArea);
    m_zoomOut = new MapControl(u"zoomOut"_s, u"remove"_s, [this] { zoomBy(-1); }, m_mapArea);
    m_locate = new MapControl(u"myLocation"_s, u"my_location"_s, [this] { findMe(); }, m_mapArea);
    return m_mapArea;
}

QWidget* MapScreen::buildNearby()
{
    m_nearbyBlock = new SurfaceBlock;
    m_nearbyBlock->setObjectName(u"nearby"_s);
    QVBoxLayout* col = ui::column(m_nearbyBlock);
    col->setContentsMargins(0, DS::Space::m, 0, DS::Space::m);
    m_nearbyTitle = new DSText(QString(), T::headline);
    m_nearbyTitle->setAccessibleRole(QAccessible::Heading);
    m_nearbyTitle->setContentsMargins(DS::Space::l, 0, 0, 0);
    col->addWidget(m_nearbyTitle);
    col->addSpacing(DS::Space::s);
    m_strip = new NearbyStrip([this](qsizetype place) { tapNearby(place); }, m_nearbyBlock);
    col->addWidget(m_strip);
    // Hidden until renderNearby has something to show. A hidden widget takes no room in the
    // layout, so the map gets the full height, and showing the block resizes the map area.
    m_nearbyBlock->hide();
    return m_nearbyBlock;
}

bool MapScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_mapArea && e->type() == QEvent::Resize) {
        placeOverlays();
        // A larger view reaches more places.
        renderMarkers();
    }
    return QWidget::eventFilter(watched, e);
}

void MapScreen::placeOverlays()
{
    const QSize area = m_mapArea->size();
    // renderMarkers reads the map's size, so the resize handler calls this method first.
    m_map->setGeometry(QRect(QPoint(), area));
    // The top row: the notice taking the free width, then the close control.
    const int closeLeft = area.width() - edge - controlSize;
    // Moves the widget back by the shadow room, so that the disc itself sits on the edge distance.
    m_close->move(closeLeft - shadowPad, edge - shadowPad);
    // The zero bound covers an area too narrow for both the card and the close control.
    const int cardWidth = std::max(0, closeLeft - DS::Space::m - edge);
    // The text wraps, so the height depends on the width just worked out and cannot be taken from
    // the size hint alone.
    const int cardHeight = m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    m_card->setGeometry(edge, edge, cardWidth, cardHeight);
    // The column at the right, its last control 44 above the bottom.
    MapControl* const column[] = {m_zoomIn, m_zoomOut, m_locate};
    // Start of three discs and two gaps stacked upwards from the bottom margin. In an area 600
    // high with gap g it is 412 - 2g, so the third disc starts at 412 - 2g + 2 * (48 + g) = 508
    // and ends at 556, which is 44 above the bottom.
    int top = area.height() - controlsBottom - 3 * controlSize - 2 * DS::Space::s;
    for (MapControl* c : column) {
        c->move(closeLeft - shadowPad, top - shadowPad);
        c->raise();
        top += controlSize + DS::Space::s;
    }
    // In a low area the column can reach up into the top row, so the notice and the close control
    // are raised over it.
    m_card->raise();
    m_close->raise();
}

void MapScreen::refresh()
{
    const bool ru = isRussian;
    m_close->button()->setTooltip(txt::explore::closeMap(ru));
    m_zoomIn->button()->setTooltip(txt::explore::zoomIn(ru));
    m_zoomOut->button()->setTooltip(txt::explore::zoomOut(ru));
    m_locate->button()->setTooltip(txt::explore::myLocation(ru));
    m_nearbyTitle->setPlain(txt::explore::nearYou(ru));
    renderNotice();
    renderControls();
    // The tiles work out their distance text and colours while painting, so a repaint is enough
    // after a change of language or theme.
    m_strip->viewport()->update();
}

// ---- markers ----

void MapScreen::regroup()
{
    m_groups = m_index.groups(m_zoom);
    // Forced because m_shown holds positions in m_groups. After a regroup the same positions can
    // stand for other groups, and a plain comparison would keep the old markers.
    renderMarkers(true);
}

void MapScreen::renderMarkers(bool force)
{
    // The view's square around its centre, whatever the turn, with the room the view keeps for
    // markers half out of sight; in world pixels at the grouping zoom.
    const MapCamera camera = m_map->camera();
    const QSizeF view = QSizeF(m_map->size());
    // Half the diagonal covers the view at any turn. A 300 by 400 view gives 250 + 96 = 346 screen
    // pixels; with the camera half a zoom above m_zoom that is divided by 2^0.5, about 245 world
    // pixels.
    const double reach = (std::hypot(view.width(), view.height()) / 2 + 2 * markerSize) /
        std::exp2(camera.zoom - m_zoom);
    const QPointF centre = explore::worldPixel(camera.center, m_zoom);
    // The result is used to index m_groups, so both must come from the same zoom. Whoever changes
    // m_zoom has to regroup before this runs.
    const QList<qsizetype> shown = m_index.groupsIn(m_zoom, QRectF(centre - QPointF(reach, reach),
                                                                    QSizeF(2 * reach, 2 * reach)));
    // The camera moves far more often than the set of groups in reach changes, so an equal set
    // leaves the view's markers as they are.
    if (!force && shown == m_shown)
        return;
    m_shown = shown;
    QList<MapMarker> markers;
    markers.reserve(shown.size() + 1);
    for (const qsizetype index : shown) {
        const explore::Group& g = m_groups.at(index);
        MapMarker m;
        m.point = g.center;
        if (g.places.size() == 1) {
            const qsizetype place = g.places.first();
            m.id = m_placeIds.at(place);
            // Runs when the view needs the widget. It captures the index and reads the place then,
            // which relies on m_salons keeping its order.
            m.build = [this, place]() -> QWidget* {
                const Salon& s = m_salons.at(place);
                return new PlaceMarker(s.name, s.category, [this, place] { tapPlace(place); });
            };
        } else {
            m.id = groupMarkerId(g);
            const int count = int(g.places.size());
            m.build = [this, id = m.id, count]() -> QWidget* {
                // The tap carries the id, not an index, because m_groups may have been replaced by
                // the time it comes.
                return new GroupMarker(count, [this, id] { tapGroup(id); });
            };
        }
        markers.append(std::move(m));
    }
    // The device marker goes last. renderYou relies on that to find and replace it.
    if (m_me)
        markers.append(youMarker());
    m_map->setMarkers(markers);
}

// Needs a known position: m_me is read without a check, so callers test it first.
MapMarker MapScreen::youMarker() const
{
    MapMarker you;
    you.id = youMarkerId;
    you.point = *m_me;
    you.build = [this]() -> QWidget* { return new YouMarker(m_heading); };
    return you;
}

// Swaps just the device marker and keeps the place markers as they are, so a position update does
// not have to pick groups again.
void MapScreen::renderYou()
{
    QList<MapMarker> markers = m_map->markers();
    if (!markers.isEmpty() && markers.last().id == youMarkerId)
        markers.removeLast();
    if (m_me)
        markers.append(youMarker());
    m_map->setMarkers(markers);
    // A widget that already exists took its heading when it was built, so the new one is passed on
    // here. There may be no widget yet.
    if (auto* you = static_cast<YouMarker*>(m_map->markerWidget(youMarkerId)))
        you->setHeading(m_heading);
}

void MapScreen::cameraMoving()
{
    // Groups depend on the whole zoom alone. Panning, or zooming within one whole step, changes
    // which groups are in reach but not the groups themselves.
    const int zoom = explore::wholeZoom(m_map->camera().zoom);
    if (zoom == m_zoom) {
        renderMarkers();
        return;
    }
    m_zoom = zoom;
    regroup();
}

void MapScreen::tapGroup(const QString& markerId)
{
    // Looks the group up by id among the current ones. If a regroup has dissolved it, the tap does
    // nothing.
    for (const explore::Group& g : std::as_const(m_groups)) {
        if (g.places.size() > 1 && groupMarkerId(g) == markerId) {
            glideTo(g.center, explore::groupTapZoom(m_map->camera().zoom));
            return;
        }
    }
}

void MapScreen::tapPlace(qsizetype place)
{
    if (place >= 0 && place < m_salons.size())
        openSalon(m_store, this, m_salons.at(place));
}

void MapScreen::tapNearby(qsizetype place)
{
    if (place < 0 || place >= m_salons.size())
        return;
    // The place opens without waiting for the glide. Before the map is ready the glide is skipped
    // and the place still opens.
    glideTo(m_points.at(place), explore::placeZoom);
    openSalon(m_store, this, m_salons.at(place));
}

// ---- the strip, the notice and the controls ----

void MapScreen::renderNearby()
{
    m_nearby = explore::nearbyOf(m_me, m_points);
    QList<NearbyItem> items;
    items.reserve(m_nearby.size());
    for (const explore::Near& n : std::as_const(m_nearby)) {
        // Positions in m_points are valid in m_salons too, since the two lists are parallel.
        const Salon& s = m_salons.at(n.place);
        items.append({n.place, s.name, s.logo.value_or(QString()), n.meters});
    }
    m_strip->setItems(std::move(items));
    m_nearbyBlock->setVisible(!m_nearby.isEmpty());
}

void MapScreen::renderNotice()
{
    if (!m_notice) {
        m_card->hide();
        return;
    }
    Geolocator* geo = Platform::geolocator();
    // The action leads to a settings page, so it is offered only when the platform's geolocator
    // has such pages.
    m_card->present(explore::noticeCard(*m_notice, isRussian), geo && geo->hasSettingsPages());
    // The new text can wrap to another height, so the card is placed again after it has been
    // filled.
    placeOverlays();
}

void MapScreen::renderControls()
{
    m_locate->setIcon(m_locationBlocked ? u"location_disabled"_s : u"my_location"_s);
    // A count and not a flag: when requests overlap, the spinner stays until the last of them has
    // ended.
    m_locate->setBusy(m_locating > 0);
}

void MapScreen::openNoticeAction()
{
    Geolocator* geo = Platform::geolocator();
    if (!geo || !m_notice)
        return;
    // The action is worked out again from the current notice, the same way as when the card was
    // drawn.
    switch (explore::noticeCard(*m_notice, isRussian).action) {
    case explore::NoticeAction::appSettings:
        geo->openAppSettings();
        break;
    case explore::NoticeAction::locationSettings:
        geo->openLocationSettings();
        break;
    case explore::NoticeAction::none:
        break;
    }
}

void MapScreen::showNotice(MapNotice notice)
{
    m_notice = notice;
    renderNotice();
}

// ---- the camera ----

void MapScreen::glideTo(const GeoPoint& point, double zoom)
{
    // A request made before the map is ready is dropped, not kept for later.
    if (!m_ready)
        return;
    // Under reduced motion the view jumps and reports the glide finished at once.
    m_map->glideTo(point, zoom, explore::glideMs);
}

void MapScreen::zoomBy(int step)
{
    if (!m_ready)
        return;
    // During a glide the camera lags behind the zoom already asked for, so the pending target is
    // passed along with the current zoom.
    const double target = explore::zoomTarget(m_targetZoom, m_map->camera().zoom, step);
    // Stored before the glide starts. A jump under reduced motion finishes inside glideTo and
    // clears the target; storing it afterwards would leave a target with no glide behind it.
    m_targetZoom = target;
    glideTo(m_map->camera().center, target);
}

void MapScreen::focus(const GeoPoint& point)
{
    // Takes both centre and zoom from the position and the places, unlike locate, which keeps the
    // current zoom.
    const explore::Camera c = explore::focusOn(point, m_points);
    glideTo(c.center, c.zoom);
}

// ---- location ----

QCoro::Task<> MapScreen::start()
{
    try {
        // The screen may be destroyed during this wait, so the handler below uses none of its
        // members.
        co_await startLocating();
    } catch (...) {
        // Location is a help here, never a reason to fail.
        ui::reportCaught("MapScreen::start");
    }
}

QCoro::Task<> MapScreen::startLocating()
{
    const QPointer<MapScreen> self(this);
    const std::optional<MapNotice> obstacle = co_await locationObstacle();
    if (!self)
        co_return;
    if (obstacle) {
        // On opening, an obstacle changes just the locate icon. The notice is kept for a request
        // the user makes or a retry on resume.
        m_locationBlocked = explore::blocksLocation(obstacle);
        renderControls();
        co_return;
    }
    const std::optional<GeoPoint> position = co_await currentPosition();
    if (!self || !position)
        co_return;
    // A single position comes without speed or heading. arrive must run before the next line,
    // which reads m_me.
    arrive({*position, {}, {}});
    focus(*m_me);
    follow();
}

QCoro::Task<> MapScreen::findMe()
{
    const QPointer<MapScreen> self(this);
    try {
        co_await locate();
    } catch (...) {
        // An exception during the waits skips the decrement in locate, so the count is lowered
        // here; otherwise the spinner would keep turning.
        if (self && m_locating > 0)
            --m_locating;
        if (self)
            renderControls();
    }
}

QCoro::Task<> MapScreen::locate()
{
    const QPointer<MapScreen> self(this);
    // The old notice goes away before the waiting starts, so it does not stand beside the spinner
    // of a new attempt.
    m_notice.reset();
    ++m_locating;
    renderNotice();
    renderControls();
    const std::optional<MapNotice> obstacle = co_await locationObstacle();
    if (!self)
        co_return;
    // Stays empty both when an obstacle stands in the way and when no fix arrives, so the two
    // cases share the notice branch below.
    std::optional<GeoPoint> position;
    if (!obstacle) {
        position = co_await currentPosition();
        if (!self)
            co_return;
    }
    // Matches the increment above for success and failure alike, and comes before renderControls
    // so the spinner reflects it.
    --m_locating;
    m_locationBlocked = explore::blocksLocation(obstacle);
    renderControls();
    if (!position) {
        showNotice(explore::noticeWithoutPosition(obstacle));
        co_return;
    }
    arrive({*position, {}, {}});
    glideTo(*m_me, m_map->camera().zoom);
    follow();
}

void MapScreen::follow()
{
    // A second connection would call arrive twice for one update, so following again while already
    // following does nothing.
    if (m_positions)
        return;
    Geolocator* geo = Platform::geolocator();
    if (!geo)
        return;
    // Remembers which geolocator was started, so that stopFollowing stops that same one.
    m_streaming = geo;
    // Connected before the updates start, so the first one is not missed.
    m_positions = connect(geo, &Geolocator::positionUpdated, this, &MapScreen::arrive);
    geo->startUpdates();
}

void MapScreen::stopFollowing()
{
    if (!m_positions)
        return;
    disconnect(m_positions);
    // The cleared handle is what tells follow that it may connect again.
    m_positions = {};
    if (m_streaming)
        m_streaming->stopUpdates();
    m_streaming = nullptr;
}

void MapScreen::arrive(const DevicePosition& position)
{
    // Position and heading are stored first, because both render calls below read them from the
    // members.
    m_me = position.point;
    // Speed is weighed together with the heading. An empty result makes the marker a plain dot
    // instead of an arrow.
    m_heading = explore::headingOf(position.speed, position.heading);
    renderYou();
    renderNearby();
}

void MapScreen::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    // Inactive, hidden and suspended all count as not active, so moving between them neither stops
    // nor starts anything again.
    if (active == m_appActive)
        return;
    m_appActive = active;
    // Updates stop while the app is away. m_me is kept, and so the marker and the strip stay on
    // the last known position.
    if (!active) {
        stopFollowing();
        return;
    }
    // Coming back may follow a visit to the settings, so a notice that qualifies leads to a fresh
    // attempt. Otherwise following resumes if a position was known, and with neither nothing
    // happens.
    if (explore::retriesOnResume(m_notice, m_me.has_value()))
        findMe();
    else if (m_me)
        follow();
}
