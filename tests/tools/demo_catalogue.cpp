/*
 * Builds a fixed set of demo services, places, staff and reviews as JSON objects, with pictures
 * drawn in code instead of loaded from disk. The lists are filled in that order, and later rows
 * point at earlier ones by plain text: places name services by id, staff name their place by id
 * and their services by title, reviews name a place and perhaps a worker. Nothing here checks
 * these references. Only the closing date and the review dates depend on the time passed in.
 * Pictures go through a process-wide cache behind a mutex, the one state that outlives a call.
 */
#include "tools/demo_catalogue.h"

#include "core/values.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Gives Monday to Saturday the same opening times, with null for the break. The times are copied
// as text without parsing, so a malformed one would go straight into the JSON.
QJsonObject hours(const char* open, const char* close, bool sunday)
{
    const QJsonObject day{{u"open"_s, QString::fromLatin1(open)},
                          {u"close"_s, QString::fromLatin1(close)},
                          {u"breakStart"_s, QJsonValue()},
                          {u"breakEnd"_s, QJsonValue()}};
    QJsonObject week;
    for (const char* key : {"mon", "tue", "wed", "thu", "fri", "sat"})
        week.insert(QLatin1StringView(key), day);
    // A closed Sunday is stored as null, so the week has seven keys either way. An undefined value
    // would not do: inserting one into a QJsonObject removes the key.
    week.insert(u"sun"_s, sunday ? QJsonValue(day) : QJsonValue());
    return week;
}

// One row of the place table in make. Rows are filled by position, so the order of the fields
// matters, and the defaulted ones stand last so that a row can stop early. The char pointers are
// read as Latin-1, so Cyrillic text belongs in the QString fields.
struct Place {
    const char* id;
    QString name;
    const char* industry;
    QString category;
    QString city;
    QString district;
    QString address;
    QString description;
    const char* phone;
    double latitude;
    double longitude;
    QStringList serviceIds;
    // Base colour as 0xRRGGBB: the start of each photo's gradient and the end of the logo's.
    quint32 tone;
    // Number of cover photos. It decides two more things in make: a place without photos gets no
    // logo, and an odd number opens the place on Sundays.
    int photos = 0;
    // The same text in several rows makes them branches of one network; null leaves networkId out
    // of the JSON.
    const char* network = nullptr;
    bool solo = false;
};

} // namespace

QString DemoCatalogue::picture(quint32 first, quint32 second, int width, int height)
{
    // Each server start draws the same pictures again: drawn once per process.
    static QMutex lock;
    // The key holds both colours and both sizes, so another size of the same picture is a separate
    // entry. Entries are never dropped, so the map grows with each new combination.
    static std::map<std::tuple<quint32, quint32, int, int>, QString> drawn;
    const std::tuple key{first, second, width, height};
    // Held until the return, through drawing and encoding too: when two threads ask for the same
    // new picture, the second waits and then finds it in the map. Threads wanting different
    // pictures also wait for each other.
    QMutexLocker locked(&lock);
    if (const auto it = drawn.find(key); it != drawn.end())
        return it->second;
    QImage image(width, height, QImage::Format_RGB32);
    const QColor a = QColor::fromRgb(first);
    const QColor b = QColor::fromRgb(second);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 keeps one 32-bit QRgb per pixel, which is what makes this cast valid;
        // changing the format means changing the row access too.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Averages the horizontal and vertical progress, so the colour runs diagonally from
            // the top left: at 960 by 600 the pixel 480, 300 has t = 0.5. Channels are then cut to
            // whole numbers: red going from 241 to 134 is 187.5 there, stored as 187.
            const double t = std::clamp((double(x) / width + double(y) / height) / 2, 0.0, 1.0);
            line[x] = qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                           int(a.blue() + (b.blue() - a.blue()) * t));
        }
    }
    // The disc a third of the way to white, with smooth edges.
    {
        // The enclosing braces destroy the painter, which ends its work on the image, before the
        // image is encoded below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 85));
        // Centre and radius scale with the size: 960 by 600 gives a radius of 168 around 672, 210.
        // Both radii come from the height, which keeps the disc round at any aspect ratio.
        const double radius = height * 0.28;
        p.drawEllipse(QPointF(width * 0.7, height * 0.35), radius, radius);
    }
    QByteArray bytes;
    // The buffer writes through a pointer to bytes, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return drawn.emplace(key, u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64())).first->second;
}

