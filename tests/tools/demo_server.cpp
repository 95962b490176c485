/*
 * Runs a complete booking service in memory for the demo. Each request enters through the fallback
 * handler, passes once(), which replays repeated creations, and then route(), which works out the
 * caller from the bearer token and picks a handler or a feature route. The handlers read and
 * change shared lists of JSON records (places, services, staff, bookings, chats), which refer to
 * each other by id, by phone digits or, for masters, by name. Free times, new bookings and moves
 * go through plan(), so what a client is shown and what he can book follow the same rules. seed()
 * has to fill the lists before the first request, and its own steps depend on their order.
 */
#include "tools/demo_server.h"

#include "tools/demo_catalogue.h"
#include "tools/demo_server_parts.h"
#include "tools/demo_tiles.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

using namespace Qt::StringLiterals;

using namespace demo;

namespace {

// Forwards every connection on a fixed port to the fake server's own (random) port.
void relay(QTcpServer* listener, quint16 target)
{
    // Both sockets of a pair live on the event loop, so the handlers connected here are in place
    // before any data or disconnect can be delivered. The listener is also the context object, so
    // the connection goes away with it.
    QObject::connect(listener, &QTcpServer::newConnection, listener, [listener, target] {
        while (QTcpSocket* in = listener->nextPendingConnection()) {
            // The outgoing socket is a child of the incoming one, so the deleteLater below frees
            // the pair together and nothing else has to own them.
            auto* out = new QTcpSocket(in);
            QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
            QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            // Each side closing closes the other, otherwise a client that hangs up would leave the
            // inner connection open, and a reply ended by closing would never end for the client.
            // disconnectFromHost() first sends what is still waiting to be written.
            QObject::connect(in, &QTcpSocket::disconnected, out, [out] { out->disconnectFromHost(); });
            QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
            QObject::connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
            // Connecting comes last, after the handlers are attached. The target is the loopback
            // address, where the inner server is reached.
            out->connectToHost(QHostAddress(QHostAddress::LocalHost), target);
        }
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

DemoServer::DemoServer(Now now)
    : m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })),
      m_codeSink([](const QString& who, const QString& code) {
          // The default sink prints to stderr and flushes at once, so that a code can be read
          // while the person waits at the sign-in form, even when the output is piped.
          std::fprintf(stderr, "code for %s : %s\n", who.toUtf8().constData(), code.toUtf8().constData());
          std::fflush(stderr);
      })
{
    // The data has to exist before the fallback can be asked for anything; seed() reads m_now,
    // which the initialiser list has already set to the given clock or the system one.
    seed();
    // Handlers throw BadInput from deep inside the body readers instead of checking each field's
    // type by hand; this is the one place where such exceptions become replies. Without it an
    // exception would leave the server's request callback.
    m_server.setFallback([this](const RecordedRequest& request) {
        FakeReply reply;
        try {
            reply = once(request);
        } catch (const BadInput& e) {
            // The thrown code goes to the client unchanged, so a text field holding a number
            // gives, for example, 400 "invalid_name".
            reply = fail(400, e.code);
        } catch (const std::exception&) {
            // Anything else from the standard library's exceptions is answered as a server error,
            // and the server goes on with the next request.
            reply = fail(500, "server_error");
        }
        // The demo keeps no log of requests: it runs for hours.
        m_server.clearRequests();
        // The reply is a value of its own, so clearing the recorded requests just before does not
        // touch it. The request reference, however, must not be used after that call.
        return reply;
    });
}

// Defined here, where QTcpServer is a complete type, since destroying the owned relay listener
// requires it.
DemoServer::~DemoServer() = default;

// Starts the inner server on a port of its own choice and, if a fixed port was asked for, puts a
// relay in front of it. Port 0 means that any port will do. Returns false when either of the two
// cannot listen.
bool DemoServer::start(quint16 port)
{
    // The limits are set before listening, so that they hold from the first connection on.
    m_server.setRequestLimit(maxRequestBytes);
    m_server.setTimeouts(headerTimeoutMs, idleTimeoutMs);
    if (!m_server.start())
        return false;
    m_port = m_server.port();
    // No relay is needed when the inner server happens to have got the wanted port, and trying to
    // listen on it a second time would fail.
    if (port != 0 && port != m_port) {
        m_relay = std::make_unique<QTcpServer>();
        if (!m_relay->listen(QHostAddress(QHostAddress::LocalHost), port))
            return false;
        relay(m_relay.get(), m_server.port());
        // From here on baseUrl() gives the fixed port, the one clients are meant to use; the relay
        // keeps the inner one.
        m_port = port;
    }
    return true;
}

// Remembers where sessions are kept and takes over those saved by an earlier run. The path is
// stored even if the file is absent or unreadable, so the next sign-in creates it. Broken JSON
// reads as an empty object and restores nothing.
void DemoServer::setSessionFile(const QString& path)
{
    m_sessionFile = path;
    QFile file(path);
    constexpr qint64 maxFileBytes = 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return;
    const QJsonObject tokens = QJsonDocument::fromJson(file.readAll()).object().value("tokens"_L1).toObject();
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        const QString digits = it.value().toString();
        // A restored token must have the 64 characters that session() produces and belong to an
        // account that exists now. Accounts registered while the server ran are not saved, so
        // after a restart their tokens are dropped here and those people sign in again, while the
        // seeded accounts stay signed in.
        if (it.key().size() == 64 && accountByDigits(digits))
            m_tokens.insert(it.key(), digits);
    }
}

// Writes the whole token table after each change to it; does nothing when no file was set. Failing
// to write is not reported, since the sessions in memory go on working without the file.
void DemoServer::saveSessions() const
{
    if (m_sessionFile.isEmpty())
        return;
    QJsonObject tokens;
    for (auto it = m_tokens.cbegin(); it != m_tokens.cend(); ++it)
        tokens.insert(it.key(), it.value());
    // QSaveFile writes to a temporary file and replaces the old one at commit(), so an interrupted
    // write leaves the previous sessions intact instead of half a file.
    QSaveFile file(m_sessionFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Whoever can read a token can act as its account, so the file is limited to its owner before
    // the tokens are written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{u"tokens"_s, tokens}}).toJson(QJsonDocument::Compact));
    file.commit();
}

// Uses m_port, which start() sets to the relay's port when there is one, so the address is
// meaningful after start() has succeeded.
QString DemoServer::baseUrl() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_port);
}

// The owner's and the client's details come from the constants that seed() puts into their
// accounts. The promo line has to agree with quote(), which knows this one code and takes a tenth
// off.
QStringList DemoServer::welcomeLines()
{
    const QString owner = QString::fromLatin1(ownerPhone);
    const QString client = QString::fromLatin1(clientPhone);
    return {
        u"Ulvo demo server: a beauty salon in Bishkek with its staff, services, hours, bookings and a chat."_s,
        u"Sign in with any e-mail address; its one-time code is printed here, never sent to the app."_s,
        QString::fromLatin1(ownerEmail) + u" (phone "_s + owner + u") signs in as the owner of the salon."_s,
        QString::fromLatin1(clientEmail) + u" (phone "_s + client + u") signs in as a client with bookings and a chat."_s,
        QString::fromLatin1(masterEmail) + u" (phone "_s + QString::fromLatin1(masterPhone) +
            u") signs in as a master of the salon who sees only her own bookings."_s,
        QString::fromLatin1(adminEmail) + u" (phone "_s + QString::fromLatin1(adminPhone) +
            u") signs in as the salon's administrator, without the payroll."_s,
        u"Any other address asks for a name and a phone: "_s + owner + u" signs in as the owner of the salon, "_s +
            client + u" as the demo client, any other number makes a new client."_s,
        u"A staff member the owner adds gets an invitation: sign in with another address and that member's phone "
        u"to accept it in the profile."_s,
        u"Promo code DEMO10 gives 10% off. Everything lives in memory until this server stops."_s,
        u"The catalogue also lists places in Osh, Karakol and Jalal-Abad, a dental network with a branch closed "
        u"(ulvo://salon/demo-denta-old), a solo master and an hourly sauna."_s,
    };
}

// ---------------------------------------------------------------------------------------------
// Seed

