// The screen gallery's sets of the place half of the workspace (editor, clients, reports).

#include "tools/gallery/gallery.h"

#include "kit/layout/ds_page.h"
#include "kit/list/ds_list.h"
#include "kit/map/place_map.h"
#include "kit/map/tile_map_view.h"
#include "kit/map/tile_source.h"
#include "kit/pictures/photo_picking.h"
#include "screens/place/client_detail.h"
#include "screens/place/clients_screen.h"
#include "screens/place/location_picker.h"
#include "screens/place/reports_screen.h"
#include "screens/place/salon_edit_screen.h"
#include "support/fake_server.h"
#include "tools/demo_place_history.h"
#include "ui/map/map_settings.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// The base state, without bookings: historyState adds those. Both places share network n1, but
// only p1 has coordinates, social links and workers, so p1 is the one the editor set opens.
const char* const placeState = R"({
  "services": [
    {"id": "cut", "title": "Женская стрижка", "duration": 60, "price": 1200},
    {"id": "color", "title": "Окрашивание", "duration": 120, "price": 3500},
    {"id": "nails", "title": "Маникюр с покрытием", "duration": 90, "price": 1500},
    {"id": "brows", "title": "Коррекция бровей", "duration": 30, "price": 600}
  ],
  "providers": [
    {"id": "p1", "name": "Салон красоты «Айсулуу»", "category": "Красота", "city": "Бишкек",
     "district": "Первомайский район", "address": "ул. Киевская, 95", "phone": "+996 555 000 100",
     "description": "Стрижки, окрашивание, маникюр и брови в центре Бишкека.", "networkId": "n1",
     "latitude": 42.8765, "longitude": 74.6037, "serviceIds": ["cut", "color", "nails", "brows"],
     "socials": {"instagram": "aisuluu.salon", "telegram": "aisuluu_salon"}},
    {"id": "p2", "name": "«Айсулуу» на Чуй", "city": "Бишкек", "address": "пр. Чуй, 155", "networkId": "n1",
     "serviceIds": ["cut", "nails"]}
  ],
  "workers": [
    {"id": "w1", "name": "Айгерим Токтогулова", "providerId": "p1"},
    {"id": "w2", "name": "Бермет Асанова", "providerId": "p1"},
    {"id": "w3", "name": "Нуриза Сыдыкова", "providerId": "p1"}
  ]
})";

// The salon's state with a quarter of visits, two upcoming ones, and a few at the other branch.
QJsonObject historyState(const QDateTime& now, bool withHistory)
{
    // Starts from a freshly parsed copy of placeState on every call, so bookings added for one
    // frame do not pile up in the next.
    QJsonObject state = testutil::obj(placeState);
    QJsonArray bookings;
    if (withHistory) {
        // The ids, minutes and prices repeat those of placeState, for example "color" with 120 and
        // 3500, and the masters repeat its workers' names. A change in one place has to be made in
        // the other, or the visits stop matching the salon's services and staff.
        const QList<demo::HistoryService> services{{u"cut"_s, 60, 1200}, {u"color"_s, 120, 3500},
                                                   {u"nails"_s, 90, 1500}, {u"brows"_s, 30, 600}};
        const QStringList masters{u"Айгерим Токтогулова"_s, u"Бермет Асанова"_s, u"Нуриза Сыдыкова"_s};
        for (const QJsonObject& b : demo::placeHistory(u"p1"_s, now, services, masters))
            bookings.append(b);
        for (const QJsonObject& b : demo::placeHistory(u"p2"_s, now, services, masters, 30))
            bookings.append(b);
    }
    // Appends one booked haircut at p1 with the first master. The hour is local time and is turned
    // into UTC text: with now on 5 March, days 1 and hour 11 give 6 March, 11:00 local.
    auto upcoming = [&](const char* id, const QString& name, const QString& phone, int days, int hour) {
        bookings.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                    {u"providerId"_s, u"p1"_s},
                                    {u"clientName"_s, name},
                                    {u"clientPhone"_s, phone},
                                    {u"serviceIds"_s, QJsonArray{u"cut"_s}},
                                    {u"startAt"_s, toUtcIso(QDateTime(now.date().addDays(days), QTime(hour, 0)))},
                                    {u"worker"_s, u"Айгерим Токтогулова"_s},
                                    {u"status"_s, u"booked"_s}});
    };
    // Added with or without the history, so a state made without it still holds these two future
    // bookings and no past visits.
    upcoming("next-1", u"Жылдыз Абдыкадырова"_s, u"+996 700 111 222"_s, 1, 11);
    upcoming("next-2", u"Асель Жумабаева"_s, u"0555 214 365"_s, 3, 15);
    state.insert(u"bookings"_s, bookings);
    return state;
}

// A frame signed in as the network's director, its geocoder on the frame's server.
void placeFrame(ScreenFrame& s, bool dark, bool russian, bool withHistory = true)
{
    // The geocoder's address is written into the preferences while the frame loads, which sends
    // address lookups to the frame's own fake server.
    s.load([&s](MemoryPrefs& p, FakeSecureStore&) { p.setText(Keys::geocoderBase, s.f.server.baseUrl()); });
    gallery::prepare(s, dark, russian);
    s.f.state = historyState(s.f.clock.now(), withHistory);
    // The answer is the same for any coordinates, so the address shown does not depend on where
    // the map's centre lands.
    s.f.server.on("GET", "/reverse").always(FakeReply::json(testutil::json(
        R"({"address": {"road": "улица Киевская", "house_number": "95", "city": "город Бишкек",
            "city_district": "Первомайский район"}})")));
    s.f.signIn();
    // Copies the current settings and changes only the tile address, leaving the other map options
    // as they were. The settings are shared and not owned by the frame, so they stay in force
    // after it is gone.
    MapSettings tiles = MapSettings::current();
    tiles.tileTemplate = gallery::tileServer().baseUrl() + u"/tiles/{z}/{x}/{y}.png"_s;
    MapSettings::use(tiles);
}