// The lambdas append to c by reference, so each list keeps the order of the calls. Nothing here is
// random: the same time gives the same content again.
DemoCatalogue DemoCatalogue::make(const QDateTime& now)
{
    DemoCatalogue c;

    // Covers services with a fixed duration in minutes and a fixed price. It writes no hourly
    // fields, so the rental after these calls is appended by hand.
    auto service = [&](const char* id, const QString& title, const char* industry, int duration, int price) {
        c.services.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                      {u"title"_s, title},
                                      {u"duration"_s, duration},
                                      {u"price"_s, price},
                                      {u"industry"_s, QString::fromLatin1(industry)}});
    };
    // Places refer to these ids and staff to these titles, so a change to either has to be
    // repeated in the rows below.
    service("d-clean", u"Профессиональная чистка"_s, "dental", 60, 2500);
    service("d-caries", u"Лечение кариеса"_s, "dental", 60, 3500);
    service("d-white", u"Отбеливание"_s, "dental", 90, 9000);
    service("d-consult", u"Консультация стоматолога"_s, "dental", 30, 0);
    service("b-massage", u"Массаж спины"_s, "beauty", 60, 2000);
    service("b-face", u"Уход за лицом"_s, "beauty", 60, 2200);
    service("b-cut", u"Стрижка и укладка"_s, "beauty", 60, 1400);
    service("b-color", u"Окрашивание волос"_s, "beauty", 150, 4500);
    service("b-nails", u"Маникюр"_s, "beauty", 60, 1000);
    service("b-lashes", u"Наращивание ресниц"_s, "beauty", 120, 2500);
    service("b-brows", u"Ламинирование бровей"_s, "beauty", 60, 1500);
    // An hourly rental: the price is per hour, from one hour in half-hour steps up to four.
    c.services.append(QJsonObject{{u"id"_s, u"b-sauna"_s},
                                  {u"title"_s, u"Аренда сауны"_s},
                                  {u"duration"_s, 60},
                                  {u"price"_s, 1500},
                                  {u"industry"_s, u"beauty"_s},
                                  {u"hourly"_s, true},
                                  {u"minMinutes"_s, 60},
                                  {u"stepMinutes"_s, 30},
                                  {u"maxMinutes"_s, 240}});

    // The order matters: providers is filled in the same order, and the closing date is set
    // afterwards by index 3, the fourth row. A row inserted before it would close the wrong place.
    const QList<Place> places{
        {"demo-denta-center", u"Стоматология «Дента»"_s, "dental", u"Стоматология"_s, u"Бишкек"_s,
         u"Октябрьский район"_s, u"пр. Манаса, 40"_s,
         u"Лечение, чистка и отбеливание зубов. Принимаем взрослых и детей."_s, "+996 312 900 100", 42.8655, 74.5905,
         {u"d-clean"_s, u"d-caries"_s, u"d-white"_s, u"d-consult"_s}, 0x1C7ED6, 2, "net-denta"},
        {"demo-denta-south", u"«Дента» на Юге"_s, "dental", u"Стоматология"_s, u"Бишкек"_s, u"Свердловский район"_s,
         u"ул. Ахунбаева, 120"_s, u"Филиал сети «Дента» рядом с Южными микрорайонами."_s, "+996 312 900 200", 42.8421,
         74.6103, {u"d-clean"_s, u"d-caries"_s, u"d-consult"_s}, 0x1098AD, 1, "net-denta"},
        {"demo-denta-osh", u"«Дента» Ош"_s, "dental", u"Стоматология"_s, u"Ош"_s, {}, u"ул. Ленина, 205"_s, {},
         "+996 3222 900 300", 40.5283, 72.7985, {u"d-clean"_s, u"d-caries"_s}, 0x3B5BDB, 0, "net-denta"},
        {"demo-denta-old", u"«Дента» на Жибек Жолу"_s, "dental", u"Стоматология"_s, u"Бишкек"_s,
         u"Первомайский район"_s, u"пр. Жибек Жолу, 77"_s, u"Филиал переехал в центр сети."_s, "+996 312 900 400",
         42.8853, 74.5967, {u"d-clean"_s, u"d-consult"_s}, 0x495057, 0, "net-denta"},
        {"demo-spa-karakol", u"Спа «Иссык-Куль»"_s, "beauty", u"Спа"_s, u"Каракол"_s, {}, u"ул. Торекулова, 12"_s,
         u"Массаж, уход за лицом и сауна с видом на горы."_s, "+996 3922 500 100", 42.4907, 78.3936,
         {u"b-massage"_s, u"b-face"_s, u"b-sauna"_s}, 0x2B8A3E, 3},
        {"demo-smile-karakol", u"Зубной кабинет «Улыбка»"_s, "dental", u"Стоматология"_s, u"Каракол"_s, {},
         u"ул. Абдрахманова, 140"_s, {}, "", 42.4862, 78.3958, {u"d-clean"_s, u"d-consult"_s}, 0x0B7285, 0},
        {"demo-brows-osh", u"Брови у Жылдыз"_s, "beauty", u"Красота"_s, u"Ош"_s, u"Центр"_s, u"ул. Курманжан Датки, 9"_s,
         u"Частный мастер: брови и ресницы."_s, "+996 770 500 300", 40.5140, 72.8161, {u"b-lashes"_s, u"b-brows"_s},
         0xC2255C, 1, nullptr, true},
        {"demo-lokon", u"Салон «Локон»"_s, "beauty", u"Красота"_s, u"Бишкек"_s, u"Свердловский район"_s,
         u"ул. Токтогула, 89"_s, u"Стрижки, окрашивание и маникюр."_s, "+996 555 500 400", 42.8735, 74.6142,
         {u"b-cut"_s, u"b-color"_s, u"b-nails"_s}, 0xE8590C, 3},
        {"demo-new-studio", u"Студия «Новая»"_s, "beauty", u"Красота"_s, u"Джалал-Абад"_s, {}, u"ул. Ленина, 15"_s,
         u"Скоро откроемся."_s, "+996 3722 500 500", 40.9333, 73.0000, {}, 0x862E9C, 0},
    };

    for (const Place& p : places) {
        QJsonArray photos;
        // The first colour stays the tone and the second is the tone times 3, 4, 5 and so on, so
        // the photos of a place differ. The mask keeps 24 bits: 0xE8590C times 3 is 0x2B90B24, cut
        // to 0xB90B24.
        for (int i = 0; i < p.photos; ++i)
            photos.append(picture(p.tone, (p.tone * (i + 3)) & 0xFFFFFF));
        // The rating is written as 0 for each place; the stars of the reviews stay in the ratings
        // list and are not summed here.
        QJsonObject o{
            {u"id"_s, QString::fromLatin1(p.id)},
            {u"name"_s, p.name},
            {u"industry"_s, QString::fromLatin1(p.industry)},
            {u"category"_s, p.category},
            {u"city"_s, p.city},
            {u"district"_s, p.district},
            {u"address"_s, p.address},
            {u"description"_s, p.description},
            {u"phone"_s, QString::fromLatin1(p.phone)},
            {u"rating"_s, 0},
            {u"latitude"_s, p.latitude},
            {u"longitude"_s, p.longitude},
            {u"schedule"_s, hours("09:00", "19:00", p.photos % 2 == 1)},
            {u"serviceIds"_s, QJsonArray::fromStringList(p.serviceIds)},
            {u"photos"_s, photos},
            {u"visibility"_s, u"public"_s},
            {u"listed"_s, true},
        };
        if (p.photos > 0)
            o.insert(u"logo"_s, picture(0xFFFFFF, p.tone, 96, 96));
        // Optional keys are left out rather than stored as null or false.
        if (p.network)
            o.insert(u"networkId"_s, QString::fromLatin1(p.network));
        if (p.solo)
            o.insert(u"solo"_s, true);
        c.providers.append(o);
    }
    // The old branch closed a month ago.
    c.providers[3].insert(u"closedAt"_s, toUtcIso(now.addDays(-30)));

    // The services argument takes titles, not the ids that places use, and place must be the id of
    // a row above.
    auto worker = [&](const char* id, const QString& name, const char* phone, const QStringList& services,
                      const char* place, int experience, int works) {
        QJsonArray photos;
        // Each work photo ends in a lighter grey: 0x868E96, then 0x969EA6, then 0xA6AEB6. From the
        // eighth photo on, blue would pass 255 and carry into green.
        for (int i = 0; i < works; ++i)
            photos.append(picture(0xF1F3F5, 0x868E96 + quint32(i) * 0x101010, 160, 160));
        c.workers.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                     {u"name"_s, name},
                                     {u"phone"_s, QString::fromLatin1(phone)},
                                     {u"services"_s, QJsonArray::fromStringList(services)},
                                     {u"providerId"_s, QString::fromLatin1(place)},
                                     {u"salonRole"_s, u"master"_s},
                                     {u"experience"_s, experience},
                                     {u"payPercent"_s, 40},
                                     {u"payFixed"_s, 0},
                                     {u"photos"_s, photos}});
    };
    // Some staff take only the first two titles through mid(0, 2), so the order of this list
    // matters.
    const QStringList dentist{u"Профессиональная чистка"_s, u"Лечение кариеса"_s, u"Отбеливание"_s,
                              u"Консультация стоматолога"_s};
    worker("w-azamat", u"Азамат Осмонов"_s, "+996 555 600 001", dentist, "demo-denta-center", 11, 2);
    worker("w-gulnara", u"Гульнара Бекова"_s, "+996 555 600 002", dentist.mid(0, 2), "demo-denta-center", 6, 0);
    worker("w-timur", u"Тимур Алиев"_s, "+996 555 600 003", dentist, "demo-denta-south", 4, 0);
    worker("w-nurlan", u"Нурлан Сапаров"_s, "+996 555 600 004", dentist.mid(0, 2), "demo-denta-osh", 9, 0);
    worker("w-asel", u"Асель Маматова"_s, "+996 555 600 005", {u"Массаж спины"_s, u"Аренда сауны"_s},
           "demo-spa-karakol", 7, 1);
    worker("w-kanykei", u"Каныкей Турдубаева"_s, "+996 555 600 006", {u"Уход за лицом"_s, u"Аренда сауны"_s},
           "demo-spa-karakol", 3, 0);
    worker("w-bakyt", u"Бакыт Эсенов"_s, "+996 555 600 007", {u"Профессиональная чистка"_s, u"Консультация стоматолога"_s},
           "demo-smile-karakol", 15, 0);
    worker("w-jyldyz", u"Жылдыз Асанова"_s, "+996 770 500 300", {u"Наращивание ресниц"_s, u"Ламинирование бровей"_s},
           "demo-brows-osh", 5, 3);
    worker("w-aida", u"Аида Каримова"_s, "+996 555 600 009", {u"Стрижка и укладка"_s, u"Окрашивание волос"_s},
           "demo-lokon", 8, 2);
    worker("w-mira", u"Мира Ли"_s, "+996 555 600 010", {u"Маникюр"_s}, "demo-lokon", 2, 0);

    // A null workerId makes the review one of the place as a whole and is stored as JSON null. The
    // appointment is null in each review, so none is tied to a booking.
    auto review = [&](const char* id, const char* place, const char* workerId, const QString& name, int stars,
                      const QString& comment, int daysAgo, bool photo = false) {
        QJsonArray photos;
        // Reviews with a photo share one picture, drawn for the first and taken from the cache
        // afterwards.
        if (photo)
            photos.append(picture(0xFFE3E3, 0xC2255C, 160, 160));
        c.ratings.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                     {u"providerId"_s, QString::fromLatin1(place)},
                                     {u"appointmentId"_s, QJsonValue()},
                                     {u"workerId"_s, workerId ? QJsonValue(QString::fromLatin1(workerId)) : QJsonValue()},
                                     {u"photos"_s, photos},
                                     {u"clientName"_s, name},
                                     {u"stars"_s, stars},
                                     {u"comment"_s, comment},
                                     {u"createdAt"_s, toUtcIso(now.addDays(-daysAgo))}});
    };
    review("cr-1", "demo-denta-center", "w-azamat", u"Эрмек"_s, 5, u"Вылечили без боли, всё объяснили."_s, 3);
    review("cr-2", "demo-denta-center", nullptr, u"Анара"_s, 4, u"Чисто и быстро, но пришлось подождать."_s, 15);
    review("cr-3", "demo-denta-center", "w-gulnara", u"Руслан"_s, 5, u"Лучшая чистка зубов в городе."_s, 40);
    review("cr-4", "demo-denta-south", "w-timur", u"Айбек"_s, 3, u"Нормально, но парковки нет."_s, 9);
    review("cr-5", "demo-spa-karakol", "w-asel", u"Мадина"_s, 5, u"Массаж супер, сауна горячая!"_s, 2, true);
    review("cr-6", "demo-spa-karakol", nullptr, u"Chris"_s, 5, u"Great place after a day in the mountains."_s, 21);
    review("cr-7", "demo-brows-osh", "w-jyldyz", u"Бегимай"_s, 5, u"Брови как на картинке."_s, 6, true);
    review("cr-8", "demo-lokon", "w-aida", u"Динара"_s, 4, u"Хорошее окрашивание."_s, 12);
    review("cr-9", "demo-lokon", "w-mira", u"Элиза"_s, 5, u"Маникюр держится вторую неделю."_s, 1);
    return c;
}