void DemoServer::seed()
{
    // The clock is read once, so that every seeded time is measured from the same instant. A
    // second reading could fall after midnight and put "today" and "yesterday" on days that do not
    // fit together.
    const QDateTime now = m_now();
    const QDate today = now.date();

    // Services must be added before any booking: the booking helper below asks minutesOf() for the
    // length and looks the price up by id. Durations are minutes, and the titles double as the
    // keys by which staff cards say what a master does.
    auto service = [&](const char* id, const QString& title, int duration, int price) {
        m_services.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                      {u"title"_s, title},
                                      {u"duration"_s, duration},
                                      {u"price"_s, price},
                                      {u"industry"_s, u"beauty"_s}});
    };
    service("s-haircut", u"Женская стрижка"_s, 60, 1200);
    service("s-mens", u"Мужская стрижка"_s, 45, 900);
    service("s-color", u"Окрашивание"_s, 120, 3500);
    service("s-manicure", u"Маникюр с покрытием"_s, 90, 1500);
    service("s-pedicure", u"Педикюр"_s, 90, 1800);
    service("s-brows", u"Оформление бровей"_s, 30, 600);
    service("s-beard", u"Стрижка бороды"_s, 30, 700);

    // A day's hours are four local clock times. With this break fitsHours() refuses a visit that
    // touches 13:00 to 14:00, though one may end at 13:00 sharp or begin at 14:00 sharp.
    const QJsonObject weekday{{u"open"_s, u"09:00"_s}, {u"close"_s, u"20:00"_s},
                              {u"breakStart"_s, u"13:00"_s}, {u"breakEnd"_s, u"14:00"_s}};
    // Null break times mean a day without a break, because fitsHours() and calendar() apply one
    // only when both of its ends are valid times.
    const QJsonObject sunday{{u"open"_s, u"10:00"_s}, {u"close"_s, u"18:00"_s},
                             {u"breakStart"_s, QJsonValue()}, {u"breakEnd"_s, QJsonValue()}};
    QJsonObject salonHours;
    // The keys run from Monday, as hoursOn() indexes them with dayOfWeek() - 1, so 0 to 5 cover
    // Monday to Saturday and Sunday gets its own hours after the loop.
    for (int i = 0; i < 6; ++i)
        salonHours.insert(weekdayKeys.at(i), weekday);
    salonHours.insert(u"sun"_s, sunday);

    // The first place is the salon that the seeded owner runs. Its rating of 0 is a placeholder
    // until refreshRating() computes it from the reviews, and its serviceIds decide what slots()
    // and createBooking() accept: the beard trim exists as a service but cannot be booked here.
    m_providers.append(QJsonObject{
        {u"id"_s, QString::fromLatin1(salonId)},
        {u"name"_s, u"Салон красоты «Айсулуу»"_s},
        {u"industry"_s, u"beauty"_s},
        {u"category"_s, u"Красота"_s},
        {u"city"_s, u"Бишкек"_s},
        {u"district"_s, u"Первомайский район"_s},
        {u"address"_s, u"ул. Киевская, 95"_s},
        {u"description"_s, u"Стрижки, окрашивание, маникюр и брови в центре Бишкека. Работаем без выходных, "
                           u"кофе и чай для гостей бесплатно."_s},
        {u"phone"_s, u"+996 555 000 100"_s},
        {u"socials"_s, QJsonObject{{u"instagram"_s, u"aisuluu.salon"_s}, {u"telegram"_s, u"aisuluu_salon"_s}}},
        {u"rating"_s, 0},
        {u"latitude"_s, 42.8765},
        {u"longitude"_s, 74.6037},
        {u"schedule"_s, salonHours},
        {u"serviceIds"_s, QJsonArray{u"s-haircut"_s, u"s-mens"_s, u"s-color"_s, u"s-manicure"_s, u"s-pedicure"_s,
                                     u"s-brows"_s}},
        {u"photos"_s, QJsonArray{}},
        {u"visibility"_s, u"public"_s},
        {u"listed"_s, true},
    });
    // One set of hours for all seven days, shared by the two smaller places below. QJsonObject is
    // a value, so a later change to one place's schedule leaves the other's alone.
    QJsonObject late;
    for (int i = 0; i < 7; ++i)
        late.insert(weekdayKeys.at(i), QJsonObject{{u"open"_s, u"10:00"_s}, {u"close"_s, u"21:00"_s},
                                                   {u"breakStart"_s, QJsonValue()}, {u"breakEnd"_s, QJsonValue()}});
    // The barbershop offers the men's haircut under the same service id as the salon but with a
    // price of its own: priceAt() prefers the override, so it costs 800 here and 900 at the salon.
    m_providers.append(QJsonObject{
        {u"id"_s, u"demo-barber"_s},
        {u"name"_s, u"Барбершоп «Борода»"_s},
        {u"industry"_s, u"beauty"_s},
        {u"category"_s, u"Красота"_s},
        {u"city"_s, u"Бишкек"_s},
        {u"district"_s, u"Ленинский район"_s},
        {u"address"_s, u"пр. Чуй, 120"_s},
        {u"description"_s, u"Мужские стрижки и борода. Записывайтесь онлайн."_s},
        {u"phone"_s, u"+996 700 000 200"_s},
        {u"rating"_s, 0},
        {u"latitude"_s, 42.8770},
        {u"longitude"_s, 74.5880},
        {u"schedule"_s, late},
        {u"serviceIds"_s, QJsonArray{u"s-mens"_s, u"s-beard"_s}},
        {u"priceOverrides"_s, QJsonObject{{u"s-mens"_s, 800}}},
        {u"listed"_s, true},
    });
    // This studio also overrides a shared service's price: the manicure is 1300 here instead of
    // the 1500 in the service record.
    m_providers.append(QJsonObject{
        {u"id"_s, u"demo-nails"_s},
        {u"name"_s, u"Студия маникюра «Лак»"_s},
        {u"industry"_s, u"beauty"_s},
        {u"category"_s, u"Красота"_s},
        {u"city"_s, u"Бишкек"_s},
        {u"district"_s, u"Октябрьский район"_s},
        {u"address"_s, u"мкр. Асанбай, 32"_s},
        {u"description"_s, u"Маникюр и педикюр, стерильные инструменты."_s},
        {u"phone"_s, u"+996 770 000 300"_s},
        {u"rating"_s, 0},
        {u"latitude"_s, 42.8300},
        {u"longitude"_s, 74.6200},
        {u"schedule"_s, late},
        {u"serviceIds"_s, QJsonArray{u"s-manicure"_s, u"s-pedicure"_s}},
        {u"priceOverrides"_s, QJsonObject{{u"s-manicure"_s, 1300}}},
        {u"listed"_s, true},
    });

    // A card lists services by title, not by id, because plan() and placeSeeded() compare titles.
    // The strings given here must match the titles above letter for letter, or the master will not
    // be found for the service.
    auto worker = [&](const char* id, const QString& name, const char* phone, const QStringList& services,
                      const char* place, const char* role, int experience) {
        m_workers.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                     {u"name"_s, name},
                                     {u"phone"_s, QString::fromLatin1(phone)},
                                     {u"services"_s, QJsonArray::fromStringList(services)},
                                     {u"providerId"_s, QString::fromLatin1(place)},
                                     {u"salonRole"_s, QString::fromLatin1(role)},
                                     {u"experience"_s, experience},
                                     {u"payPercent"_s, 40},
                                     {u"payFixed"_s, 0},
                                     {u"photos"_s, QJsonArray{}}});
    };
    // The owner has no services, which keeps her out of mastersOf() and so out of the calendar,
    // the free times and the bookings, while her card still shows her as the director.
    worker("w-owner", u"Алия Касымова"_s, ownerPhone, {}, salonId, "director", 12);
    worker("w-aigerim", u"Айгерим Токтогулова"_s, "+996 555 000 011",
           {u"Женская стрижка"_s, u"Мужская стрижка"_s, u"Окрашивание"_s}, salonId, "master", 8);
    worker("w-bermet", u"Бермет Асанова"_s, "+996 555 000 012", {u"Маникюр с покрытием"_s, u"Педикюр"_s}, salonId,
           "master", 5);
    worker("w-nuriza", u"Нуриза Сыдыкова"_s, "+996 555 000 013",
           {u"Оформление бровей"_s, u"Маникюр с покрытием"_s, u"Женская стрижка"_s}, salonId, "master", 3);
    worker("w-erlan", u"Эрлан Жумабеков"_s, "+996 700 000 201", {u"Мужская стрижка"_s, u"Стрижка бороды"_s},
           "demo-barber", "master", 6);
    worker("w-dinara", u"Динара Ким"_s, "+996 770 000 301", {u"Маникюр с покрытием"_s, u"Педикюр"_s}, "demo-nails",
           "master", 4);

    // The same name and phone are used for this person's bookings, chat, review and account. The
    // phone is what ties them together; the name is just repeated in each record.
    const QString demoClient = u"Айпери Садыкова"_s;
    // Past visits are completed, the running one is in progress, later ones are booked or wait
    // for the salon's answer.
    auto booking = [&](const char* id, const char* serviceId, const QString& master, const QString& client,
                       const QString& phone, const QDateTime& start, bool request) {
        // The helper fills a record in the form createBooking() stores, with both serviceIds and
        // serviceId, since readers use the list first and the single id as a fallback.
        QJsonObject b{{u"id"_s, QString::fromLatin1(id)},
                      {u"providerId"_s, QString::fromLatin1(salonId)},
                      {u"clientName"_s, client},
                      {u"clientPhone"_s, phone},
                      {u"serviceIds"_s, QJsonArray{QString::fromLatin1(serviceId)}},
                      {u"serviceId"_s, QString::fromLatin1(serviceId)},
                      {u"startAt"_s, iso(start)},
                      {u"worker"_s, master},
                      {u"reviewable"_s, false},
                      {u"bookedByPlace"_s, !request}};
        // minutesOf() reads the services from the record itself, so the record has to be built
        // before its length can be known.
        const int minutes = minutesOf(b);
        const QDateTime end = start.addSecs(qint64(minutes) * 60);
        QString status = request ? u"pendingApproval"_s : u"booked"_s;
        // The state follows from the clock, not from the request flag. A request for 16:00 lasting
        // 120 minutes waits for approval until 16:00, is in progress from then on and is completed
        // from 18:00, whatever it began as.
        if (end <= now) {
            status = u"completed"_s;
            b.insert(u"actualStartAt"_s, iso(start));
            b.insert(u"actualEndAt"_s, iso(end));
            // The index is used unchecked, so each booking seeded here must name a service from
            // the list above.
            const int svc = indexOf(m_services, QString::fromLatin1(serviceId));
            b.insert(u"paidAmount"_s, m_services.at(svc).value("price"_L1).toInt());
            b.insert(u"reviewable"_s, true);
        } else if (start <= now) {
            // A running visit has a start but no end and no payment yet, which is how the staff's
            // screen would leave it.
            status = u"inProgress"_s;
            b.insert(u"actualStartAt"_s, iso(start));
        }
        b.insert(u"status"_s, status);
        m_bookings.append(b);
    };
    // Days are counted on the calendar and combined with a clock time, so a booking stays at its
    // local hour even when the clocks change in between.
    const QDate tomorrow = today.addDays(1);
    const QString client = QString::fromLatin1(clientPhone);
    // A week ago is always in the past, so this visit is completed at any hour of the day; the
    // review "r-1" below relies on that.
    booking("b-week", "s-haircut", u"Айгерим Токтогулова"_s, demoClient, client,
            QDateTime(today.addDays(-7), QTime(11, 0)), false);
    booking("b-yesterday", "s-brows", u"Нуриза Сыдыкова"_s, demoClient, client,
            QDateTime(today.addDays(-1), QTime(16, 0)), false);
    booking("b-today-1", "s-haircut", u"Айгерим Токтогулова"_s, u"Жылдыз Абдыкадырова"_s, u"+996 700 111 222"_s,
            QDateTime(today, QTime(10, 0)), false);
    // The states of today's bookings depend on when the server starts. This 90-minute manicure is
    // booked before 11:30, in progress until 13:00 and completed and paid with 1500 afterwards.
    booking("b-today-2", "s-manicure", u"Бермет Асанова"_s, demoClient, client, QDateTime(today, QTime(11, 30)), false);
    booking("b-today-3", "s-brows", u"Нуриза Сыдыкова"_s, u"Мээрим Турсунова"_s, u"+996 700 333 444"_s,
            QDateTime(today, QTime(15, 0)), false);
    booking("b-today-4", "s-color", u"Айгерим Токтогулова"_s, u"Элина Осмонова"_s, u"+996 555 777 888"_s,
            QDateTime(today, QTime(16, 0)), true);
    booking("b-tomorrow-1", "s-pedicure", u"Бермет Асанова"_s, demoClient, client, QDateTime(tomorrow, QTime(11, 0)),
            false);
    booking("b-tomorrow-2", "s-mens", u"Айгерим Токтогулова"_s, u"Тимур Бекмуратов"_s, u"+996 702 555 666"_s,
            QDateTime(tomorrow, QTime(14, 0)), true);
    booking("b-tomorrow-3", "s-haircut", u"Нуриза Сыдыкова"_s, u"Жылдыз Абдыкадырова"_s, u"+996 700 111 222"_s,
            QDateTime(tomorrow, QTime(17, 0)), false);

    // A review need not belong to a seeded booking or name a master: a null pointer becomes JSON
    // null, the same form createRating() stores for a review without a worker.
    auto review = [&](const char* id, const char* place, const char* bookingId, const char* workerId,
                      const QString& name, int stars, const QString& comment, int daysAgo) {
        m_ratings.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                     {u"providerId"_s, QString::fromLatin1(place)},
                                     {u"appointmentId"_s, bookingId ? QJsonValue(QString::fromLatin1(bookingId)) : QJsonValue()},
                                     {u"workerId"_s, workerId ? QJsonValue(QString::fromLatin1(workerId)) : QJsonValue()},
                                     {u"photos"_s, QJsonArray{}},
                                     {u"clientName"_s, name},
                                     {u"stars"_s, stars},
                                     {u"comment"_s, comment},
                                     {u"createdAt"_s, iso(now.addDays(-daysAgo))}});
    };
    // This one is tied to "b-week", so the duplicate check in createRating() sees that visit as
    // reviewed for this master.
    review("r-1", salonId, "b-week", "w-aigerim", demoClient, 5,
           u"Айгерим — волшебница! Стрижка держит форму, спасибо."_s, 7);
    review("r-2", salonId, nullptr, "w-bermet", u"Жылдыз"_s, 4, u"Маникюр отличный, немного подождала на входе."_s,
           20);
    review("r-3", "demo-barber", nullptr, "w-erlan", u"Азамат"_s, 5, u"Лучший барбер в городе."_s, 12);
    // The week-old visit already has its review.
    m_bookings[indexOf(m_bookings, u"b-week"_s)].insert(u"reviewable"_s, false);
    // More places for the explore list and its map.
    const DemoCatalogue more = DemoCatalogue::make(now);
    // The extra places are added after the ones above and before the ratings are computed, so that
    // their own reviews are counted too.
    m_services.append(more.services);
    m_providers.append(more.providers);
    m_workers.append(more.workers);
    m_ratings.append(more.ratings);
    // Runs once all reviews are in the list and replaces the rating each place came with. A place
    // without reviews gets 0.
    for (const QJsonObject& p : std::as_const(m_providers))
        refreshRating(p.value("id"_L1).toString());

    // Messages are stored by place, and clientPhone says whose conversation each belongs to, even
    // when the place is the sender. Without it stateFor() could not show the client the replies he
    // got.
    auto message = [&](const char* id, bool fromClient, const QString& phone, const QString& name, const QString& text,
                       const QDateTime& time) {
        m_chats[QString::fromLatin1(salonId)].append(QJsonObject{{u"id"_s, QString::fromLatin1(id)},
                                                                 {u"senderRole"_s, fromClient ? u"client"_s : u"provider"_s},
                                                                 {u"clientPhone"_s, phone},
                                                                 {u"clientName"_s, name},
                                                                 {u"text"_s, text},
                                                                 {u"time"_s, iso(time)}});
    };
    // The times go back from now and must grow from message to message, as the list is kept in the
    // order of sending: 3 h ago, then 2 h 50 min, 2 h, 1 h 55 min and 40 min ago.
    message("m-1", true, client, demoClient, u"Здравствуйте! Можно завтра перенести педикюр на час позже?"_s,
            now.addSecs(-3 * 3600));
    message("m-2", false, client, demoClient, u"Здравствуйте, Айпери! В 12:00 Бермет занята, но свободна в 15:00. Подойдёт?"_s,
            now.addSecs(-3 * 3600 + 600));
    message("m-3", true, client, demoClient, u"Тогда оставим как есть, спасибо!"_s, now.addSecs(-2 * 3600));
    // The hour in the text is that of the pedicure booked as "b-tomorrow-1"; the notice further
    // down names it as well, so the three have to be changed together.
    message("m-4", false, client, demoClient, u"Хорошо, ждём вас завтра в 11:00 🌸"_s, now.addSecs(-2 * 3600 + 300));
    message("m-5", true, u"+996 700 111 222"_s, u"Жылдыз Абдыкадырова"_s, u"Спасибо за стрижку, очень понравилось!"_s,
            now.addSecs(-40 * 60));

    // The account stores its phone as a plus and digits, while bookings and cards keep it with
    // spaces. All comparisons therefore go through digitsOf(), and the digits serve as the
    // account's key.
    m_accounts.append(Account{digitsOf(QString::fromLatin1(ownerPhone)), u"+"_s + digitsOf(QString::fromLatin1(ownerPhone)),
                              u"Алия Касымова"_s, QString::fromLatin1(ownerEmail), u"director"_s,
                              QString::fromLatin1(salonId)});
    // An empty role and place make this a client: manages() refuses such an account for any place,
    // so it sees just its own bookings and messages.
    m_accounts.append(Account{digitsOf(client), u"+"_s + digitsOf(client), demoClient, QString::fromLatin1(clientEmail),
                              {}, {}});
    // Notices are kept under the digits of the person they are for, newest first, in the form
    // addNotice() writes.
    m_notices[digitsOf(client)] = QJsonArray{QJsonObject{
        {u"id"_s, u"n-1"_s},
        {u"kind"_s, u"booked"_s},
        {u"title"_s, u"Запись подтверждена"_s},
        {u"text"_s, u"Салон красоты «Айсулуу» ждёт вас завтра в 11:00"_s},
        {u"at"_s, iso(now.addSecs(-5 * 3600))}}};
    // The feature seeds come after the base records, as they may look up the salon, its staff and
    // its accounts.
    seedBookings();
    seedSchedule();
    seedStaff();
    seedPlace();
    seedChats();
    seedProfile();
    seedVisitOptions();
    // This has to stay last: an id added by a seed after it would be unknown to newId(), which
    // could then give the same id to a new record.
    reserveSeededIds();
}

void DemoServer::reserveSeededIds()
{
    // The helper is a std::function because it calls itself. It goes down through nested objects
    // and arrays, so ids of records kept inside other records are reserved too.
    const std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& v) {
        if (v.isArray()) {
            for (const QJsonValue& e : v.toArray())
                walk(e);
        } else if (v.isObject()) {
            const QJsonObject o = v.toObject();
            // A field named "id" counts when it is a string; references such as "serviceId" are
            // skipped, since the record they point to brings its own id. The same id met twice
            // makes one entry in the set.
            if (const QJsonValue id = o.value("id"_L1); id.isString())
                m_takenIds.insert(id.toString());
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.value().isObject() || it.value().isArray())
                    walk(it.value());
            }
        }
    };
    const auto walkList = [&](const QList<QJsonObject>& list) {
        for (const QJsonObject& o : list)
            walk(o);
    };
    // Each list that holds records with ids has to be named here or below. A new store with seeded
    // ids needs adding, or newId() could hand out one of them again.
    for (const QList<QJsonObject>* list : {&m_services, &m_providers, &m_workers, &m_bookings, &m_ratings, &m_payrolls,
                                           &m_members, &m_invitations})
        walkList(*list);
    for (const QList<QJsonObject>& chat : std::as_const(m_chats))
        walkList(chat);
    // These stores are keyed by person and hold arrays, which the same walk takes as they are.
    for (const QHash<QString, QJsonArray>* lists : {&m_notices, &m_blocks, &m_receivedInvitations, &m_profiles,
                                                    &m_joinedWorkplaces})
        for (const QJsonArray& list : *lists)
            walk(list);
    for (const QJsonObject& o : std::as_const(m_professional))
        walk(o);
    walk(m_organization);
}

// ---------------------------------------------------------------------------------------------
// Reports and blocks

namespace {

// What a report or a block is about, as the body names it; throws BadInput when it names nothing
// the service knows.
QJsonObject safetyTarget(const QJsonObject& body)
{
    // The list limits what a record can be about; the id itself is not looked up, so a target that
    // has meanwhile been deleted can still be reported.
    static const QStringList types{u"message"_s, u"client"_s, u"provider"_s, u"worker"_s, u"review"_s, u"service"_s};
    const QString type = textOf(body, "targetType"_L1, "invalid_target");
    const QString id = textOf(body, "targetId"_L1, "invalid_target");
    if (!types.contains(type) || id.trimmed().isEmpty())
        throw BadInput{"invalid_target"};
    QJsonObject target{{u"targetType"_s, type}, {u"targetId"_s, id}};
    // The place is optional and is left out of the record when empty, so a reader can tell "no
    // place given" by the missing key.
    const QString providerId = textOf(body, "providerId"_L1, "invalid_provider");
    if (!providerId.isEmpty())
        target.insert(u"providerId"_s, providerId);
    return target;
}

} // namespace

// Stores a complaint under a new id and answers 201 with that id. Nothing else changes: the
// reported message, person or place stays visible as before.
FakeReply DemoServer::report(const Account& me, const QJsonObject& body)
{
    QJsonObject r = safetyTarget(body);
    const QString reason = textOf(body, "reason"_L1, "invalid_reason").trimmed();
    // Length is measured after trimming, so a reason of spaces counts as empty and 2000 characters
    // plus surrounding blanks still pass.
    if (reason.isEmpty() || reason.size() > 2000)
        return fail(400, "invalid_reason");
    // Everything is checked by now, so a refused report uses up no id and leaves no record.
    r.insert(u"id"_s, newId("report"));
    r.insert(u"reason"_s, reason);
    r.insert(u"by"_s, me.digits);
    r.insert(u"createdAt"_s, iso(m_now()));
    m_reports.append(r);
    return FakeReply::json(201, QJsonObject{{u"id"_s, r.value("id"_L1)}});
}

// Adds an entry to the caller's own blocked list. Both outcomes return the id of the entry: 201
// when it is new, 200 when the party was already on the list.
FakeReply DemoServer::block(const Account& me, const QJsonObject& body)
{
    QJsonObject b = safetyTarget(body);
    // A reference into the hash, which creates an empty list on the first block. It must not be
    // kept across another insertion into m_blocks.
    QJsonArray& mine = m_blocks[me.digits];
    // Blocking the same party twice keeps the first block.
    for (const QJsonValue& v : std::as_const(mine)) {
        // Type and id together identify the party, so a client and a worker with the same id are
        // two entries. The place is not compared: blocking the same person from another place
        // finds the first block.
        const QJsonObject o = v.toObject();
        if (o.value("targetType"_L1) == b.value("targetType"_L1) && o.value("targetId"_L1) == b.value("targetId"_L1))
            return ok(QJsonObject{{u"id"_s, o.value("id"_L1)}});
    }
    b.insert(u"id"_s, newId("block"));
    b.insert(u"createdAt"_s, iso(m_now()));
    // The blocked list names the party: a place by its name, anyone else by what identifies them.
    const QString target = b.value("targetId"_L1).toString();
    // The lookup is tried for each type, and an id that is no place gives null, in which case the
    // id itself becomes the title.
    const QJsonObject* p = place(target);
    b.insert(u"title"_s, p ? p->value("name"_L1).toString() : target);
    mine.append(b);
    return FakeReply::json(201, QJsonObject{{u"id"_s, b.value("id"_L1)}});
}

// ---------------------------------------------------------------------------------------------
// Routing