// A photo: a soft gradient, as a picked picture text.
QString photoOf(QColor from, QColor to, QSize size = QSize(640, 480))
{
    // A new QImage holds undefined pixels, which is harmless here because the gradient fills the
    // whole rectangle.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The PNG goes through the app's own photo conversion, so the text has the form a picked
    // picture would have. If the conversion gives nothing, the result is an empty string.
    return photo::jpegDataText(png, 640).value_or(QString());
}

void placeEditSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    placeFrame(s, dark, russian);
    // Qt's JSON values are copied when read, so editing the place changes nothing by itself. The
    // changed place is put back into the array, the array into the state and the state into the
    // fixture. placeFrame has already signed in, so a sync is then needed to bring the pictures to
    // the store.
    QJsonObject state = s.f.state;
    QJsonArray places = state.value("providers"_L1).toArray();
    QJsonObject own = places.at(0).toObject();
    own.insert(u"logo"_s, photoOf(QColor(0xE8, 0x6A, 0x92), QColor(0xF6, 0xC4, 0x6B), QSize(256, 256)));
    own.insert(u"photos"_s, QJsonArray{photoOf(QColor(0xB9, 0x8B, 0xD9), QColor(0x6A, 0x8C, 0xE8)),
                                      photoOf(QColor(0xF2, 0xA6, 0x8B), QColor(0xE8, 0x6A, 0x92)),
                                      photoOf(QColor(0x7F, 0xC8, 0xA9), QColor(0x4A, 0x90, 0xB8))});
    places.replace(0, own);
    state.insert(u"providers"_s, places);
    s.f.state = state;
    s.f.sync();
    auto* editor = s.show(new SalonEditScreen(*s.f.store, u"p1"_s), QSize(width, 820));
    gallery::save(s, u"place_edit"_s, dark, russian, width);
    // Down to the map and the address.
    auto* page = editor->findChild<DSPage*>();
    // The map's top is measured in the coordinates of the scrolled content, not of the window, so
    // it works as a scroll value directly. The subtracted gap leaves some room above the map, and
    // the scroll bar limits the value to its range.
    page->verticalScrollBar()->setValue(editor->map()->mapTo(page->widget(), QPoint(0, 0)).y() - 4 * DS::Space::xl);
    // Tiles arrive one by one from the server, so saving at once could leave blank squares in the
    // map.
    gallery::waitForTiles(*TileSource::shared(), *editor->map());
    gallery::save(s, u"place_edit_map"_s, dark, russian, width);
}

void locationPickerSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    placeFrame(s, dark, russian);
    auto* picker = s.show(new SalonLocationPicker(*s.f.store, GeoPoint{42.8765, 74.6037}), QSize(width, 820));
    // The lookup waits on the frame's fake clock, which moves only when told to. Advancing it by
    // the delay starts the request, and the answer then needs the real event loop, hence the wait
    // of up to three seconds that follows.
    s.f.clock.advance(SalonLocationPicker::lookUpDelayMs);
    (void)QTest::qWaitFor([picker] { return !picker->isLooking(); }, 3000);
    gallery::waitForTiles(*TileSource::shared(), *picker->map());
    gallery::save(s, u"location_picker"_s, dark, russian, width);
}

void clientsSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    placeFrame(s, dark, russian);
    auto* screen = s.show(new SalonClientsScreen(*s.f.store), QSize(width, 820));
    gallery::save(s, u"clients"_s, dark, russian, width);
    // The most frequent client's page.
    qsizetype best = 0;
    // The comparison is strict, so the first of equal clients wins: visits of 2, 5, 5 give index
    // 1. The list must not be empty, since at(best) is read afterwards; the bookings placeFrame
    // adds see to that.
    for (qsizetype i = 0; i < screen->clients().size(); ++i)
        if (screen->clients().at(i).visits > screen->clients().at(best).visits)
            best = i;
    // The detail slides in over the list, so the set waits up to two seconds for the navigation to
    // stand still before saving.
    pushClientDetail(screen, *s.f.store, screen->clients().at(best),
                     clients::historyOf(screen->clients().at(best), screen->grouped()));
    (void)QTest::qWaitFor([&s] { return !s.nav->isAnimating(); }, 2000);
    gallery::save(s, u"client_detail"_s, dark, russian, width);
}

void reportsSet(bool dark, bool russian, int width)
{
    for (const bool empty : {false, true}) {
        ScreenFrame s;
        // The empty variant drops only the past visits. The two upcoming bookings from
        // historyState remain, so the report has bookings but no history.
        placeFrame(s, dark, russian, !empty);
        s.show(new ReportsScreen(*s.f.store), QSize(width, 820));
        gallery::save(s, empty ? u"reports_empty"_s : u"reports"_s, dark, russian, width);
    }
}

} // namespace

QList<gallery::Set> placeGallery()
{
    // "place_edit", "clients" and "reports" save two pictures each, "location_picker" one.
    return {
        {"place_edit", placeEditSet},
        {"location_picker", locationPickerSet},
        {"clients", clientsSet},
        {"reports", reportsSet},
    };
}
