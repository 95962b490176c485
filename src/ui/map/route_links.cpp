/*
 * Turns a point into links for the chosen map or taxi app and opens the first one the launcher
 * takes. A tap on a grid button or a sheet row calls MapApp::open, which builds the links and
 * hands them to openLinks. The links are built at the tap from MapSettings::current(), so settings
 * changed after a widget was made still apply to it.
 */
#include "ui/map/route_links.h"

#include "kit/ds.h"
#include "kit/ds_pressable.h"
#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "ui/map/map_settings.h"
#include "ui/platform/platform.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// QString::number ignores the locale, so the separator is a dot under a Russian locale too; a
// comma would clash with the one between the coordinates.
QString fixed6(double v)
{
    return QString::number(v, 'f', 6);
}

// A link from parts; none when a host is not a host name.
std::optional<QUrl> link(const QString& scheme, const QString& host, const QString& path, const QString& query)
{
    QUrl url;
    url.setScheme(scheme);
    if (!host.isEmpty()) {
        url.setHost(host, QUrl::StrictMode);
        // Strict mode leaves the host empty when it refuses the text. Colons are tested separately
        // because setHost() takes a bare IPv6 address such as ::1; a host with a port, such as
        // "2gis.ru:80", is dropped as well.
        if (url.host().isEmpty() || host.contains(u'/') || host.contains(u'@') || host.contains(u':'))
            return std::nullopt;
    }
    url.setPath(path, QUrl::StrictMode);
    url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Takes the list by value, so the coroutine owns it. Nothing is awaited and a QCoro task starts at
// once, so the loop has finished when the call returns and a caller may drop the task.
QCoro::Task<> openLinks(QList<QUrl> links)
{
    try {
        for (const QUrl& url : links) {
            // An empty launcher slot ends the attempt, since no later link could be opened either.
            UrlLauncher* launcher = Platform::urlLauncher();
            if (!launcher)
                co_return;
            const QString scheme = url.scheme().toLower();
            const bool web = scheme == u"https" || scheme == u"http";
            // Opening an app link without a handler "succeeds" on some desktops and shows nothing.
            if (!web && !launcher->canOpen(scheme))
                continue;
            bool opened = false;
            try {
                // A throw from the launcher counts as "not opened", so the web link still gets its
                // turn after a failing app link.
                opened = launcher->open(url);
            } catch (...) {
                opened = false;
            }
            if (opened)
                co_return;
        }
    } catch (...) {
    }
    co_return;
}

// An outlined button: accent icon and label inside a rounded outline.
class RouteButton : public DSPressable {
public:
    // The label is fixed here in the given language; a change of language needs a new button.
    RouteButton(MapApp app, bool russian, std::function<void()> onTap, QWidget* parent)
        : DSPressable(parent), m_label(app.buttonLabel(russian)), m_icon(app.icon())
    {
        setObjectName(u"route_"_s + app.name());
        setAccessibleName(m_label);
        setOnTap(std::move(onTap));
        setMinimumHeight(height_);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override
    {
        // The 32 is 16 pixels of room on each side: a label 50 pixels wide asks for 18 + 8 + 50 +
        // 32 = 108.
        const QFontMetricsF fm(labelStyle().font);
        return {iconSize + gap + int(std::ceil(fm.horizontalAdvance(m_label))) + 32, height_};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel pen on whole pixels and keeps the outline
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        paintInkLayer(p, shape, DS::palette().accent);
        p.setPen(QPen(DS::alpha(DS::palette().outline, 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        const TextStyle style = labelStyle();
        const QFontMetricsF fm(style.font);
        // Icon, gap and text are centred as one group, and the text is capped so that 8 pixels
        // stay free on each side. At a width of 100 the cap is 100 - 18 - 8 - 16 = 58 and the
        // group starts at (100 - 84) / 2 = 8; a longer label is elided.
        const qreal textWidth = std::min(std::ceil(fm.horizontalAdvance(m_label)), qreal(width() - iconSize - gap - 16));
        const qreal left = (width() - (iconSize + gap + textWidth)) / 2.0;
        DS::paintIcon(p, QRectF(left, (height() - iconSize) / 2.0, iconSize, iconSize), m_icon, DS::palette().accent);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(QRectF(left + iconSize + gap, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(m_label, Qt::ElideRight, textWidth));
        if (showsFocusRing())
            DS::paintFocusRing(p, r, radius);
    }

private:
    static constexpr int height_ = 48;
    static constexpr int iconSize = 18;
    static constexpr int gap = 8;
    static constexpr qreal radius = 12;
    // A function rather than a stored style, so each repaint takes the accent from the current
    // palette.
    static TextStyle labelStyle() { return T::callout().withWeight(600).withColor(DS::palette().accent); }

    QString m_label;
    QString m_icon;
};

// A sheet row: the app's icon in the accent colour and its title.
class RouteRow : public DSPressable {
public:
    RouteRow(MapApp app, bool russian, std::function<void()> onTap, QWidget* parent)
        : DSPressable(parent), m_icon(app.icon())
    {
        setObjectName(u"routeRow_"_s + app.name());
        setOnTap(std::move(onTap));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(16);
        // The colour is passed as a function that reads the palette at each call, not as a fixed
        // value.
        row->addWidget(new DSIconView(m_icon, 24, [] { return DS::palette().accent; }, this));
        m_title = new DSText(app.sheetTitle(russian), T::body, this);
        row->addWidget(m_title, 1);
        // Taken from the title widget, so it has to come after m_title is created.
        setAccessibleName(m_title->plain());
        setMinimumHeight(56);
    }
    QString title() const { return m_title->plain(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints only the ink and the focus ring; the icon and the title are child widgets, which
        // Qt draws on top.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        paintInkLayer(p, shape, DS::palette().ink);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 12);
    }

private:
    QString m_icon;
    DSText* m_title;
};

} // namespace

QList<QUrl> MapApp::urls(double latitude, double longitude) const
{
    return urls(latitude, longitude, MapSettings::current());
}

// Collects optional links first and drops the missing ones at the end, so the result holds at most
// two links, the app's own before the web one. A bad web host therefore still leaves the app link
// usable.
QList<QUrl> MapApp::urls(double latitude, double longitude, const MapSettings& s) const
{
    const QString lat = fixed6(latitude);
    const QString lon = fixed6(longitude);
    QList<std::optional<QUrl>> links;
    switch (m_kind) {
    case twoGis: {
        // Longitude comes first: latitude 42.8746 and longitude 74.59 end the path in
        // "/to/74.590000,42.874600".
        const QString path = u"/routeSearch/rsType/car/to/"_s + lon + u',' + lat;
        links = {link(u"dgis"_s, s.twoGisHost, path, {}), link(u"https"_s, s.twoGisHost, path, {})};
        break;
    }
    case yandexMaps: {
        // Latitude comes first here, as in "rtext=~42.874600,74.590000&rtt=auto"; the part before
        // the tilde, the start of the route, stays empty.
        const QString query = u"rtext=~"_s + lat + u',' + lon + u"&rtt=auto"_s;
        links = {link(u"yandexmaps"_s, s.yandexAppHost, u"/"_s, query),
                 link(u"https"_s, s.yandexWebHost, u"/maps/"_s, query)};
        break;
    }
    case googleMaps:
        // No host, yet the "//" stays: only a parsed link keeps an empty authority.
        links = {QUrl(u"comgooglemaps://?daddr="_s + lat + u',' + lon + u"&directionsmode=driving"_s, QUrl::StrictMode),
                 link(u"https"_s, s.googleWebHost, u"/maps/dir/"_s, u"api=1&destination="_s + lat + u',' + lon)};
        break;
    case yandexTaxi: {
        // The identifier goes into the query as it is, so only a number is taken.
        const bool digits = std::all_of(s.taxiTrackingId.cbegin(), s.taxiTrackingId.cend(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
        // An identifier with any other character is replaced by an empty one, and the links are
        // kept. An empty setting passes the digit test and gives the same query.
        const QString tracking = digits ? s.taxiTrackingId : QString();
        const QString query =
            u"end-lat="_s + lat + u"&end-lon="_s + lon + u"&appmetrica_tracking_id="_s + tracking;
        links = {link(u"yandextaxi"_s, u"route"_s, {}, query),
                 link(u"https"_s, s.taxiRedirectHost, u"/route"_s, query)};
        break;
    }
    }
    QList<QUrl> out;
    for (const auto& l : links)
        if (l)
            out.append(*l);
    return out;
}

QCoro::Task<> MapApp::open(double latitude, double longitude) const
{
    // Not a coroutine itself: it builds the list, then returns the task of openLinks.
    return openLinks(urls(latitude, longitude));
}

QString MapApp::buttonLabel(bool ru) const
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added. The empty return after the switch covers values outside the enum.
    switch (m_kind) {
    case twoGis:
        return u"2ГИС"_s;
    case yandexMaps:
        return ru ? u"Яндекс"_s : u"Yandex"_s;
    case googleMaps:
        return u"Google"_s;
    case yandexTaxi:
        return ru ? u"Такси"_s : u"Taxi"_s;
    }
    return {};
}

QString MapApp::sheetTitle(bool ru) const
{
    switch (m_kind) {
    case twoGis:
        return u"2ГИС"_s;
    case yandexMaps:
        return ru ? u"Яндекс Карты"_s : u"Yandex Maps"_s;
    case googleMaps:
        return ru ? u"Google Карты"_s : u"Google Maps"_s;
    case yandexTaxi:
        return ru ? u"Такси (Яндекс Go)"_s : u"Taxi (Yandex Go)"_s;
    }
    return {};
}

QString MapApp::icon() const
{
    return m_kind == yandexTaxi ? u"local_taxi"_s : u"map"_s;
}

QString MapApp::name() const
{
    // These names become part of the widgets' object names, such as "route_twoGis" and
    // "routeRow_twoGis", so a change here also changes how widgets are found by name.
    switch (m_kind) {
    case twoGis:
        return u"twoGis"_s;
    case yandexMaps:
        return u"yandexMaps"_s;
    case googleMaps:
        return u"googleMaps"_s;
    case yandexTaxi:
        return u"yandexTaxi"_s;
    }
    return {};
}

RouteButtons::RouteButtons(double latitude, double longitude, bool russian, QWidget* parent)
    : QWidget(parent), m_latitude(latitude), m_longitude(longitude)
{
    setObjectName(u"routeButtons"_s);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int i = 0;
    for (const MapApp::Kind kind : MapApp::all) {
        const MapApp app(kind);
        // Capturing this is fine for the lifetime of the button, which is a child of the grid
        // widget and is destroyed with it.
        auto* button = new RouteButton(app, russian, [this, app] { app.open(m_latitude, m_longitude); }, this);
        // Fills row by row: indexes 0 to 3 land in cells (0,0), (0,1), (1,0) and (1,1).
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

BottomSheet* showRouteSheet(QWidget* context, bool russian, double latitude, double longitude)
{
    // A widget without a parent is its own window, so only a null context ends in nullptr.
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto* sheet = new BottomSheet(window);
    sheet->setObjectName(u"routeSheet"_s);
    QVBoxLayout* column = sheet->content();
    auto* title = new DSText(russian ? u"Как добраться"_s : u"Get there"_s, T::headline, sheet);
    title->setObjectName(u"routeSheetTitle"_s);
    title->setAccessibleRole(QAccessible::Heading);
    column->addWidget(title);
    column->addSpacing(8);
    // The rows hold a guarded pointer, which turns null if the sheet is destroyed. App and
    // coordinates are captured by value because this function has returned long before a tap.
    QPointer<BottomSheet> guard(sheet);
    for (const MapApp::Kind kind : MapApp::all) {
        const MapApp app(kind);
        column->addWidget(new RouteRow(app, russian, [guard, app, latitude, longitude] {
            // A second tap while the sheet is already closing stops here, so the route is opened
            // once.
            if (!guard || guard->isFinished())
                return;
            guard->done(0);
            app.open(latitude, longitude);
        }, sheet));
    }
    sheet->open();
    return sheet;
}