FakeReply DemoServer::once(const RecordedRequest& request)
{
    // A client that lost the reply may send the same creation again with the same key; it then
    // gets the first reply instead of a second booking or message.
    const QByteArray key = request.header("idempotency-key");
    // A path starts with a slash, so the first piece is empty: "/chats/x/messages" splits into "",
    // "chats", "x" and "messages", which is why the size is 4 and the names sit at 1 and 3.
    const QList<QByteArray> path = request.rawPath.split('/');
    const bool makes = request.method == "POST" &&
                       (request.rawPath == "/bookings" || (path.size() == 4 && path[1] == "chats" && path[3] == "messages"));
    // Other requests go straight through, key or not, because repeating them creates no booking
    // and no message.
    if (key.isEmpty() || !makes)
        return route(request);
    const Account* me = caller(request);
    // The key is combined with the caller and the path, so two people who happen to use the same
    // key, or one person using it for two chats, do not get each other's replies. A caller without
    // a session counts as an empty name.
    const QString id = (me ? me->digits : QString()) + u'|' + QString::fromUtf8(request.rawPath) + u'|' +
                       QString::fromUtf8(key);
    // The stored reply comes back as it was, whatever the new body holds. Changes made to the
    // booking since then are not in it.
    if (const auto it = m_madeOnce.constFind(id); it != m_madeOnce.cend())
        return *it;
    FakeReply reply = route(request);
    // Only what was made is remembered: a refusal changed nothing and may be asked again.
    if (reply.status >= 200 && reply.status < 300) {
        // The memory is bounded: with 10000 replies stored, the oldest is forgotten before the
        // next goes in. The hash and the order list must change together, or entries would stay
        // that nobody evicts.
        constexpr qsizetype kept = 10000;
        if (m_madeOnceOrder.size() >= kept)
            m_madeOnce.remove(m_madeOnceOrder.takeFirst());
        m_madeOnce.insert(id, reply);
        m_madeOnceOrder.append(id);
    }
    return reply;
}

FakeReply DemoServer::route(const RecordedRequest& request)
{
    // The map tiles and the routes of the demo.
    if (std::optional<FakeReply> map = DemoTiles::answer(request))
        return *map;
    QStringList p;
    // Splitting comes before decoding, so an id containing an encoded slash stays one segment.
    // Empty pieces are dropped, which makes "/me", "/me/" and "//me" the same route.
    for (const QByteArray& segment : request.rawPath.split('/')) {
        if (!segment.isEmpty())
            p.append(QUrl::fromPercentEncoding(segment));
    }
    const QByteArray& m = request.method;
    // The version prefix is taken off here, so the patterns below and those of the feature routes
    // are written without it; Call carries the flag for routes that differ between the two.
    const bool v2 = !p.isEmpty() && p.first() == u"v2";
    if (v2)
        p.removeFirst();
    // An empty body is fine and reads as an empty object, so each handler can look up fields
    // without checking first. A body that is broken JSON, or an array or a bare value, is refused
    // before any handler runs.
    if (!request.body.trimmed().isEmpty() && !request.json.isObject())
        return fail(400, "bad_json");
    const QJsonObject body = request.json.toObject();
    // Null without a valid session. It points into m_accounts, so handlers given *me can change
    // the account in place, but must not use it after accounts are added or removed.
    Account* me = caller(request);
    const Call call{m, p, v2, body, request, me};
    const auto is = [&call](const char* method, std::initializer_list<const char*> pattern) {
        return call.is(method, pattern);
    };

    // This branch answers every request it takes, so a v2 path cannot fall through to a route of
    // the same name below.
    if (v2) {
        // A price quote needs no account and therefore stands before the session check.
        if (is("POST", {"promo", "quote"}))
            return promoQuote(body);
        if (!me)
            return fail(401, "unauthorized");
        if (is("GET", {"me"}))
            return ok(platformMe(*me));
        // Someone without notices gets an empty array, as value() returns a default one and adds
        // nothing to the hash.
        if (is("GET", {"me", "notices"}))
            return ok(m_notices.value(me->digits));
        if (is("GET", {"me", "hidden-chats"}))
            return ok(m_hiddenChats.value(me->digits));
        // The list sent replaces the stored one as a whole, so leaving a chat out of it shows the
        // chat again.
        if (is("PUT", {"me", "hidden-chats"})) {
            const QJsonValue items = body.value("items"_L1);
            if (!items.isArray())
                return fail(400, "invalid_items");
            QJsonArray kept;
            for (const QJsonValue& item : items.toArray()) {
                const QJsonObject o = item.toObject();
                // One bad item refuses the request before anything is stored, so the old list
                // stays complete.
                if (!item.isObject() || !o.value("key"_L1).isString() || !o.value("at"_L1).isString())
                    return fail(400, "invalid_items");
                // Each item is rebuilt from its two known fields; any others the client sent are
                // not kept.
                kept.append(QJsonObject{{u"key"_s, o.value("key"_L1)}, {u"at"_s, o.value("at"_L1)}});
            }
            m_hiddenChats.insert(me->digits, kept);
            return ok(QJsonObject{{u"items"_s, kept}});
        }
        if (is("POST", {"reports"}))
            return report(*me, body);
        if (is("POST", {"blocks"}))
            return block(*me, body);
        // The feature routes come last, so a route listed above wins over one of the same shape
        // there.
        if (std::optional<FakeReply> reply = featureRoute(call))
            return *reply;
        return fail(404, "not_found");
    }

    // Open to everyone.
    if (is("GET", {"state"}))
        return ok(stateFor(me ? std::optional<QString>(QString::fromUtf8(request.header("authorization").mid(7)))
                              : std::nullopt));
    if (is("GET", {"auth", "options"}))
        return ok(QJsonObject{});
    if (is("POST", {"auth", "email", "request"}))
        return requestEmailCode(body);
    if (is("POST", {"auth", "identity"}))
        return signInWithEmail(body);
    if (is("POST", {"auth", "register"}))
        return registerAccount(body);
    if (is("POST", {"auth", "connect"}))
        return startConnect();
    if (is("POST", {"auth", "connect", "*", "poll"}))
        return pollConnect(p.at(2), body);
    // The address given out by startConnect() leads here. The page just says that browser sign-in
    // is not offered, and the attempt goes on being pending.
    if (is("GET", {"auth", "connect", "*"}))
        return FakeReply::raw(200, (u"<!doctype html><meta charset=utf-8><title>Ulvo</title>"
                                    u"<p>В демо вход через браузер недоступен: войдите по почте.</p>"_s).toUtf8(),
                              "text/html; charset=utf-8");
    // The catalogue is each service known to the server, including those that places created for
    // themselves.
    if (is("GET", {"industries"})) {
        QJsonArray catalog;
        for (const QJsonObject& s : std::as_const(m_services))
            catalog.append(s);
        return ok(QJsonObject{{u"industries"_s, QJsonArray{}}, {u"catalog"_s, catalog}});
    }
    // Free times and the calendar can be read without signing in, so that a visitor can look
    // before making an account.
    if (is("GET", {"salons", "*", "slots"}))
        return slots(p.at(1), request);
    if (is("GET", {"salons", "*", "calendar"}))
        return calendar(p.at(1), request);
    // Geocoding is asked before the session check, so it works for visitors too.
    if (std::optional<FakeReply> reply = geocodingRoute(call))
        return *reply;

    // Beyond this point an account is needed. A known first segment gives 401, which tells the app
    // to sign in; an unknown one gives 404, as signing in would not help.
    if (!me) {
        // Known routes that need a session; everything else is unknown.
        static const QSet<QString> guarded{u"me"_s,       u"auth"_s,     u"salons"_s,   u"bookings"_s, u"workers"_s,
                                           u"services"_s, u"payrolls"_s, u"ratings"_s,  u"chats"_s};
        return !p.isEmpty() && guarded.contains(p.first()) ? fail(401, "unauthorized") : fail(404, "not_found");
    }

    if (is("GET", {"me"}))
        return ok(access(*me));
    if (is("PATCH", {"me"})) {
        // The name is measured after trimming and has to have 1 to 100 characters. It changes in
        // the account; bookings, messages and reviews made earlier keep the name they were stored
        // with.
        const QString name = textOf(body, "name"_L1, "invalid_name").trimmed();
        if (name.isEmpty() || name.size() > 100)
            return fail(400, "invalid_name");
        me->name = name;
        return ok(access(*me));
    }
    if (is("DELETE", {"me"}))
        return deleteAccount(*me, body);
    if (is("POST", {"me", "business"}))
        return openBusiness(*me, body);
    if (is("POST", {"me", "branches"}))
        return openBranch(*me, body);
    if (is("POST", {"auth", "request-code"}))
        return requestDeletionCode(*me, body);
    if (is("PATCH", {"salons", "*"}))
        return updateSalon(*me, p.at(1), body);
    if (is("POST", {"salons", "*", "close"}))
        return closeBranch(*me, p.at(1), body);
    if (is("POST", {"bookings"}))
        return createBooking(*me, body);
    if (is("PATCH", {"bookings", "*"}))
        return updateBooking(*me, p.at(1), body);
    if (is("POST", {"workers"}))
        return createWorker(*me, body);
    if (is("PATCH", {"workers", "*"}))
        return updateWorker(*me, p.at(1), body);
    if (is("DELETE", {"workers", "*"}))
        return deleteWorker(*me, p.at(1));
    if (is("POST", {"services"}))
        return createService(*me, body);
    if (is("PATCH", {"services", "*"}))
        return updateService(*me, p.at(1), body);
    if (is("POST", {"payrolls"}))
        return createPayroll(*me, body);
    if (is("DELETE", {"payrolls", "*"}))
        return deletePayroll(*me, p.at(1));
    if (is("POST", {"ratings"}))
        return createRating(*me, body);
    if (is("POST", {"chats", "*", "messages"}))
        return sendMessage(*me, p.at(1), body);
    // Editing and deleting a message share one handler with an empty action, and the method tells
    // them apart. PATCH replaces the text, DELETE removes the message.
    if (is("PATCH", {"chats", "*", "messages", "*"}) || is("DELETE", {"chats", "*", "messages", "*"}))
        return changeMessage(*me, p.at(1), p.at(3), m, QString(), body);
    // Here the last segment is the action, "pin" or "receipt", and is passed on instead of relying
    // on the method.
    if (is("POST", {"chats", "*", "messages", "*", "pin"}) || is("POST", {"chats", "*", "messages", "*", "receipt"}))
        return changeMessage(*me, p.at(1), p.at(3), m, p.at(4), body);
    if (is("POST", {"chats", "*", "clear"}))
        return clearChat(*me, p.at(1), body);
    // The routes with an account above have the first say; a feature route is tried when none of
    // them matched.
    if (std::optional<FakeReply> reply = featureRoute(call))
        return *reply;
    return fail(404, "not_found");
}

// Compares method and path with a pattern segment by segment. A star stands for exactly one
// non-empty segment: {"salons", "*", "slots"} fits /salons/demo-barber/slots but neither
// /salons/slots nor a longer path.
bool DemoServer::Call::is(const char* wanted, std::initializer_list<const char*> pattern) const
{
    // The sizes are compared first, which is what allows the loop to read path.at(i) without
    // checking the range again.
    if (method != wanted || path.size() != qsizetype(pattern.size()))
        return false;
    qsizetype i = 0;
    for (const char* part : pattern) {
        if (std::strcmp(part, "*") != 0 && path.at(i) != QLatin1StringView(part))
            return false;
        if (std::strcmp(part, "*") == 0 && path.at(i).isEmpty())
            return false;
        ++i;
    }
    return true;
}

