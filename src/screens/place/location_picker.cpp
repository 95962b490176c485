/*
 * A pin is fixed over the centre of a map, and the map's centre is kept as the chosen point while
 * its address is sought in the background. User gestures and handled keys go through followMap,
 * "My location" sets the point itself, and both end in lookUp, which restarts one single-shot
 * timer. When the timer fires, runLookUp asks the store and shows the answer if it still belongs
 * to the point. m_looking means that an address is owed; it outlives hiding, so the map's Show
 * event can start the work again.
 */
#include "screens/place/location_picker.h"

#include "core/app_store.h"
#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/map/tile_map_view.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/place/place_layout.h"
#include "screens/place/place_texts.h"
#include "screens/place/salon_edit_logic.h"
#include "ui/travel/travel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// With the lift of 22 the 48-pixel box reaches from 46 above the map's centre to 2 below it, so
// the two numbers must be changed together.
constexpr int pinSize = 48;
// The pin stands this far above the centre, so that its tip marks it.
constexpr int pinLift = 22;
constexpr int hereHeight = 40;

// The bottom panel: the surface with a hairline along its top.
class PickerPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), DS::palette().surface);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(DS::palette().hairline, 0.6));
        // Half the pen's width down, so the 0.6 stroke covers 0 to 0.6 and is not cut by the
        // widget's edge.
        p.drawLine(QPointF(0, 0.3), QPointF(width(), 0.3));
    }
};

} // namespace

// Lies over the whole map without taking the mouse: the accent pin over the centre with a soft
// shadow at its tip, and the focus ring while the map has the keyboard.
class PickerPin final : public QWidget {
public:
    explicit PickerPin(QWidget* parent) : QWidget(parent)
    {
        // The pin's widget covers the whole map, so without this it would take the drags meant for
        // the map.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setFocusRing(bool shown)
    {
        m_ring = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Painted before the icon, so the pin stands on its shadow; the 14 by 6 box is centred on
        // the exact point chosen.
        DS::paintSoftShadow(p, QRectF(centre.x() - 7, centre.y() - 3, 14, 6), 0.2, 0, 4);
        const QRectF box(centre.x() - pinSize / 2.0, centre.y() - pinLift - pinSize / 2.0, pinSize, pinSize);
        DS::paintIcon(p, box, u"location_on"_s, DS::palette().accent);
        if (m_ring)
            DS::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), DS::Radius::small);
    }

private:
    bool m_ring = false;
};

// Starts no look-up itself: m_looking is true from the start, and the map's first Show event finds
// it owed. The closing refresh() writes to the button, the map and the panel's texts, so it has to
// come after all of them are built.
SalonLocationPicker::SalonLocationPicker(AppStore& store, GeoPoint start, QWidget* parent, TileSource* tiles)
    : QWidget(parent), m_store(store), m_point(start), m_timer(store.clock().createTimer())
{
    setObjectName(u"SalonLocationPicker"_s);
    QVBoxLayout* col = ui::column(this);
    auto* bar = new DSAppBar(this);
    bar->setObjectName(u"pickerBar"_s);
    m_here = new DSButton(QString(), DSButtonStyle{true, false, hereHeight}, [this] { myLocation(); }, bar);
    m_here->setObjectName(u"myLocation"_s);
    m_here->setIcon(u"my_location"_s);
    bar->addAction(m_here);
    col->addWidget(bar);

    m_map = new TileMapView(this, tiles);
    m_map->setObjectName(u"pickerMap"_s);
    m_map->setBackgroundColor(MapColors::background());
    m_map->setCamera(MapCamera{start, zoom, 0});
    m_map->setFocusPolicy(Qt::StrongFocus);
    m_map->installEventFilter(this);
    col->addWidget(m_map, 1);
    // A child of the map but in no layout, so placePin has to size it whenever the map's size
    // changes.
    m_pin = new PickerPin(m_map);
    col->addWidget(buildPanel());

    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { runLookUp(); });
    // Camera changes made by code are ignored here; the code that makes them sets the point
    // itself.
    connect(m_map, &TileMapView::cameraChanged, this, [this](bool byUser) {
        if (byUser)
            followMap();
    });
    refresh();
}

SalonLocationPicker::~SalonLocationPicker() = default;

QWidget* SalonLocationPicker::buildPanel()
{
    auto* panel = new PickerPanel(this);
    panel->setObjectName(u"pickerPanel"_s);
    // Made without a parent, because place_layout::centre gives it to the panel.
    auto* content = new QWidget;
    place_layout::centre(panel, content);
    QVBoxLayout* col = ui::column(content, DS::Space::m);
    col->setContentsMargins(DS::Space::l, DS::Space::l, DS::Space::l, DS::Space::l);
    m_hint = ui::secondaryText(T::caption, content);
    col->addWidget(m_hint);
    QHBoxLayout* line = ui::row(DS::Space::s);
    line->addWidget(new DSIconView(u"place_outlined"_s, DS::Space::xl, [] { return DS::palette().accent; }, content),
                    0, Qt::AlignTop);
    m_line = ui::wrappedText(T::callout, content);
    m_line->setObjectName(u"addressLine"_s);
    line->addWidget(m_line, 1);
    col->addLayout(line);
    m_done = new DSButton(QString(), [this] { done(); }, content);
    m_done->setObjectName(u"pickerDone"_s);
    col->addWidget(m_done);
    return panel;
}