// Asks the feature handlers in turn until one answers. An empty result means "not my route", which
// differs from a reply that refuses the request: a refusal ends the search. route() calls this
// after its session checks, so call.me is set here.
std::optional<FakeReply> DemoServer::featureRoute(const Call& call)
{
    for (auto feature : {&DemoServer::bookingsRoute, &DemoServer::scheduleRoute, &DemoServer::staffRoute,
                         &DemoServer::placeRoute, &DemoServer::chatsRoute, &DemoServer::profileRoute}) {
        if (std::optional<FakeReply> reply = (this->*feature)(call))
            return reply;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// State

QJsonObject DemoServer::stateFor(const std::optional<QString>& token) const
{
    // An absent, unknown or expired token leads to the public state, not to an error, so the app
    // can show places before anyone signs in.
    const Account* me = nullptr;
    if (token) {
        // An unknown token gives an empty string, and the check below keeps it from matching an
        // account.
        const QString digits = m_tokens.value(*token);
        for (const Account& a : m_accounts) {
            if (!digits.isEmpty() && a.digits == digits)
                me = &a;
        }
    }
    auto array = [](const QList<QJsonObject>& list) {
        QJsonArray out;
        for (const QJsonObject& o : list)
            out.append(o);
        return out;
    };
    // This part is the same for everybody. Closed and unlisted places are in it as well; their
    // "closedAt" and "listed" fields let the app decide what to show.
    QJsonObject state{{u"services"_s, array(m_services)},
                      {u"providers"_s, array(m_providers)},
                      {u"workers"_s, array(m_workers)},
                      {u"ratings"_s, array(m_ratings)}};
    if (!me)
        return state;

    QJsonArray bookings;
    // Two reasons let a booking through: the caller works at the place or in its network's
    // management, or the visit is his own. A staff member who is a client elsewhere therefore gets
    // both kinds in one list.
    for (const QJsonObject& b : m_bookings) {
        if (manages(*me, b.value("providerId"_L1).toString()) || digitsOf(b.value("clientPhone"_L1).toString()) == me->digits)
            bookings.append(b);
    }
    QJsonArray payrolls;
    // Payouts have no client side, so belonging to the place is what counts here.
    for (const QJsonObject& pr : m_payrolls) {
        if (manages(*me, pr.value("providerId"_L1).toString()))
            payrolls.append(pr);
    }
    QJsonObject chats;
    for (auto it = m_chats.constBegin(); it != m_chats.constEnd(); ++it) {
        // Staff see all conversations of the place, others just the messages filed under their own
        // phone. A place with nothing for the caller is left out, so no empty chat appears in the
        // app.
        const bool all = manages(*me, it.key());
        QJsonArray list;
        for (const QJsonObject& msg : it.value()) {
            if (all || digitsOf(msg.value("clientPhone"_L1).toString()) == me->digits)
                list.append(msg);
        }
        if (!list.isEmpty())
            chats.insert(it.key(), list);
    }
    state.insert(u"bookings"_s, bookings);
    state.insert(u"payrolls"_s, payrolls);
    state.insert(u"chats"_s, chats);
    return state;
}

// ---------------------------------------------------------------------------------------------
// Sign-in and the account

QString DemoServer::newCode()
{
    // The upper bound is exclusive, so the result lies between 100000 and 999999: six digits with
    // no leading zero to lose when it is typed in.
    return QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
}

// One counter serves all prefixes and skips ids that are taken. With the counter at 5, for
// example, newId("m") passes over the seeded "m-5" and tries "m-6". The id is reserved at once, so
// it is not reused even after its record is deleted.
QString DemoServer::newId(const char* prefix)
{
    QString id;
    do
        id = QString::fromLatin1(prefix) + u'-' + QString::number(m_nextId++);
    while (m_takenIds.contains(id));
    m_takenIds.insert(id);
    return id;
}

// Makes a code for the address and hands it to the sink; the reply says just that it was sent. A
// second request replaces the first code and its count of wrong tries, so the latest code is the
// one that works.
FakeReply DemoServer::requestEmailCode(const QJsonObject& body)
{
    // Trimmed and lower-cased here and in signInWithEmail(), because the address is the key of the
    // pending code. Without the same treatment in both, a capital letter typed once would make the
    // code unfindable.
    const QString email = textOf(body, "email"_L1, "invalid_email").trimmed().toLower();
    static const QRegularExpression shape(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"_s);
    if (email.size() > 254 || !shape.match(email).hasMatch())
        return fail(400, "invalid_email");
    const QString code = newCode();
    m_emailCodes.insert(email, PendingCode{code, 0});
    m_codeSink(email, code);
    return ok(QJsonObject{{u"sent"_s, true}});
}

// Trades a code for a session or, when the address has no account yet, for a ticket that
// registerAccount() takes together with a name and a phone.
FakeReply DemoServer::signInWithEmail(const QJsonObject& body)
{
    if (textOf(body, "provider"_L1) != u"email")
        return fail(400, "unsupported_provider");
    const QString email = textOf(body, "email"_L1, "invalid_email").trimmed().toLower();
    const QString code = textOf(body, "code"_L1, "invalid_code").trimmed();
    const auto it = m_emailCodes.find(email);
    if (it == m_emailCodes.end())
        return fail(400, "invalid_code");
    if (it->code != code) {
        // A few tries per code, then a new one must be asked for.
        if (++it->wrongTries >= 5) {
            m_emailCodes.erase(it);
            return fail(400, "too_many_attempts");
        }
        return fail(400, "invalid_code");
    }
    // A code works once. It is removed before the account is looked up, so it is used up whether a
    // session or a ticket comes out.
    m_emailCodes.erase(it);
    if (Account* account = accountByEmail(email))
        return ok(session(*account));
    // The ticket stands for an address whose code was entered correctly, so the next step need not
    // ask for it again. It is two random 64-bit numbers in hexadecimal.
    const QString ticket = QString::number(QRandomGenerator::system()->generate64(), 16) +
                           QString::number(QRandomGenerator::system()->generate64(), 16);
    m_linkTickets.insert(ticket, email);
    return ok(QJsonObject{{u"linkTicket"_s, ticket}});
}

// Second step of a first sign-in: the ticket supplies the address, the body the name and phone. A
// refused phone leaves the ticket valid, so the person can correct the number without asking for
// another code.
FakeReply DemoServer::registerAccount(const QJsonObject& body)
{
    const QString ticket = textOf(body, "linkTicket"_L1, "invalid_token");
    const auto it = m_linkTickets.constFind(ticket);
    if (ticket.isEmpty() || it == m_linkTickets.constEnd())
        return fail(400, "invalid_token");
    // A long name is cut instead of refused, and an empty one is let through: access() then
    // reports needsProfile, and the app can ask for the name later.
    const QString name = textOf(body, "name"_L1, "invalid_name").trimmed().left(100);
    const QString digits = digitsOf(textOf(body, "phone"_L1, "invalid_phone"));
    // The number must include the country code: a Kyrgyz one such as +996 555 000 011 has 12
    // digits, while the same number written without it has 9 and is refused.
    if (digits.size() < 11 || digits.size() > 15)
        return fail(400, "invalid_phone");
    // Copied before the ticket is removed, since the iterator is no longer valid after that.
    const QString email = *it;

    // Digits identify an account, so a known phone must not create a second one: two accounts
    // would share the same bookings and chats.
    if (Account* known = accountByDigits(digits)) {
        // Only the two demo people can be reached by their phone from any address.
        const bool demo = digits == digitsOf(QString::fromLatin1(ownerPhone)) ||
                          digits == digitsOf(QString::fromLatin1(clientPhone));
        if (!demo)
            return fail(409, "phone_known");
        m_linkTickets.remove(ticket);
        // The address moves to the demo account, so the next sign-in with it finds that account
        // directly and needs no ticket. The address it had before no longer leads there.
        known->email = email;
        return ok(session(*known));
    }
    m_linkTickets.remove(ticket);
    m_accounts.append(Account{digits, u"+"_s + digits, name, email, {}, {}});
    return ok(session(m_accounts.last()));
}

// Opens a sign-in attempt to be finished in a browser and gives the app the address to open, with
// an id and a secret for polling. The id is visible in the address; the secret is known to the app
// that began the attempt.
FakeReply DemoServer::startConnect()
{
    const QString id = newId("connect");
    const QString secret = QString::number(QRandomGenerator::system()->generate64(), 16);
    m_connects.insert(id, secret);
    return ok(QJsonObject{{u"id"_s, id},
                          {u"secret"_s, secret},
                          {u"url"_s, baseUrl() + u"/auth/connect/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id))}});
}

// Answers the app's repeated question about its attempt. An unknown id gives 404 and a wrong
// secret 403, so knowing the address alone is not enough to ask.
FakeReply DemoServer::pollConnect(const QString& id, const QJsonObject& body)
{
    const auto it = m_connects.constFind(id);
    if (it == m_connects.constEnd())
        return fail(404, "not_found");
    if (textOf(body, "secret"_L1) != *it)
        return fail(403, "invalid_secret");
    // The demo has no browser sign-in page that could finish the attempt: it stays pending.
    return ok(QJsonObject{{u"status"_s, u"pending"_s}});
}

// First step of deleting an account: the caller confirms his own phone number, and a code goes to
// the sink. A new request replaces the earlier code along with its count of wrong tries.
FakeReply DemoServer::requestDeletionCode(Account& me, const QJsonObject& body)
{
    if (textOf(body, "purpose"_L1) != u"delete")
        return fail(400, "invalid_purpose");
    if (digitsOf(textOf(body, "phone"_L1, "invalid_phone")) != me.digits)
        return fail(403, "forbidden");
    // An account without an address is refused before a code is made, so no pending entry is left
    // behind.
    if (me.email.isEmpty())
        return fail(400, "no_email");
    const QString code = newCode();
    m_deleteCodes.insert(me.digits, PendingCode{code, 0});
    m_codeSink(me.phone + u" (account deletion)"_s, code);
    return ok(QJsonObject{{u"sent"_s, true}});
}

// Second step: the right code removes the account, its sessions, notices and hidden chats.
// Bookings, messages and reviews stay, as they belong to the places' history too.
FakeReply DemoServer::deleteAccount(Account& me, const QJsonObject& body)
{
    const QString code = textOf(body, "code"_L1, "invalid_code").trimmed();
    const auto it = m_deleteCodes.find(me.digits);
    // A missing code and a wrong one get the same answer. The fifth wrong try drops the code,
    // after which deletion has to begin again with a new one.
    if (it == m_deleteCodes.end() || it->code != code) {
        if (it != m_deleteCodes.end() && ++it->wrongTries >= 5)
            m_deleteCodes.erase(it);
        return fail(400, "invalid_code");
    }
    m_deleteCodes.erase(it);
    // A copy, because "me" is a reference into m_accounts and the last step removes the very
    // element it refers to. The digits are needed until then.
    const QString digits = me.digits;
    // All of the person's sessions end, also those on other devices, and the file is rewritten so
    // that a restart does not bring them back.
    m_tokens.removeIf([&](const auto& entry) { return entry.value() == digits; });
    saveSessions();
    m_notices.remove(digits);
    m_hiddenChats.remove(digits);
    m_accounts.removeIf([&](const Account& a) { return a.digits == digits; });
    return FakeReply::empty(204);
}

// Signs the account in: makes a token, stores it and returns it with the access data. Earlier
// sessions of the same account stay valid, so several devices can be signed in at once.
QJsonObject DemoServer::session(const Account& account)
{
    QString token;
    // Four random 64-bit numbers, each padded with zeros to 16 hexadecimal digits, give exactly 64
    // characters. The padding matters: setSessionFile() drops a token of any other length.
    for (int i = 0; i < 4; ++i)
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    m_tokens.insert(token, account.digits);
    saveSessions();
    QJsonObject user = access(account);
    user.insert(u"phone"_s, account.phone);
    return QJsonObject{{u"token"_s, token}, {u"user"_s, user}};
}

// What the app needs to decide which screens to show. For a client the role, the place and the
// work access are null, not empty texts.
QJsonObject DemoServer::access(const Account& account) const
{
    QJsonObject out{{u"salonRole"_s, textOrNull(account.role)},
                    {u"providerId"_s, textOrNull(account.providerId)},
                    {u"name"_s, account.name},
                    {u"needsProfile"_s, account.name.trimmed().size() < 2},
                    {u"workAccess"_s, account.role.isEmpty() ? QJsonValue() : QJsonValue(u"active"_s)}};
    // Permissions are added when permissionsOf() has some for the account; otherwise the key is
    // missing, which the app can tell from an empty set of rights.
    if (const std::optional<QJsonObject> rights = permissionsOf(account))
        out.insert(u"permissions"_s, *rights);
    return out;
}

// The v2 view of the same account. The workplace comes from the account's own role and place, so
// there is one marked as current here or none at all for a client; withProfile() then completes
// the object.
QJsonObject DemoServer::platformMe(const Account& account) const
{
    QJsonArray workplaces;
    if (!account.role.isEmpty()) {
        const QJsonObject* home = place(account.providerId);
        const QJsonObject* membership = membershipOf(account);
        // The membership record decides the role if there is one. Otherwise it follows from the
        // account: a director counts as the owner, anyone else as staff.
        const QString role = membership                  ? membership->value("role"_L1).toString()
                             : account.role == u"director" ? u"owner"_s
                                                           : u"staff"_s;
        QJsonObject workplace{{u"role"_s, role},
                              {u"current"_s, true},
                              {u"providerId"_s, account.providerId},
                              {u"name"_s, home ? home->value("name"_L1) : QJsonValue()}};
        // The team chat is offered together with an organisation and is left out for a workplace
        // that belongs to none.
        if (const QString organization = organizationOf(account); !organization.isEmpty()) {
            workplace.insert(u"organizationId"_s, organization);
            workplace.insert(u"teamChat"_s, true);
        }
        workplaces.append(workplace);
    }
    return withProfile(account, QJsonObject{{u"name"_s, account.name},
                                            {u"phone"_s, account.phone},
                                            {u"email"_s, account.email},
                                            {u"workplaces"_s, workplaces},
                                            {u"profiles"_s, QJsonArray{}},
                                            {u"invitations"_s, QJsonArray{}}});
}

// Turns a client into the director of a new place. It creates the place, any services he typed in
// himself and his own staff card, then changes the account, so that the reply already shows the
// new role.
FakeReply DemoServer::openBusiness(Account& me, const QJsonObject& body)
{
    // An account holds one role and one place, so anyone who works somewhere is refused; further
    // places of a director come from openBranch().
    if (!me.role.isEmpty())
        return fail(409, "already_business");
    const QString name = textOf(body, "name"_L1, "invalid_name").trimmed();
    const QString city = textOf(body, "city"_L1, "invalid_city").trimmed();
    if (name.isEmpty())
        return fail(400, "invalid_name");
    if (city.isEmpty())
        return fail(400, "invalid_city");
    QJsonArray serviceIds;
    for (const QString& id : textsOf(body, "serviceIds"_L1)) {
        // Unknown ids and repeats are skipped here without an error, unlike in updateSalon(),
        // which refuses an unknown one.
        if (indexOf(m_services, id) >= 0 && !serviceIds.contains(id))
            serviceIds.append(id);
    }
    const QJsonValue custom = body.value("customServices"_L1);
    if (custom.isArray()) {
        for (const QJsonValue& c : custom.toArray()) {
            // A custom service may be a bare title or an object with a title, a duration and a
            // price. Blank ones are passed over.
            const QString title = c.isString() ? c.toString() : c.toObject().value("title"_L1).toString();
            if (title.trimmed().isEmpty())
                continue;
            const QString id = newId("s");
            // For a bare title this gives an empty object, so the defaults below apply: 60 minutes
            // and a price of 0.
            const QJsonObject o = c.toObject();
            m_services.append(QJsonObject{{u"id"_s, id},
                                          {u"title"_s, title.trimmed()},
                                          {u"duration"_s, o.value("duration"_L1).isDouble() ? o.value("duration"_L1).toInt() : 60},
                                          {u"price"_s, o.value("price"_L1).isDouble() ? o.value("price"_L1).toInt() : 0},
                                          {u"industry"_s, textOf(body, "industry"_L1)}});
            serviceIds.append(id);
        }
    }
    const QString id = newId("place");
    // The new place starts with the weekly hours of the demo salon, so it can be booked at once.
    // That record is read through the pointer without a check, so the salon must remain in
    // m_providers; closing it keeps it there.
    m_providers.append(QJsonObject{{u"id"_s, id},
                                   {u"name"_s, name},
                                   {u"industry"_s, textOf(body, "industry"_L1)},
                                   {u"category"_s, textOf(body, "category"_L1)},
                                   {u"city"_s, city},
                                   {u"address"_s, textOf(body, "address"_L1).trimmed()},
                                   {u"description"_s, textOf(body, "description"_L1).trimmed()},
                                   {u"serviceIds"_s, serviceIds},
                                   {u"schedule"_s, place(QString::fromLatin1(salonId))->value("schedule"_L1)},
                                   {u"listed"_s, true}});
    // The director's card has no services, so mastersOf() skips it. The new place has no free
    // times until some card there lists one of its services.
    m_workers.append(QJsonObject{{u"id"_s, newId("w")},
                                 {u"name"_s, me.name},
                                 {u"phone"_s, me.phone},
                                 {u"services"_s, QJsonArray{}},
                                 {u"providerId"_s, id},
                                 {u"salonRole"_s, u"director"_s}});
    me.role = u"director"_s;
    me.providerId = id;
    return ok(access(me));
}

// Opens another place in the director's network as a copy of his home place: services, prices,
// hours and contacts are taken over, while what belongs to one address is cleared. No staff is
// copied.
FakeReply DemoServer::openBranch(Account& me, const QJsonObject& body)
{
    const QString name = textOf(body, "name"_L1, "invalid_name").trimmed();
    if (me.role != u"director")
        return fail(403, "forbidden");
    if (name.isEmpty())
        return fail(400, "invalid_name");
    const int home = indexOf(m_providers, me.providerId);
    if (home < 0)
        return fail(404, "not_found");
    QString network = m_providers.at(home).value("networkId"_L1).toString();
    // A place gets a network id when its first branch is opened. It is written to the home place
    // too, because manages() compares the two ids and would otherwise not let the director into
    // the branch.
    if (network.isEmpty()) {
        network = u"net-"_s + me.providerId;
        m_providers[home].insert(u"networkId"_s, network);
    }
    // The copy is taken after the network id was written, so the branch inherits it. Copying
    // earlier would leave the first branch outside the network.
    QJsonObject branch = m_providers.at(home);
    const QString id = newId("place");
    branch.insert(u"id"_s, id);
    branch.insert(u"name"_s, name);
    branch.insert(u"address"_s, QString());
    branch.insert(u"photos"_s, QJsonArray{});
    branch.insert(u"rating"_s, 0);
    // If the home place has been closed, its copy would be closed as well; without the field the
    // branch is open.
    branch.remove("closedAt"_L1);
    m_providers.append(branch);
    return ok(QJsonObject{{u"id"_s, id}, {u"name"_s, name}});
}

// ---------------------------------------------------------------------------------------------
// Lookups and rules

DemoServer::Account* DemoServer::caller(const RecordedRequest& request)
{
    // The prefix is compared with its capital letter and its space, seven characters in all, which
    // is why the token begins at position 7.
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return nullptr;
    // A token that has ended gives an empty string and hence null, and so does one whose account
    // is gone. Handlers therefore meet either an existing account or none.
    const QString digits = m_tokens.value(QString::fromUtf8(header.mid(7)));
    return digits.isEmpty() ? nullptr : accountByDigits(digits);
}

// The pointer leads into m_accounts and stays usable until an account is added or removed. Digits
// are unique in the list, as registerAccount() refuses a known phone.
DemoServer::Account* DemoServer::accountByDigits(const QString& digits)
{
    for (Account& a : m_accounts) {
        if (a.digits == digits)
            return &a;
    }
    return nullptr;
}

// Accounts may have no address; the first condition keeps an empty search text from matching one
// of those. The comparison is exact, so the caller must pass the address in lower case.
DemoServer::Account* DemoServer::accountByEmail(const QString& email)
{
    for (Account& a : m_accounts) {
        if (!a.email.isEmpty() && a.email == email)
            return &a;
    }
    return nullptr;
}

// Position of the record with this id, or -1. Callers that write need the position rather than a
// pointer, and it is valid until the list is changed by a removal.
int DemoServer::indexOf(const QList<QJsonObject>& list, const QString& id) const
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).value("id"_L1).toString() == id)
            return int(i);
    }
    return -1;
}

// Null for an unknown id. A closed place is still found, so callers that need an open one check
// "closedAt" themselves. The pointer must not be used after m_providers has grown or changed.
const QJsonObject* DemoServer::place(const QString& id) const
{
    const int i = indexOf(m_providers, id);
    return i < 0 ? nullptr : &m_providers.at(i);
}

// Staff of the place (any role) and directors of its network.
bool DemoServer::manages(const Account& account, const QString& placeId) const
{
    // A client has no role and manages nothing, and an empty place id is refused before it could
    // be compared with an account's empty one.
    if (account.role.isEmpty() || placeId.isEmpty())
        return false;
    if (account.providerId == placeId)
        return true;
    // Other staff are bound to their own place; only a director reaches further, to the places
    // with the same network id.
    if (account.role != u"director")
        return false;
    const QJsonObject* home = place(account.providerId);
    const QJsonObject* other = place(placeId);
    const QString network = home ? home->value("networkId"_L1).toString() : QString();
    // The check for an empty network is essential: two independent places both lack the id, and
    // comparing the empty texts would give each director the other's place.
    return other && !network.isEmpty() && other->value("networkId"_L1).toString() == network;
}

// Changing the team, the services, the page and the payouts: directors and admins.
bool DemoServer::runsTeam(const Account& account, const QString& placeId) const
{
    // An admin passes for his own place alone, since manages() opens the rest of the network to
    // directors. A master passes manages() but not this.
    return (account.role == u"director" || account.role == u"admin") && manages(account, placeId);
}

// The bookable staff of a place: cards with at least one service, in the order of m_workers.
// plan() takes the first free one, so this order also decides who gets a visit when nobody was
// named.
QList<QJsonObject> DemoServer::mastersOf(const QString& placeId) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& w : m_workers) {
        if (w.value("providerId"_L1).toString() == placeId && !w.value("services"_L1).toArray().isEmpty())
            out.append(w);
    }
    return out;
}

// Length of a booking with its services done one after another. A 60-minute haircut with 30-minute
// brows gives 90. Services no longer known add nothing, and the result is at least 15, so a
// booking whose services are all gone still takes up some time.
int DemoServer::minutesOf(const QJsonObject& booking) const
{
    QJsonArray ids = booking.value("serviceIds"_L1).toArray();
    if (ids.isEmpty())
        ids.append(booking.value("serviceId"_L1));
    qint64 minutes = 0;
    for (const QJsonValue& id : std::as_const(ids)) {
        const int i = indexOf(m_services, id.toString());
        if (i < 0)
            continue;
        const QJsonObject& s = m_services.at(i);
        // An hourly service lasts as long as the booking says, else its own minimum, else an hour.
        // Its "duration" plays no part.
        if (s.value("hourly"_L1).toBool())
            minutes += booking.value("rentalMinutes"_L1).toInt(s.value("minMinutes"_L1).toInt(60));
        else
            minutes += s.value("duration"_L1).toInt(60);
    }
    return int(std::max<qint64>(minutes, 15));
}

// Tells whether the master has no other booking overlapping the given time. Bookings are matched
// by place and name, and the one named in exceptBooking is ignored, so that a visit can be moved
// by half an hour without colliding with itself.
bool DemoServer::masterFree(const QString& placeId, const QString& name, const QDateTime& from, const QDateTime& to,
                            const QString& exceptBooking) const
{
    for (const QJsonObject& b : m_bookings) {
        if (b.value("providerId"_L1).toString() != placeId || b.value("worker"_L1).toString() != name || !occupies(b) ||
            b.value("id"_L1).toString() == exceptBooking)
            continue;
        const auto start = parseIso(b.value("startAt"_L1).toString());
        if (!start)
            continue;
        const QDateTime end = start->addSecs(qint64(minutesOf(b)) * 60);
        // The end is exclusive: with a visit from 10:00 to 11:00, one from 11:00 to 12:00 is free
        // and one from 10:45 to 11:15 is not.
        if (*start < to && from < end)
            return false;
    }
    return true;
}

// The opening hours of a place on a day, or nothing when it cannot be visited: unknown or closed
// for good, no entry for that weekday, or opening times that are not valid. Callers treat all of
// these as a closed day.
std::optional<QJsonObject> DemoServer::hoursOn(const QString& placeId, const QDate& day) const
{
    const QJsonObject* p = place(placeId);
    if (!p || !p->value("closedAt"_L1).isUndefined())
        return std::nullopt;
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, while the keys are indexed from 0.
    const QJsonValue entry = p->value("schedule"_L1).toObject().value(weekdayKeys.at(day.dayOfWeek() - 1));
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject hours = entry.toObject();
    if (!at(day, hours.value("open"_L1).toString()).isValid() || !at(day, hours.value("close"_L1).toString()).isValid())
        return std::nullopt;
    return hours;
}

// Tells whether a visit lies within the opening hours and clear of the break. With 09:00 to 20:00
// and a break from 13:00 to 14:00, a visit from 12:00 to 13:00 fits, 12:30 to 13:30 does not, and
// neither does 19:30 to 20:30.
bool DemoServer::fitsHours(const QString& placeId, const QDateTime& from, const QDateTime& to) const
{
    // Hours are local clock times while bookings may arrive in UTC, so both ends are converted
    // first. The day is that of the start, so a visit running past midnight ends after closing and
    // is refused.
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    const QDate day = start.date();
    const auto hours = hoursOn(placeId, day);
    if (!hours)
        return false;
    const QDateTime breakStart = at(day, hours->value("breakStart"_L1).toString());
    const QDateTime breakEnd = at(day, hours->value("breakEnd"_L1).toString());
    if (breakStart.isValid() && breakEnd.isValid() && start < breakEnd && breakStart < end)
        return false;
    return start >= at(day, hours->value("open"_L1).toString()) && end <= at(day, hours->value("close"_L1).toString());
}

// Five minutes of grace, so a time picked a moment ago can still be confirmed. At 12:00 a start at
// 11:56 is accepted and one at 11:54 is past.
bool DemoServer::past(const QDateTime& start) const
{
    return start < m_now().addSecs(-5 * 60);
}

// Puts a seeded booking at the nearest time to the wanted one where it fits the hours and a
// capable master is free, between the two limits. On success it changes the start, the master and
// any actual times in the booking and returns true; otherwise the booking stays as it was.
bool DemoServer::placeSeeded(QJsonObject& booking, const QDateTime& earliest, const QDateTime& latest,
                             bool ownMasterOnly) const
{
    const QString placeId = booking.value("providerId"_L1).toString();
    const QString id = booking.value("id"_L1).toString();
    const auto wanted = parseIso(booking.value("startAt"_L1).toString());
    if (!wanted)
        return false;
    const qint64 length = qint64(minutesOf(booking)) * 60;
    // Cards name services by title, so the ids are translated first. Unlike in plan(), one master
    // has to do all services of the booking.
    QStringList titles;
    for (const QJsonValue& s : booking.value("serviceIds"_L1).toArray()) {
        const int i = indexOf(m_services, s.toString());
        if (i >= 0)
            titles.append(m_services.at(i).value("title"_L1).toString());
    }
    QStringList able;
    for (const QJsonObject& w : mastersOf(placeId)) {
        const QJsonArray does = w.value("services"_L1).toArray();
        if (std::all_of(titles.begin(), titles.end(), [&](const QString& t) { return does.contains(t); }))
            able.append(w.value("name"_L1).toString());
    }
    const QString own = booking.value("worker"_L1).toString();
    // The master the booking already names goes first if he can do the work, so he keeps it
    // whenever he is free at the time tried.
    if (able.removeAll(own) > 0)
        able.prepend(own);
    // Just that master is kept, or nobody if he cannot do the services, in which case the search
    // below finds nothing and returns false.
    if (ownMasterOnly)
        able = able.mid(0, able.value(0) == own ? 1 : 0);
    // On the quarter hour, then a quarter further each way in turn.
    const QDateTime local = wanted->toLocalTime();
    // Integer division rounds down to the quarter hour: 10:50 becomes 10:45.
    const QDateTime first(local.date(), QTime(local.time().hour(), local.time().minute() / 15 * 15));
    constexpr qint64 quarter = 15 * 60;
    // Enough quarters to get from the start to the farther of the two limits, plus one for the
    // part lost in the division. Times outside the limits are skipped in the loop.
    const qint64 reach = std::max(std::abs(first.secsTo(earliest)), std::abs(first.secsTo(latest))) / quarter + 1;
    for (qint64 k = 0; k <= 2 * reach; ++k) {
        // Turns 0, 1, 2, 3, 4 into 0, -1, 1, -2, 2, so the search moves outwards and the first hit
        // is the nearest, with the earlier time tried first at equal distance.
        const qint64 steps = (k + 1) / 2 * (k % 2 ? -1 : 1);
        const QDateTime t = first.addSecs(steps * quarter);
        if (t < earliest || t > latest || !fitsHours(placeId, t, t.addSecs(length)))
            continue;
        for (const QString& name : std::as_const(able)) {
            if (!masterFree(placeId, name, t, t.addSecs(length), id))
                continue;
            // Measured from the wanted time, not the rounded one, so actual times keep their
            // distance to the start: a visit moved from 10:50 to 11:00 has its actual start and
            // end moved by ten minutes too.
            const qint64 shift = wanted->secsTo(t);
            for (const char* key : {"actualStartAt", "actualEndAt"}) {
                if (const auto actual = parseIso(booking.value(QLatin1StringView(key)).toString()))
                    booking.insert(QLatin1StringView(key), iso(actual->addSecs(shift)));
            }
            booking.insert(u"startAt"_s, iso(t));
            booking.insert(u"worker"_s, name);
            return true;
        }
    }
    return false;
}

// Finds a master and a time for each service of a visit, or nothing if a single one cannot be
// placed. The slot list, new bookings and moves all rely on it. Nothing is stored here; the caller
// turns the parts into bookings.
std::optional<QList<DemoServer::Part>> DemoServer::plan(const QString& placeId, const QStringList& serviceIds,
                                                        const QDateTime& start, std::optional<int> minutes,
                                                        bool together, const std::optional<QString>& worker,
                                                        const QString& exceptBooking) const
{
    const QDateTime local = start.toLocalTime();
    if (!hoursOn(placeId, local.date()) || serviceIds.isEmpty())
        return std::nullopt;
    const QList<QJsonObject> masters = mastersOf(placeId);

    QList<Part> parts;
    // The cursor is where the next service begins when they are done in turn. Haircut and manicure
    // at 10:00 give 10:00 to 11:00 and 11:00 to 12:30; done together, both begin at 10:00.
    QDateTime cursor = local;
    for (const QString& id : serviceIds) {
        const int si = indexOf(m_services, id);
        if (si < 0)
            return std::nullopt;
        const QJsonObject& s = m_services.at(si);
        // The chosen minutes apply to hourly services; the others last as long as their record
        // says. The floor of 15 minutes below is the same as in minutesOf(), so a plan and the
        // stored booking take up the same time.
        const int length = s.value("hourly"_L1).toBool() ? minutes.value_or(s.value("minMinutes"_L1).toInt(60))
                                                         : s.value("duration"_L1).toInt(60);
        const QDateTime from = together ? local : cursor;
        const QDateTime to = from.addSecs(qint64(std::max(length, 15)) * 60);
        // Each part is checked by itself, so a visit in turn whose second service would reach into
        // the break fails as a whole. The plan does not jump over the break.
        if (!fitsHours(placeId, from, to))
            return std::nullopt;

        const QString title = s.value("title"_L1).toString();
        QList<QJsonObject> able;
        for (const QJsonObject& w : masters) {
            if (w.value("services"_L1).toArray().contains(title))
                able.append(w);
        }
        // A named master who does the service is the only choice; otherwise anyone who does it.
        if (worker) {
            QList<QJsonObject> named;
            for (const QJsonObject& w : std::as_const(able)) {
                // The master may be given by name or by card id; bookings store the name.
                if (w.value("name"_L1).toString() == *worker || w.value("id"_L1).toString() == *worker)
                    named.append(w);
            }
            // If the named master does not do this service, the others stay in the running, so one
            // visit can be shared: he does his part and somebody else the rest. Callers that
            // insist on one person have to check the parts.
            if (!named.isEmpty())
                able = named;
        }
        std::optional<QString> chosen;
        for (const QJsonObject& w : std::as_const(able)) {
            const QString name = w.value("name"_L1).toString();
            if (!masterFree(placeId, name, from, to, exceptBooking))
                continue;
            // The parts found so far are not among the bookings yet, so masterFree() cannot see
            // them. Without this check two services done at once could go to the same master.
            const bool clash = std::any_of(parts.begin(), parts.end(), [&](const Part& part) {
                return part.worker == name && part.start < to && from < part.end;
            });
            if (!clash) {
                // The first free master in staff order is taken, and the choice is not
                // reconsidered for later services.
                chosen = name;
                break;
            }
        }
        if (!chosen)
            return std::nullopt;
        parts.append(Part{id, *chosen, from, to});
        cursor = to;
    }
    return parts;
}

// Puts a notice at the top of a person's list; the app reads them newest first. Without digits
// there is nobody to tell, and the call does nothing.
void DemoServer::addNotice(const QString& digits, const QString& kind, const QString& title, const QString& text)
{
    if (digits.isEmpty())
        return;
    QJsonArray& list = m_notices[digits];
    list.prepend(QJsonObject{{u"id"_s, newId("n")}, {u"kind"_s, kind}, {u"title"_s, title}, {u"text"_s, text},
                             {u"at"_s, iso(m_now())}});
    // The list is kept to 100 entries by dropping from the end, where the oldest are.
    while (list.size() > 100)
        list.removeLast();
}

// Recomputes a place's average from its reviews and has to follow each change to m_ratings, since
// the rating is stored in the place and not worked out on reading.
void DemoServer::refreshRating(const QString& placeId)
{
    const int i = indexOf(m_providers, placeId);
    if (i < 0)
        return;
    int count = 0;
    int sum = 0;
    for (const QJsonObject& r : std::as_const(m_ratings)) {
        if (r.value("providerId"_L1).toString() == placeId) {
            ++count;
            sum += r.value("stars"_L1).toInt();
        }
    }
    // Multiplying by ten before rounding keeps one decimal: 5 and 4 stars give 4.5, while 5, 4 and
    // 4 give 4.33, stored as 4.3. A place without reviews gets 0 and avoids a division by zero.
    m_providers[i].insert(u"rating"_s, count ? std::round(10.0 * sum / count) / 10.0 : 0.0);
}

// ---------------------------------------------------------------------------------------------
// Free times and the day calendar

FakeReply DemoServer::slots(const QString& placeId, const RecordedRequest& request) const
{
    // Lists the possible starts for a set of services, day by day. All parameters are checked
    // first, so the loop below works with sound values and a limited number of days.
    const QJsonObject* p = place(placeId);
    if (!p)
        return fail(404, "not_found");
    const QDate first = QDate::fromString(request.queryValue(u"date"_s), u"yyyy-MM-dd"_s);
    if (!first.isValid())
        return fail(400, "invalid_date");
    const QStringList ids = request.queryValue(u"serviceIds"_s).split(u',', Qt::SkipEmptyParts);
    const QJsonArray offered = p->value("serviceIds"_L1).toArray();
    if (ids.isEmpty() || ids.size() > 10)
        return fail(400, "invalid_services");
    // The place must offer each service asked for; one that exists elsewhere is refused, just as
    // createBooking() would refuse it.
    for (const QString& id : ids) {
        if (!offered.contains(id))
            return fail(400, "invalid_services");
    }
    // Without the parameter a month of 30 days is shown. If it is given it must be a whole number
    // within the limits; text fails the conversion and is refused instead of being read as 0.
    bool daysOk = true;
    const int days = request.hasQueryItem(u"days"_s) ? request.queryValue(u"days"_s).toInt(&daysOk) : 30;
    if (!daysOk || days < 1 || days > maxDays)
        return fail(400, "invalid_days");
    // Stays empty when not asked for, so that plan() falls back to each hourly service's own
    // minimum.
    std::optional<int> minutes;
    if (request.hasQueryItem(u"minutes"_s)) {
        bool numeric = false;
        const int value = request.queryValue(u"minutes"_s).toInt(&numeric);
        if (!numeric || value < 15 || value > 24 * 60)
            return fail(400, "invalid_minutes");
        minutes = value;
    }
    const bool together = request.queryValue(u"together"_s) == u"1";
    const QDateTime now = m_now();

    QJsonArray out;
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        const auto hours = hoursOn(placeId, day);
        // Every day gets an entry, also a closed one, with an empty list of slots. The app can
        // then tell "closed" from "nothing left today".
        QJsonObject entry{{u"date"_s, dateKey(day)}, {u"closed"_s, !hours.has_value()}};
        QJsonArray daySlots;
        if (hours) {
            const QDateTime close = at(day, hours->value("close"_L1).toString());
            // Starts are counted from the opening time in fixed steps up to closing. One that is
            // too late for the length of the visit is still listed, but plan() finds it does not
            // fit and it is marked as not available.
            for (QDateTime t = at(day, hours->value("open"_L1).toString()); t < close; t = t.addSecs(stepMinutes * 60)) {
                if (t < now)
                    continue;
                daySlots.append(freeSlot(placeId, ids, t, minutes, together));
            }
        }
        entry.insert(u"slots"_s, daySlots);
        out.append(entry);
    }
    return ok(out);
}