void SalonLocationPicker::refresh()
{
    // The bar is kept in no member, so this name must match the one set in the constructor.
    if (auto* bar = findChild<DSAppBar*>(u"pickerBar"_s))
        bar->setTitle(txt::picker::title());
    m_here->setLabel(txt::picker::myLocation());
    m_map->setAccessibleName(txt::picker::map());
    m_hint->setPlain(txt::picker::hint());
    // Composed again because the "finding" and "not found" texts depend on the language; no new
    // look-up is made.
    m_line->setPlain(addressLine());
    m_done->setLabel(txt::picker::done());
}

// A running look-up wins over the stored address, which may still be that of the previous point.
// Empty parts are left out: a city without a street gives the city alone, with no comma, and two
// empty parts read as not found.
QString SalonLocationPicker::addressLine() const
{
    if (m_looking)
        return txt::picker::finding();
    QStringList parts;
    if (m_address) {
        for (const QString& part : {m_address->city, m_address->street})
            if (!part.isEmpty())
                parts.append(part);
    }
    return parts.isEmpty() ? txt::picker::notFound() : parts.join(u", "_s);
}

void SalonLocationPicker::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placePin();
}

// The map's rect() and not its geometry(), since the pin is placed in the coordinates of its
// parent, the map.
void SalonLocationPicker::placePin() { m_pin->setGeometry(m_map->rect()); }

bool SalonLocationPicker::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_map)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    // The map can change size while the page does not, for example when a longer address wraps and
    // the panel grows.
    case QEvent::Resize:
        placePin();
        break;
    case QEvent::Show:
        // A look-up is owed for the point shown: the first one, or one given up while hidden.
        if (m_looking && !m_timer->isActive() && !m_lookUps.busy())
            lookUp();
        break;
    // No requests are made for a hidden map. m_looking is left alone, so a look-up given up here
    // is still owed at the next Show.
    case QEvent::Hide:
        m_timer->stop();
        m_lookUps.drop();
        break;
    case QEvent::FocusIn:
        // The ring is for keyboard users, so a click on the map does not bring it up.
        m_pin->setFocusRing(static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason);
        break;
    case QEvent::FocusOut:
        m_pin->setFocusRing(false);
        break;
    case QEvent::KeyPress: {
        // The keyboard moves the map as a drag would: the arrows a quarter of the view, + and - a zoom step.
        const auto* key = static_cast<QKeyEvent*>(e);
        // The new centre is read from the map as it stands, before the camera changes. On a map
        // 400 wide, Left takes the point 100 pixels left of the centre.
        const QPointF centre = QRectF(m_map->rect()).center();
        const qreal dx = m_map->width() / 4.0;
        const qreal dy = m_map->height() / 4.0;
        MapCamera camera = m_map->camera();
        switch (key->key()) {
        case Qt::Key_Left:
            camera.center = m_map->pointAt(centre - QPointF(dx, 0));
            break;
        case Qt::Key_Right:
            camera.center = m_map->pointAt(centre + QPointF(dx, 0));
            break;
        case Qt::Key_Up:
            camera.center = m_map->pointAt(centre - QPointF(0, dy));
            break;
        case Qt::Key_Down:
            camera.center = m_map->pointAt(centre + QPointF(0, dy));
            break;
        case Qt::Key_Plus:
        // On many layouts plus shares its key with the equals sign, so zooming in works without
        // Shift.
        case Qt::Key_Equal:
            camera.zoom += 1;
            break;
        case Qt::Key_Minus:
            camera.zoom -= 1;
            break;
        default:
            return QWidget::eventFilter(watched, e);
        }
        m_map->setCamera(camera);
        // This camera change comes from code, so the point has to be taken over by hand. It is
        // read back from the map, not from the local copy.
        followMap();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void SalonLocationPicker::followMap()
{
    m_point = m_map->camera().center;
    lookUp();
}

// Each call puts the request off again, so a long drag asks once, after it ends. A request already
// running is not stopped here; runLookUp rejects its answer if the point differs.
void SalonLocationPicker::lookUp()
{
    m_looking = true;
    m_line->setPlain(addressLine());
    m_timer->stop();
    m_timer->start(std::chrono::milliseconds(lookUpDelayMs));
}

QCoro::Task<> SalonLocationPicker::runLookUp()
{
    const QPointer<SalonLocationPicker> self(this);
    // A copy, because m_point may change while the answer is awaited. The page may also be
    // destroyed meanwhile, so self is tested before any member is touched.
    const GeoPoint asked = m_point;
    const quint64 ticket = m_lookUps.begin();
    const std::optional<GeoAddress> found = co_await m_store.reverseGeocode(asked.latitude, asked.longitude);
    // A newer look-up, or a point that moved since, is already on its way.
    if (!self || !m_lookUps.end(ticket) || m_point != asked)
        co_return;
    // An empty answer replaces the old address too, so the previous point's address is not left
    // standing for this one.
    m_address = found;
    m_looking = false;
    m_line->setPlain(addressLine());
}

QCoro::Task<> SalonLocationPicker::myLocation()
{
    // A second press while the position is awaited does nothing.
    if (m_locating.busy())
        co_return;
    const QPointer<SalonLocationPicker> self(this);
    const quint64 ticket = m_locating.begin();
    const std::optional<GeoPoint> here = co_await currentPosition();
    if (!self || !m_locating.end(ticket))
        co_return;
    // On failure the map, the point and the address stay as they were.
    if (!here) {
        showToast(this, txt::picker::locationFailed(), ToastKind::error);
        co_return;
    }
    m_map->glideTo(*here, zoom);
    // Taken from the answer and not from the camera, which may still be gliding.
    m_point = *here;
    lookUp();
}

// Does not wait for a look-up in progress; the address is empty if none has been found.
void SalonLocationPicker::done()
{
    if (Navigator* nav = Navigator::of(this))
        nav->popPage(this, QVariant::fromValue(place_edit::PickedLocation{m_address, m_point}));
}