// The masters who could do the whole visit themselves, one service after another, from this start.
// Each is tried with plan() as the named master.
QStringList DemoServer::mastersAlone(const QString& placeId, const QStringList& serviceIds, const QDateTime& start,
                                     std::optional<int> minutes) const
{
    QStringList out;
    for (const QJsonObject& w : mastersOf(placeId)) {
        const QString name = w.value("name"_L1).toString();
        const auto parts = plan(placeId, serviceIds, start, minutes, false, name, QString());
        // plan() may give a service to someone else if the named master does not do it, so a plan
        // alone proves nothing. All its parts must carry his name.
        if (parts && std::all_of(parts->begin(), parts->end(), [&](const Part& p) { return p.worker == name; }))
            out.append(name);
    }
    return out;
}

QJsonObject DemoServer::freeSlot(const QString& placeId, const QStringList& serviceIds, const QDateTime& start,
                                 std::optional<int> minutes, bool together) const
{
    // One entry of the slot list: whether the start can be booked and by whom, and for a shared
    // visit who does which part.
    QJsonObject slot{{u"startAt"_s, iso(start)}};
    // One master doing the whole visit in turn: the masters free for it, no plan.
    if (!together || serviceIds.size() == 1) {
        const QStringList alone = mastersAlone(placeId, serviceIds, start, minutes);
        // With one service this answer is final, even if nobody is free, since a plan could find
        // no one either. With several services and nobody to do them all, the search goes on to
        // share them out.
        if (!alone.isEmpty() || serviceIds.size() == 1) {
            slot.insert(u"available"_s, !alone.isEmpty());
            slot.insert(u"workers"_s, QJsonArray::fromStringList(alone));
            return slot;
        }
    }
    // Otherwise a plan of who does what, at once or one after another.
    const auto parts = plan(placeId, serviceIds, start, minutes, together, std::nullopt, QString());
    QJsonArray workers;
    QJsonArray planned;
    if (parts) {
        // A master doing two parts appears once in "workers" but in both entries of the plan, each
        // with its own start and end.
        for (const Part& part : *parts) {
            if (!workers.contains(part.worker))
                workers.append(part.worker);
            planned.append(QJsonObject{{u"serviceIds"_s, QJsonArray{part.serviceId}},
                                       {u"worker"_s, part.worker},
                                       {u"startAt"_s, iso(part.start)},
                                       {u"endAt"_s, iso(part.end)}});
        }
        slot.insert(u"plan"_s, planned);
    }
    // Reached for a shared visit. Without a plan the slot is marked as taken, its workers are
    // empty and the "plan" key is missing.
    slot.insert(u"available"_s, parts.has_value());
    slot.insert(u"workers"_s, workers);
    return slot;
}

void DemoServer::seedVisitOptions()
{
    // Visits of several services may be done by several masters at once.
    const int i = indexOf(m_providers, QString::fromLatin1(salonId));
    // The index is used without a check, so seed() has to call this after the salon has been
    // added. The men's haircut is not among these services.
    m_providers[i].insert(u"togetherServices"_s, QJsonArray{u"s-haircut"_s, u"s-color"_s, u"s-manicure"_s,
                                                            u"s-pedicure"_s, u"s-brows"_s});
}

FakeReply DemoServer::calendar(const QString& placeId, const RecordedRequest& request) const
{
    // One day of a place with the free stretches of each master. It shows no bookings, so it can
    // be answered without a session and gives away no client's name or phone.
    if (!place(placeId))
        return fail(404, "not_found");
    const QDate day = QDate::fromString(request.queryValue(u"date"_s), u"yyyy-MM-dd"_s);
    if (!day.isValid())
        return fail(400, "invalid_date");
    const auto hours = hoursOn(placeId, day);
    // A closed day is a normal answer, not an error; the hours are null and no masters are listed.
    if (!hours)
        return ok(QJsonObject{{u"closed"_s, true}, {u"workingHours"_s, QJsonValue()}, {u"workers"_s, QJsonArray{}}});

    const QDateTime open = at(day, hours->value("open"_L1).toString());
    const QDateTime close = at(day, hours->value("close"_L1).toString());
    const QDateTime breakStart = at(day, hours->value("breakStart"_L1).toString());
    const QDateTime breakEnd = at(day, hours->value("breakEnd"_L1).toString());
    QJsonArray workers;
    for (const QJsonObject& w : mastersOf(placeId)) {
        const QString name = w.value("name"_L1).toString();
        QList<QPair<QDateTime, QDateTime>> busy;
        // The break is treated like a booking of each master, so the free stretches end before it
        // and begin again after it.
        if (breakStart.isValid() && breakEnd.isValid())
            busy.append({breakStart, breakEnd});
        for (const QJsonObject& b : m_bookings) {
            if (b.value("providerId"_L1).toString() != placeId || b.value("worker"_L1).toString() != name || !occupies(b))
                continue;
            const auto start = parseIso(b.value("startAt"_L1).toString());
            // Compared by local date, as the stored time may fall on another date in UTC.
            if (start && start->toLocalTime().date() == day)
                busy.append({start->toLocalTime(), start->toLocalTime().addSecs(qint64(minutesOf(b)) * 60)});
        }
        // The sweep below depends on the order by start time; a later entry must not begin before
        // an earlier one.
        std::sort(busy.begin(), busy.end());
        QJsonArray windows;
        // Everything before the cursor is settled. Open 09:00 to 20:00 with a booking from 11:30
        // to 13:00 and a break until 14:00 gives 09:00 to 11:30 and 14:00 to 20:00; the booking
        // and the break touch, so nothing lies between them.
        QDateTime cursor = open;
        for (const auto& [from, to] : std::as_const(busy)) {
            if (from > cursor)
                windows.append(QJsonObject{{u"startAt"_s, iso(cursor)}, {u"endAt"_s, iso(std::min(from, close))}});
            // The later of the two, since a short entry can lie inside a longer one and must not
            // pull the cursor back into busy time.
            cursor = std::max(cursor, to);
        }
        if (cursor < close)
            windows.append(QJsonObject{{u"startAt"_s, iso(cursor)}, {u"endAt"_s, iso(close)}});
        workers.append(QJsonObject{{u"name"_s, name}, {u"freeWindows"_s, windows}});
    }
    return ok(QJsonObject{{u"closed"_s, false}, {u"workingHours"_s, *hours}, {u"workers"_s, workers}});
}

// ---------------------------------------------------------------------------------------------
// Bookings

FakeReply DemoServer::createBooking(Account& me, const QJsonObject& body)
{
    // Checks the whole request first and then stores one booking for each service. No id is taken
    // and no record added before the last check, so a refused request leaves no trace.
    const QString placeId = textOf(body, "providerId"_L1);
    const QJsonObject* p = place(placeId);
    if (!p || !p->value("closedAt"_L1).isUndefined())
        return fail(404, "not_found");
    const QStringList ids = textsOf(body, "serviceIds"_L1, "invalid_services");
    // The services come from the place's own list, between one and ten of them, the same limits
    // slots() applies.
    const QJsonArray offered = p->value("serviceIds"_L1).toArray();
    if (ids.isEmpty() || ids.size() > 10)
        return fail(400, "invalid_services");
    for (const QString& id : ids) {
        if (!offered.contains(id))
            return fail(400, "invalid_services");
    }
    const auto start = timeOf(body, "startAt"_L1);
    if (!start)
        return fail(400, "invalid_time");
    if (past(*start))
        return fail(409, "past_time");
    const auto minutes = wholeOf(body, "rentalMinutes"_L1, "invalid_minutes");
    if (minutes && (*minutes < 15 || *minutes > 24 * 60))
        return fail(400, "invalid_minutes");
    // Kept apart from an absent value: with no minutes given, hourly services use their own
    // minimum.
    const std::optional<int> rental = minutes ? std::optional<int>(int(*minutes)) : std::nullopt;
    const QString worker = textOf(body, "worker"_L1, "invalid_worker");
    const bool together = body.value("together"_L1).toBool();
    // The visit's length: its services one after another, or the longest when done at once.
    int span = 0;
    // Each service is measured by a small booking of its own. A 60-minute haircut with 30-minute
    // brows takes 90 minutes in turn and 60 at once.
    for (const QString& id : ids) {
        QJsonObject one{{u"serviceIds"_s, QJsonArray{id}}};
        if (rental)
            one.insert(u"rentalMinutes"_s, *rental);
        span = together ? std::max(span, minutesOf(one)) : span + minutesOf(one);
    }
    // plan() checks the hours as well, but its empty result does not say why. Asking here first
    // lets the client hear "outside working hours" instead of "busy".
    if (!fitsHours(placeId, *start, start->addSecs(qint64(span) * 60)))
        return fail(409, "outside_working_hours");
    const QString promo = textOf(body, "promoCode"_L1).trimmed();
    // A code the service does not know refuses the booking; a known one keeps what its quote gave.
    std::optional<QJsonObject> promoQuoted;
    if (!promo.isEmpty()) {
        // The quote is taken from the place's own prices and for the whole visit, not from an
        // amount sent by the app, so the discount stored matches what the services cost here.
        promoQuoted = quote(promo, priceAt(placeId, ids, rental));
        if (!promoQuoted)
            return fail(409, "promo_not_found");
    }

    // Whoever manages the place books on behalf of a client and must name his phone; anyone else
    // books for himself. The same request body therefore means different things for the two.
    const bool byPlace = manages(me, placeId);
    QString clientName = textOf(body, "clientName"_L1).trimmed().left(100);
    QString clientPhone = textOf(body, "clientPhone"_L1).trimmed();
    // A staff member cannot enter himself as the client of his own place.
    if (byPlace && digitsOf(clientPhone) == me.digits)
        return fail(409, "own_place");
    if (!byPlace) {
        // A client books for himself.
        clientPhone = me.phone;
        if (clientName.isEmpty())
            clientName = me.name;
    } else if (digitsOf(clientPhone).size() < 9) {
        // Nine digits are enough here, a local number without the country code, since the place
        // may have noted it that way.
        return fail(400, "invalid_phone");
    }
    // A client's booking waits for the place's answer whatever status he sends. The place may
    // choose between the two opening states, and anything else from it becomes "booked".
    QString status = byPlace ? textOf(body, "status"_L1) : u"pendingApproval"_s;
    if (status != u"booked" && status != u"pendingApproval")
        status = u"booked"_s;

    // An empty worker means no preference. Between the app showing a slot and this call someone
    // else may have taken it, so the time is planned anew and not trusted from the list.
    const auto parts = plan(placeId, ids, *start, rental, together,
                            worker.isEmpty() ? std::nullopt : std::optional<QString>(worker), QString());
    if (!parts)
        return fail(409, "slot_busy");

    // Parts of one visit are separate bookings, joined by a group id so that the app can show them
    // as one. A visit with a single service needs none.
    const QString group = parts->size() > 1 ? newId("g") : QString();
    QJsonArray made;
    for (const Part& part : *parts) {
        QJsonObject b{{u"id"_s, newId("b")},
                      {u"providerId"_s, placeId},
                      {u"clientName"_s, clientName},
                      {u"clientPhone"_s, clientPhone},
                      {u"serviceIds"_s, QJsonArray{part.serviceId}},
                      {u"serviceId"_s, part.serviceId},
                      {u"startAt"_s, iso(part.start)},
                      {u"status"_s, status},
                      {u"worker"_s, part.worker},
                      {u"reviewable"_s, false},
                      {u"bookedByPlace"_s, byPlace},
                      {u"createdAt"_s, iso(m_now())}};
        // Stored with each part, since minutesOf() reads the length of an hourly service from the
        // booking and would otherwise fall back to the minimum.
        if (minutes)
            b.insert(u"rentalMinutes"_s, *minutes);
        if (!group.isEmpty())
            b.insert(u"groupId"_s, group);
        // The discount covers the whole visit, so it goes on the first part alone; on each of them
        // it would be counted several times.
        if (promoQuoted && made.isEmpty())
            b.insert(u"promo"_s, QJsonObject{{u"code"_s, promo},
                                             {u"discount"_s, promoQuoted->value("discount"_L1)},
                                             {u"finalPrice"_s, promoQuoted->value("finalPrice"_L1)},
                                             {u"status"_s, u"pending"_s}});
        m_bookings.append(b);
        made.append(b);
    }
    // The reply is the first booking with the full list added, so an app that expects one booking
    // can read it and one that knows groups finds them all.
    QJsonObject reply = made.first().toObject();
    reply.insert(u"bookings"_s, made);
    return ok(reply);
}

// Changes a booking's time, state or payment, with different rights for the place and the client.
// Fields missing from the request stay as they are. The reply is the booking as stored afterwards.
FakeReply DemoServer::updateBooking(Account& me, const QString& id, const QJsonObject& body)
{
    const int i = indexOf(m_bookings, id);
    if (i < 0)
        return fail(404, "not_found");
    // The work is done on a copy that is written back after the last check, so a request that
    // fails halfway changes nothing.
    QJsonObject b = m_bookings.at(i);
    const QString placeId = b.value("providerId"_L1).toString();
    const bool byPlace = manages(me, placeId);
    // Compared by digits, since the phone in the booking may contain spaces while the account's
    // key does not.
    const bool own = digitsOf(b.value("clientPhone"_L1).toString()) == me.digits;
    if (!byPlace && !own)
        return fail(403, "forbidden");

    // The old state is needed twice: for what a client may still do, and to see afterwards whether
    // there is something to tell him.
    const QString before = b.value("status"_L1).toString();
    QString status = textOf(body, "status"_L1, "invalid_status");
    if (!status.isEmpty() && !statusNames.contains(status))
        return fail(400, "invalid_status");
    const auto start = timeOf(body, "startAt"_L1);
    const bool moving = start.has_value();

    if (!byPlace) {
        // A client may cancel a visit that has not started, or propose another time.
        static const QStringList open{u"pendingApproval"_s, u"booked"_s, u"pendingMove"_s, u"moved"_s};
        if (!open.contains(before))
            return fail(409, "too_late");
        // A new time proposed by the client needs the place's approval again, even if the visit
        // was already confirmed and whatever status he sent along. Without a new time, cancelling
        // is all he can do.
        if (moving)
            status = u"pendingApproval"_s;
        else if (status != u"canceled")
            return fail(403, "forbidden");
        // Actual times, payment and reminders are the place's own records. A client who sends one
        // is refused, not ignored, so that he does not believe it was saved.
        for (const char* key : {"actualStartAt", "actualEndAt", "paidAmount", "remind"}) {
            if (body.contains(QLatin1StringView(key)))
                return fail(403, "forbidden");
        }
    }

    if (moving) {
        const QJsonValue w = body.value("worker"_L1);
        if (!w.isUndefined() && !w.isNull() && !w.isString())
            return fail(400, "invalid_worker");
        // A missing, null or empty worker means that anyone suitable will do, which may hand the
        // visit to another master when it is moved.
        const std::optional<QString> worker = w.isString() && !w.toString().isEmpty() ? std::optional<QString>(w.toString())
                                                                                     : std::nullopt;
        if (past(*start))
            return fail(409, "past_time");
        QStringList ids;
        for (const QJsonValue& s : b.value("serviceIds"_L1).toArray())
            ids.append(s.toString());
        const QJsonValue rental = b.value("rentalMinutes"_L1);
        // The booking's own id is passed as the exception, so its present time does not stand in
        // the way of a small shift. An hourly booking keeps the length it was made with.
        const auto parts = plan(placeId, ids, *start, rental.isDouble() ? std::optional<int>(rental.toInt()) : std::nullopt,
                                false, worker, id);
        if (!parts) {
            // plan() gives no reason, so it is found out afterwards: if the time fits the opening
            // hours, it must be the masters who are busy.
            const bool inHours = fitsHours(placeId, *start, start->addSecs(qint64(minutesOf(b)) * 60));
            return fail(409, inHours ? "slot_busy" : "outside_working_hours");
        }
        b.insert(u"startAt"_s, iso(parts->first().start));
        b.insert(u"worker"_s, parts->first().worker);
        // A move without a state gets one that fits who made it: "moved" from the place,
        // "pendingApproval" from the client.
        if (status.isEmpty())
            status = byPlace ? u"moved"_s : u"pendingApproval"_s;
    }
    if (const auto t = timeOf(body, "actualStartAt"_L1))
        b.insert(u"actualStartAt"_s, iso(*t));
    if (const auto t = timeOf(body, "actualEndAt"_L1))
        b.insert(u"actualEndAt"_s, iso(*t));
    if (const auto paid = wholeOf(body, "paidAmount"_L1, "invalid_amount")) {
        if (*paid < 0)
            return fail(400, "invalid_amount");
        b.insert(u"paidAmount"_s, *paid);
    }
    if (body.contains("remind"_L1)) {
        const QString remind = textOf(body, "remind"_L1, "invalid_remind");
        if (remind != u"late" && remind != u"working")
            return fail(400, "invalid_remind");
        // The question about the visit comes back in 15 minutes, whether the client is late or the
        // work is still going on; a late client is also marked as such.
        b.insert(u"askAgainAt"_s, iso(m_now().addSecs(15 * 60)));
        if (remind == u"late")
            b.insert(u"clientLate"_s, true);
    }
    if (!status.isEmpty()) {
        b.insert(u"status"_s, status);
        // Finishing a visit opens it for a review; createRating() closes it again.
        if (status == u"completed")
            b.insert(u"reviewable"_s, true);
    }
    m_bookings[i] = b;

    // The client hears about the place's decisions.
    if (byPlace && !own && status != before && !status.isEmpty()) {
        const QJsonObject* p = place(placeId);
        const QString where = p ? p->value("name"_L1).toString() : QString();
        const QString when = b.value("startAt"_L1).toString();
        const auto local = parseIso(when);
        // The time is shown in local time. It is read from the updated booking, so after a move
        // the notice names the new time.
        const QString whenText = local ? local->toLocalTime().toString(u"dd.MM HH:mm"_s) : QString();
        const QString digits = digitsOf(b.value("clientPhone"_L1).toString());
        if (status == u"booked" && before == u"pendingApproval")
            addNotice(digits, u"booked"_s, u"Запись подтверждена"_s, where + u", "_s + whenText);
        else if (status == u"canceled")
            addNotice(digits, u"canceled"_s, u"Запись отменена"_s, where + u", "_s + whenText);
        else if (status == u"moved" || status == u"pendingMove")
            addNotice(digits, u"move"_s, u"Запись перенесена"_s, where + u", "_s + whenText);
    }
    return ok(b);
}

FakeReply DemoServer::createRating(Account& me, const QJsonObject& body)
{
    // Stores a client's review of a finished visit, closes the visit for further prompts and
    // brings the place's average up to date.
    const QString bookingId = textOf(body, "appointmentId"_L1);
    const int bi = indexOf(m_bookings, bookingId);
    if (bi < 0)
        return fail(404, "not_found");
    const QJsonObject& b = m_bookings.at(bi);
    // The client of the visit alone may review it; the place's staff are refused even though they
    // can see the booking.
    if (digitsOf(b.value("clientPhone"_L1).toString()) != me.digits)
        return fail(403, "forbidden");
    if (b.value("status"_L1).toString() != u"completed")
        return fail(409, "not_reviewable");
    const auto stars = wholeOf(body, "stars"_L1, "invalid_stars");
    if (!stars || *stars < 1 || *stars > 5)
        return fail(400, "invalid_stars");
    const QString workerId = textOf(body, "workerId"_L1);
    for (const QJsonObject& r : std::as_const(m_ratings)) {
        // One review for each pair of visit and worker. A review without a worker is stored with
        // null, which reads back as an empty text, so a second one of that kind is recognised too.
        if (r.value("appointmentId"_L1).toString() == bookingId && r.value("workerId"_L1).toString() == workerId)
            return fail(409, "already_reviewed");
    }
    const QString comment = textOf(body, "comment"_L1).trimmed().left(2000);
    const QStringList photos = textsOf(body, "photos"_L1);
    const bool anonymous = body.value("anonymous"_L1).toBool();
    const QString placeId = b.value("providerId"_L1).toString();
    m_ratings.append(QJsonObject{{u"id"_s, newId("r")},
                                 {u"providerId"_s, placeId},
                                 {u"appointmentId"_s, bookingId},
                                 {u"workerId"_s, textOrNull(workerId)},
                                 {u"photos"_s, QJsonArray::fromStringList(photos.mid(0, 10))},
                                 {u"clientName"_s, anonymous ? u"Клиент"_s : me.name},
                                 {u"stars"_s, *stars},
                                 {u"comment"_s, comment},
                                 {u"createdAt"_s, iso(m_now())}});
    m_bookings[bi].insert(u"reviewable"_s, false);
    // Has to follow the append above, because the average is computed from the list.
    refreshRating(placeId);
    return FakeReply::empty(204);
}

// ---------------------------------------------------------------------------------------------
// The place, its staff, services and payouts

FakeReply DemoServer::updateSalon(Account& me, const QString& placeId, const QJsonObject& body)
{
    // Changes the page of a place. Fields not sent stay as they are, and the reply has no body;
    // the app reads the new state separately.
    const int i = indexOf(m_providers, placeId);
    if (i < 0)
        return fail(404, "not_found");
    if (!runsTeam(me, placeId))
        return fail(403, "forbidden");
    QJsonObject p = m_providers.at(i);
    // A logo sent as null is taken away.
    if (body.contains("logo"_L1) && body.value("logo"_L1).isNull())
        p.remove(u"logo"_s);
    // Text fields are cut to 4000 characters instead of being refused. A logo sent as null was
    // taken away just above and is passed over here, so it does not come back as an empty text.
    for (const char* key : {"name", "category", "city", "district", "address", "description", "phone", "logo", "visibility"}) {
        const QLatin1StringView k(key);
        if (body.contains(k) && !(k == "logo"_L1 && body.value(k).isNull()))
            p.insert(k, textOf(body, k).left(4000));
    }
    for (const char* key : {"latitude", "longitude"}) {
        const QLatin1StringView k(key);
        if (!body.contains(k))
            continue;
        const QJsonValue v = body.value(k);
        if (!v.isDouble() || std::fabs(v.toDouble()) > 180)
            return fail(400, "invalid_location");
        p.insert(k, v);
    }
    // These objects replace the stored ones as a whole and are not merged: a schedule sent without
    // a weekday leaves the place closed on it, since hoursOn() finds no entry.
    for (const char* key : {"schedule", "socials", "priceOverrides"}) {
        const QLatin1StringView k(key);
        if (!body.contains(k))
            continue;
        if (!body.value(k).isObject())
            return fail(400, "invalid_input");
        p.insert(k, body.value(k));
    }
    // At most the first 30 photos are kept; the rest are dropped without an error.
    if (body.contains("photos"_L1))
        p.insert(u"photos"_s, QJsonArray::fromStringList(textsOf(body, "photos"_L1).mid(0, 30)));
    if (body.contains("togetherServices"_L1))
        p.insert(u"togetherServices"_s, QJsonArray::fromStringList(textsOf(body, "togetherServices"_L1)));
    if (body.contains("serviceIds"_L1)) {
        QJsonArray ids;
        for (const QString& id : textsOf(body, "serviceIds"_L1, "invalid_services")) {
            // One unknown service refuses the whole change, while a repeated one is simply taken
            // once.
            if (indexOf(m_services, id) < 0)
                return fail(400, "invalid_services");
            if (!ids.contains(id))
                ids.append(id);
        }
        p.insert(u"serviceIds"_s, ids);
    }
    if (body.contains("listed"_L1))
        p.insert(u"listed"_s, body.value("listed"_L1).toBool());
    // The copy replaces the record here, after all checks, so a bad field at the end does not
    // leave half of the others changed.
    m_providers[i] = p;
    return FakeReply::empty(204);
}

// Closes a branch for good and moves its staff to another place of the same network. The record
// stays, so its bookings and reviews still have a place to refer to.
FakeReply DemoServer::closeBranch(Account& me, const QString& placeId, const QJsonObject& body)
{
    const int i = indexOf(m_providers, placeId);
    if (i < 0)
        return fail(404, "not_found");
    const QString target = textOf(body, "moveStaffTo"_L1);
    if (me.role != u"director" || !manages(me, placeId))
        return fail(403, "forbidden");
    const QJsonObject* to = place(target);
    // The staff must go to a different place that exists, is open and is managed by the caller;
    // otherwise they would end up somewhere they cannot work.
    if (!to || target == placeId || !manages(me, target) || !to->value("closedAt"_L1).isUndefined())
        return fail(400, "invalid_target");
    if (!m_providers.at(i).value("closedAt"_L1).isUndefined())
        return fail(409, "already_closed");
    // This one field closes the place: hoursOn() then reports no hours, so no slots are offered,
    // and createBooking() answers that it does not exist.
    m_providers[i].insert(u"closedAt"_s, iso(m_now()));
    for (QJsonObject& w : m_workers) {
        if (w.value("providerId"_L1).toString() == placeId)
            w.insert(u"providerId"_s, target);
    }
    // Accounts follow their cards so that the staff can work at the new place. A director keeps
    // his home place and reaches the others through the network.
    for (Account& a : m_accounts) {
        if (a.providerId == placeId && a.role != u"director")
            a.providerId = target;
    }
    return FakeReply::empty(204);
}

// Adds a staff card and, if the phone belongs to nobody on the team yet, an invitation for it. The
// card can be booked at once; the person's own access begins with accepting.
FakeReply DemoServer::createWorker(Account& me, const QJsonObject& body)
{
    const QString placeId = textOf(body, "providerId"_L1);
    if (!runsTeam(me, placeId))
        return fail(403, "forbidden");
    const QString name = textOf(body, "name"_L1, "invalid_name").trimmed();
    if (name.isEmpty() || name.size() > 100)
        return fail(400, "invalid_name");
    // Bookings refer to a master by name, so two people of the same name at one place would share
    // a calendar. In different places the name may repeat.
    for (const QJsonObject& w : std::as_const(m_workers)) {
        if (w.value("providerId"_L1).toString() == placeId && w.value("name"_L1).toString() == name)
            return fail(409, "name_taken");
    }
    m_workers.append(QJsonObject{{u"id"_s, newId("w")},
                                 {u"name"_s, name},
                                 {u"phone"_s, textOf(body, "phone"_L1, "invalid_phone").trimmed()},
                                 {u"services"_s, QJsonArray::fromStringList(textsOf(body, "services"_L1))},
                                 {u"providerId"_s, placeId},
                                 {u"salonRole"_s, u"master"_s},
                                 {u"experience"_s, wholeOf(body, "experience"_L1).value_or(0)},
                                 {u"payPercent"_s, 40},
                                 {u"payFixed"_s, 0},
                                 {u"photos"_s, QJsonArray{}}});
    // The person joins once they accept the invitation that goes with the card.
    const QString digits = digitsOf(m_workers.last().value("phone"_L1).toString());
    // Phones are compared by digits, so the same number typed with or without spaces is
    // recognised.
    const auto samePhone = [&](const QJsonObject& o) { return digitsOf(o.value("phone"_L1).toString()) == digits; };
    const bool member = std::any_of(m_members.begin(), m_members.end(), [&](const QJsonObject& m) {
        // Someone who has left the team may be invited again; a person who is still a member or
        // has an open invitation is not.
        return samePhone(m) && m.value("status"_L1) != u"terminated"_s;
    });
    const bool invited = std::any_of(m_invitations.begin(), m_invitations.end(), [&](const QJsonObject& i) {
        return samePhone(i) && i.value("status"_L1) == u"pending"_s;
    });
    // An invitation needs an organisation to join and a full number with the country code. If
    // either is missing the card is kept without one, and the request still succeeds.
    if (!organizationOf(me).isEmpty() && digits.size() >= 11 && !member && !invited)
        addInvitation(digits, name, u"staff"_s, {placeId}, m_workers.last().value("id"_L1).toString());
    return FakeReply::empty(204);
}

// Changes a staff card and keeps the person's account in step with it. Like the other updates it
// works on a copy and stores it after the last check.
FakeReply DemoServer::updateWorker(Account& me, const QString& id, const QJsonObject& body)
{
    const int i = indexOf(m_workers, id);
    if (i < 0)
        return fail(404, "not_found");
    QJsonObject w = m_workers.at(i);
    if (!runsTeam(me, w.value("providerId"_L1).toString()))
        return fail(403, "forbidden");
    for (const char* key : {"name", "phone", "avatar"}) {
        const QLatin1StringView k(key);
        if (body.contains(k))
            w.insert(k, textOf(body, k).trimmed().left(200));
    }
    for (const char* key : {"services", "photos"}) {
        const QLatin1StringView k(key);
        if (body.contains(k))
            w.insert(k, QJsonArray::fromStringList(textsOf(body, k)));
    }
    for (const char* key : {"experience", "payPercent", "payFixed"}) {
        const QLatin1StringView k(key);
        if (const auto v = wholeOf(body, k)) {
            // Amounts must not be negative, and the share of the revenue goes up to 100 percent.
            if (*v < 0 || (k == "payPercent"_L1 && *v > 100))
                return fail(400, "invalid_input");
            w.insert(k, *v);
        }
    }
    if (body.contains("salonRole"_L1)) {
        const QString role = textOf(body, "salonRole"_L1, "invalid_role");
        if (!roleNames.contains(role))
            return fail(400, "invalid_role");
        w.insert(u"salonRole"_s, role);
    }
    if (body.contains("providerId"_L1)) {
        const QString target = textOf(body, "providerId"_L1);
        // Moving someone needs the right to run both places: the one he leaves was checked above,
        // the new one here.
        if (!place(target) || !runsTeam(me, target))
            return fail(400, "invalid_target");
        w.insert(u"providerId"_s, target);
    }
    m_workers[i] = w;
    // The staff member's own account follows the role and the place.
    if (Account* a = accountByDigits(digitsOf(w.value("phone"_L1).toString())); a && !a->role.isEmpty()) {
        // Just an account that already has a role follows the card. A client whose phone is on a
        // card stays a client here; joining the team goes through the invitation.
        a->role = w.value("salonRole"_L1).toString();
        a->providerId = w.value("providerId"_L1).toString();
    }
    return FakeReply::empty(204);
}

// Removes a staff card and withdraws an open invitation that belongs to it. Past and future
// bookings keep the name they were stored with.
FakeReply DemoServer::deleteWorker(Account& me, const QString& id)
{
    const int i = indexOf(m_workers, id);
    if (i < 0)
        return fail(404, "not_found");
    // A reference into the list, usable up to the removal below.
    const QJsonObject& w = m_workers.at(i);
    if (!runsTeam(me, w.value("providerId"_L1).toString()))
        return fail(403, "forbidden");
    // A person cannot remove his own card, so a director does not lock himself out of the team.
    if (digitsOf(w.value("phone"_L1).toString()) == me.digits)
        return fail(409, "cannot_remove_self");
    // An invitation that came with the card goes with it.
    for (QJsonObject& invitation : m_invitations) {
        if (invitation.value("workerId"_L1) == QJsonValue(id) && invitation.value("status"_L1) == u"pending"_s)
            invitation.insert(u"status"_s, u"revoked"_s);
    }
    m_workers.removeAt(i);
    return FakeReply::empty(204);
}

// Creates a service and adds it to the place that asked for it. It can be given to a client once a
// staff card lists its title, since plan() looks for masters by title.
FakeReply DemoServer::createService(Account& me, const QJsonObject& body)
{
    const QString placeId = textOf(body, "providerId"_L1);
    const int pi = indexOf(m_providers, placeId);
    if (pi < 0 || !runsTeam(me, placeId))
        return fail(403, "forbidden");
    const QString title = textOf(body, "title"_L1, "invalid_title").trimmed();
    const auto duration = wholeOf(body, "duration"_L1, "invalid_duration");
    const auto price = wholeOf(body, "price"_L1, "invalid_price");
    if (title.isEmpty() || title.size() > 200)
        return fail(400, "invalid_title");
    // From five minutes to a whole day. minutesOf() counts at least 15 for a booking, so a single
    // shorter service still takes a quarter of an hour.
    if (!duration || *duration < 5 || *duration > 24 * 60)
        return fail(400, "invalid_duration");
    if (!price || *price < 0)
        return fail(400, "invalid_price");
    const QString id = newId("s");
    QJsonObject s{{u"id"_s, id},
                  {u"title"_s, title},
                  {u"duration"_s, *duration},
                  {u"price"_s, *price},
                  {u"industry"_s, m_providers.at(pi).value("industry"_L1)}};
    if (body.value("hourly"_L1).isBool())
        s.insert(u"hourly"_s, body.value("hourly"_L1));
    // The limits of an hourly rental are stored when given; without a minimum the readers use 60
    // minutes.
    for (const char* key : {"minMinutes", "stepMinutes", "maxMinutes"}) {
        if (const auto v = wholeOf(body, QLatin1StringView(key)))
            s.insert(QLatin1StringView(key), *v);
    }
    m_services.append(s);
    // Without this entry the service would exist but be refused by slots() and createBooking(),
    // which accept what the place lists.
    QJsonArray ids = m_providers.at(pi).value("serviceIds"_L1).toArray();
    ids.append(id);
    m_providers[pi].insert(u"serviceIds"_s, ids);
    return FakeReply::empty(204);
}

FakeReply DemoServer::updateService(Account& me, const QString& id, const QJsonObject& body)
{
    const int i = indexOf(m_services, id);
    if (i < 0)
        return fail(404, "not_found");
    // Only a place that offers the service may change it.
    const bool mine = std::any_of(m_providers.begin(), m_providers.end(), [&](const QJsonObject& p) {
        // Services sit in one list shared by all places, so a change here shows at each place that
        // offers the service. A place's own price belongs in its priceOverrides instead.
        return p.value("serviceIds"_L1).toArray().contains(id) && runsTeam(me, p.value("id"_L1).toString());
    });
    if (!mine)
        return fail(403, "forbidden");
    QJsonObject s = m_services.at(i);
    if (body.contains("title"_L1)) {
        const QString title = textOf(body, "title"_L1, "invalid_title").trimmed();
        if (title.isEmpty())
            return fail(400, "invalid_title");
        s.insert(u"title"_s, title);
    }
    // Fields that were not sent are skipped, so a request can change the price alone.
    for (const char* key : {"duration", "price", "minMinutes", "stepMinutes", "maxMinutes"}) {
        if (const auto v = wholeOf(body, QLatin1StringView(key))) {
            if (*v < 0)
                return fail(400, "invalid_input");
            s.insert(QLatin1StringView(key), *v);
        }
    }
    if (body.value("hourly"_L1).isBool())
        s.insert(u"hourly"_s, body.value("hourly"_L1));
    m_services[i] = s;
    return FakeReply::empty(204);
}

// Records a month's payout for a staff member. The amounts are taken from the request as the app
// worked them out; nothing is recalculated from the bookings.
FakeReply DemoServer::createPayroll(Account& me, const QJsonObject& body)
{
    const QString placeId = textOf(body, "providerId"_L1);
    if (!runsTeam(me, placeId))
        return fail(403, "forbidden");
    const QString workerId = textOf(body, "workerId"_L1);
    const int wi = indexOf(m_workers, workerId);
    // The card must belong to the place named, otherwise a manager could book a payout for someone
    // else's staff.
    if (wi < 0 || m_workers.at(wi).value("providerId"_L1).toString() != placeId)
        return fail(400, "invalid_worker");
    const QString period = textOf(body, "period"_L1, "invalid_period");
    // A year and a month from 01 to 12: "2030-07" passes, "2030-7" and "2030-13" do not. The fixed
    // form lets periods be compared as plain text.
    static const QRegularExpression month(u"^\\d{4}-(0[1-9]|1[0-2])$"_s);
    if (!month.match(period).hasMatch())
        return fail(400, "invalid_period");
    // One payout for each person, place and month. To correct one it has to be deleted first.
    for (const QJsonObject& saved : std::as_const(m_payrolls)) {
        if (saved.value("providerId"_L1) == QJsonValue(placeId) && saved.value("workerId"_L1) == QJsonValue(workerId) &&
            saved.value("period"_L1) == QJsonValue(period))
            return fail(409, "already_paid");
    }
    QJsonObject pr{{u"id"_s, newId("pr")},
                   {u"providerId"_s, placeId},
                   {u"workerId"_s, workerId},
                   {u"workerName"_s, m_workers.at(wi).value("name"_L1)},
                   {u"period"_s, period},
                   {u"comment"_s, textOf(body, "comment"_L1).left(2000)},
                   {u"createdAt"_s, iso(m_now())}};
    for (const char* key : {"revenue", "completedBookings", "percent", "fixed", "bonus", "penalty", "payout"})
        pr.insert(QLatin1StringView(key), wholeOf(body, QLatin1StringView(key), "invalid_amount").value_or(0));
    m_payrolls.append(pr);
    return FakeReply::empty(204);
}

// Takes a payout back. After that createPayroll() accepts the same person and month again.
FakeReply DemoServer::deletePayroll(Account& me, const QString& id)
{
    const int i = indexOf(m_payrolls, id);
    if (i < 0)
        return fail(404, "not_found");
    if (!runsTeam(me, m_payrolls.at(i).value("providerId"_L1).toString()))
        return fail(403, "forbidden");
    m_payrolls.removeAt(i);
    return FakeReply::empty(204);
}

// Shows what a code would take off an amount without storing anything. It uses the same
// calculation as createBooking(), so the price shown and the one booked agree for equal amounts.
FakeReply DemoServer::promoQuote(const QJsonObject& body) const
{
    const QString code = textOf(body, "code"_L1, "invalid_code");
    const auto amount = wholeOf(body, "amount"_L1, "invalid_amount");
    if (!amount || *amount < 0)
        return fail(400, "invalid_amount");
    const std::optional<QJsonObject> quoted = quote(code, *amount);
    return quoted ? ok(*quoted) : fail(404, "promo_not_found");
}

// Works out the discount, or nothing for an unknown code. Blanks around the code and its case do
// not matter.
std::optional<QJsonObject> DemoServer::quote(const QString& code, qint64 amount) const
{
    if (code.trimmed().toUpper() != u"DEMO10")
        return std::nullopt;
    // A tenth, rounded half up in whole numbers: 1200 gives 120, 1204 gives 120 and 1205 gives
    // 121. The final price is the remainder, so the two parts add up to the amount exactly.
    const qint64 discount = (amount + 5) / 10;
    return QJsonObject{{u"title"_s, u"DEMO10"_s}, {u"discount"_s, discount}, {u"finalPrice"_s, amount - discount}};
}

// The price of a visit at a place. The place's own price comes before the service's, and unknown
// services add nothing. The men's haircut is 800 at the barbershop and 900 at the salon.
qint64 DemoServer::priceAt(const QString& placeId, const QStringList& serviceIds, std::optional<int> minutes) const
{
    const QJsonObject* p = place(placeId);
    const QJsonObject overrides = p ? p->value("priceOverrides"_L1).toObject() : QJsonObject();
    qint64 total = 0;
    for (const QString& id : serviceIds) {
        const int i = indexOf(m_services, id);
        if (i < 0)
            continue;
        const QJsonObject& s = m_services.at(i);
        const qint64 price = overrides.value(id).isDouble() ? qint64(overrides.value(id).toDouble())
                                                            : qint64(s.value("price"_L1).toDouble());
        // For an hourly service the price is for 60 minutes and is scaled: 1000 an hour for 90
        // minutes makes 1500. Without minutes its minimum is charged, the same length minutesOf()
        // would give it.
        if (s.value("hourly"_L1).toBool())
            total += qRound64(double(price) * minutes.value_or(s.value("minMinutes"_L1).toInt(60)) / 60.0);
        else
            total += price;
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// Chats

FakeReply DemoServer::sendMessage(Account& me, const QString& placeId, const QJsonObject& body)
{
    // Adds a message to the conversation between a place and one client. The client's phone
    // decides the conversation, whoever is writing.
    if (!place(placeId))
        return fail(404, "not_found");
    const QString role = textOf(body, "senderRole"_L1, "invalid_sender");
    const QString text = textOf(body, "text"_L1, "invalid_text").trimmed().left(4000);
    const QString photo = textOf(body, "photo"_L1, "invalid_photo");
    const QJsonValue receipt = body.value("receipt"_L1);
    if (!receipt.isUndefined() && !receipt.isNull() && !receipt.isObject())
        return fail(400, "invalid_receipt");
    // A photo may go without text, and a text without a photo, but a receipt alone is not a
    // message.
    if (text.isEmpty() && photo.isEmpty())
        return fail(400, "empty_message");

    QJsonObject msg{{u"id"_s, newId("m")}, {u"senderRole"_s, role}, {u"text"_s, text}, {u"time"_s, iso(m_now())}};
    if (role == u"provider") {
        // Writing in the name of the place takes someone who works there or directs its network.
        // He has to say which client he means, as the place has many conversations.
        if (!manages(me, placeId))
            return fail(403, "forbidden");
        const QString phone = textOf(body, "clientPhone"_L1, "invalid_phone");
        if (digitsOf(phone).size() < 9)
            return fail(400, "invalid_phone");
        msg.insert(u"clientPhone"_s, phone);
        msg.insert(u"clientName"_s, textOf(body, "clientName"_L1).left(100));
    } else if (role == u"client") {
        // A client writes only as himself.
        msg.insert(u"clientPhone"_s, me.phone);
        // Name and phone come from the account; whatever the request says about them is not used.
        msg.insert(u"clientName"_s, me.name);
    } else {
        return fail(400, "invalid_sender");
    }
    if (!photo.isEmpty())
        msg.insert(u"photo"_s, photo);
    if (receipt.isObject()) {
        // The state is set here whatever the sender put in, as a receipt is accepted or rejected
        // by the place in changeMessage().
        QJsonObject r = receipt.toObject();
        r.insert(u"status"_s, u"pending"_s);
        msg.insert(u"receipt"_s, r);
    }
    QList<QJsonObject>& chat = m_chats[placeId];
    chat.append(msg);
    // A place keeps its last 2000 messages, counted over all its clients together; the oldest go
    // first.
    while (chat.size() > 2000)
        chat.removeFirst();
    return ok(msg);
}

// Edits, deletes or pins a message, or decides on its receipt. An empty action means that the
// method counts. Both sides may pin, the place alone judges receipts, and the text can be changed
// or removed just by the side that wrote it.
FakeReply DemoServer::changeMessage(Account& me, const QString& placeId, const QString& messageId,
                                    const QByteArray& method, const QString& action, const QJsonObject& body)
{
    const auto chat = m_chats.find(placeId);
    if (chat == m_chats.end())
        return fail(404, "not_found");
    const int i = indexOf(*chat, messageId);
    if (i < 0)
        return fail(404, "not_found");
    QJsonObject msg = chat->at(i);
    const bool byPlace = manages(me, placeId);
    // The phone in a message is that of the conversation's client, also in the place's replies, so
    // this tells whether the caller is that client, not whether he wrote it.
    const bool inMyConversation = digitsOf(msg.value("clientPhone"_L1).toString()) == me.digits;
    if (!byPlace && !inMyConversation)
        return fail(403, "forbidden");
    // For the staff the place's messages are their own, even those of a colleague; for a client
    // they are the ones sent as "client". A staff member who is also the client counts as the
    // place.
    const bool mine = (msg.value("senderRole"_L1).toString() == u"provider") == byPlace && (byPlace || inMyConversation);

    if (action == u"pin") {
        if (!body.value("pinned"_L1).isBool())
            return fail(400, "invalid_input");
        // A pin is the time it was set, so the field doubles as the flag and as an order;
        // unpinning removes it.
        if (body.value("pinned"_L1).toBool())
            msg.insert(u"pinnedAt"_s, iso(m_now()));
        else
            msg.remove("pinnedAt"_L1);
    } else if (action == u"receipt") {
        if (!byPlace)
            return fail(403, "forbidden");
        // A decision needs something to decide on, so a plain message is refused before the
        // request's other fields are read.
        if (!msg.value("receipt"_L1).isObject())
            return fail(400, "no_receipt");
        const QString decision = textOf(body, "action"_L1, "invalid_action");
        if (decision != u"accept" && decision != u"reject")
            return fail(400, "invalid_action");
        QJsonObject receipt = msg.value("receipt"_L1).toObject();
        receipt.insert(u"status"_s, decision == u"accept" ? u"accepted"_s : u"rejected"_s);
        // The place may correct the amount and add a note along with its decision; what is not
        // sent stays as the client gave it.
        if (const auto amount = wholeOf(body, "amount"_L1, "invalid_amount"))
            receipt.insert(u"amount"_s, *amount);
        if (body.contains("note"_L1))
            receipt.insert(u"note"_s, textOf(body, "note"_L1).left(1000));
        msg.insert(u"receipt"_s, receipt);
    } else {
        if (!mine)
            return fail(403, "forbidden");
        const auto sent = parseIso(msg.value("time"_L1).toString());
        // Text can be changed or withdrawn for a limited time after sending. Pins and receipts
        // have no such limit, as they are handled above.
        if (sent && sent->secsTo(m_now()) > editWindowSecs)
            return fail(409, "edit_window_passed");
        if (method == "DELETE") {
            // Deleting returns right away: the line after the branches writes the copy back to
            // this position, which would by then hold another message or lie past the end.
            chat->removeAt(i);
            return FakeReply::empty(204);
        }
        const QString text = textOf(body, "text"_L1, "invalid_text").trimmed().left(4000);
        if (text.isEmpty())
            return fail(400, "empty_message");
        msg.insert(u"text"_s, text);
        // The time of sending stays, and so does the message's place in the list; the edit gets a
        // time of its own, so the app can mark it.
        msg.insert(u"editedAt"_s, iso(m_now()));
    }
    (*chat)[i] = msg;
    return FakeReply::empty(204);
}

FakeReply DemoServer::clearChat(Account& me, const QString& placeId, const QJsonObject& body)
{
    // Empties a conversation for both sides, since each message is stored once and shown to both.
    if (!place(placeId))
        return fail(404, "not_found");
    const QString client = digitsOf(textOf(body, "client"_L1, "invalid_phone"));
    const bool byPlace = manages(me, placeId);
    // A client clears only his own conversation; the place one conversation (a client given
    // without digits: the messages without a phone) or, with no client, all of them.
    const QJsonValue given = body.value("client"_L1);
    // A missing or null client means the whole chat, but just for the place. An empty text is
    // different: it selects the messages that have no phone.
    const bool all = byPlace && (given.isNull() || given.isUndefined());
    const QString whose = byPlace ? client : me.digits;
    // A client may name himself or nobody; someone else's number is refused instead of being
    // quietly replaced by his own.
    if (!byPlace && !client.isEmpty() && client != me.digits)
        return fail(403, "forbidden");
    const auto chat = m_chats.find(placeId);
    // Nothing written yet counts as cleared, so the call can be repeated without an error.
    if (chat == m_chats.end())
        return FakeReply::empty(204);
    if (all)
        chat->clear();
    else
        chat->removeIf([&](const QJsonObject& m) { return digitsOf(m.value("clientPhone"_L1).toString()) == whose; });
    // A chat without messages is removed from the hash; the next message creates it again.
    if (chat->isEmpty())
        m_chats.erase(chat);
    return FakeReply::empty(204);
}
