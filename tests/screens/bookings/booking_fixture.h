/*
 * Builds the salon data, the free times and the signed-in frame that the bookings tests start
 * from, with helpers to change the data and to read the open sheet and toasts. load has to come
 * first: it fills s.f.state from the JSON, sets the server's replies and signs in. After that a
 * test changes s.f.state and calls s.f.sync() to bring the change to the store, as serveStatus
 * does. Tests rely on the exact ids, order, times and amounts here, so a change to the data can
 * break checks far from it.
 */
#pragma once

// A salon with a team and one client's visits, for the bookings screens' tests and pictures.
// Now is 2025-03-05 10:00 local (04:00Z, Bishkek): "b1" is today at 12:00 with a pending promo,
// "h1" to "h4" the same client's earlier visits, "later" a visit elsewhere, "req" another
// client's request.

#include "kit/ds_text.h"
#include "kit/overlays/confirm_sheet.h"
#include "screens/screen_fixture.h"

#include <QtCore/QJsonArray>

namespace bookingfix {

using namespace Qt::StringLiterals;

inline constexpr const char* clientPhone = "0700111222";
// The director of p1 (StoreFixture::signIn's default).
inline constexpr const char* director = R"({"phone":"0555123456","name":"Алия","salonRole":"director","providerId":"p1"})";
// No salonRole and no providerId, unlike the director. load recognises this user by its exact
// text.
inline constexpr const char* client = R"({"phone":"0700111222","name":"Жылдыз"})";

// Order matters: tests take "b1" as the first booking, "h1" as the second and "req" as the last.
// For "b1" the services cost 1200 + 600 = 1800, and 1800 less the discount of 179.6 is the final
// price of 1620.4. "h1" holds the client's phone in its international form while the others use
// the local one, and "h4" names no worker. Times are UTC and local time is six hours ahead, so
// 06:00Z is 12:00.
inline const char* const state = R"({
  "services": [{"id": "s1", "title": "Женская стрижка", "duration": 60, "price": 1200},
               {"id": "s2", "title": "Укладка", "duration": 30, "price": 600},
               {"id": "s3", "title": "Маникюр", "duration": 90, "price": 1500}],
  "providers": [{"id": "p1", "name": "Салон «Айсулуу»", "phone": "+996 555 000 100", "city": "Бишкек",
                 "address": "ул. Киевская, 95", "latitude": 42.8765, "longitude": 74.6037,
                 "serviceIds": ["s1", "s2", "s3"]},
                {"id": "p2", "name": "Барбершоп «Борода»", "city": "Бишкек", "address": "пр. Чуй, 120",
                 "serviceIds": ["s1"]}],
  "workers": [{"id": "w1", "name": "Айгерим Токтогулова", "phone": "0555000011", "providerId": "p1",
               "services": ["Женская стрижка", "Укладка"]},
              {"id": "w2", "name": "Нуриза Сыдыкова", "phone": "0555000013", "providerId": "p1",
               "services": ["Женская стрижка", "Укладка", "Маникюр"]},
              {"id": "w3", "name": "Бермет Асанова", "phone": "0555000012", "providerId": "p1",
               "services": ["Маникюр"]}],
  "bookings": [
    {"id": "b1", "providerId": "p1", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "0700111222",
     "serviceIds": ["s1", "s2"], "startAt": "2025-03-05T06:00:00Z", "worker": "Айгерим Токтогулова",
     "status": "booked", "promo": {"code": "DEMO10", "discount": 179.6, "finalPrice": 1620.4, "status": "pending"}},
    {"id": "h1", "providerId": "p1", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "+996 700 111 222",
     "serviceIds": ["s1"], "startAt": "2025-02-10T05:00:00Z", "worker": "Нуриза Сыдыкова", "status": "completed",
     "paidAmount": 1200, "actualStartAt": "2025-02-10T05:00:00Z", "actualEndAt": "2025-02-10T06:00:00Z",
     "reviewable": true},
    {"id": "h2", "providerId": "p1", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "0700111222",
     "serviceIds": ["s3"], "startAt": "2025-01-20T08:00:00Z", "worker": "Бермет Асанова", "status": "completed",
     "paidAmount": 1500},
    {"id": "h3", "providerId": "p1", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "0700111222",
     "serviceIds": ["s2"], "startAt": "2024-12-15T09:00:00Z", "worker": "Айгерим Токтогулова", "status": "noShow"},
    {"id": "h4", "providerId": "p1", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "0700111222",
     "serviceIds": ["s1"], "startAt": "2024-11-02T07:00:00Z", "status": "canceled"},
    {"id": "later", "providerId": "p2", "clientName": "Жылдыз Абдыкадырова", "clientPhone": "0700111222",
     "serviceIds": ["s1"], "startAt": "2025-03-10T12:30:00Z", "status": "booked", "bookedByPlace": true},
    {"id": "req", "providerId": "p1", "clientName": "Тимур Бекмуратов", "clientPhone": "0702555666",
     "serviceIds": ["s3"], "startAt": "2025-03-06T08:00:00Z", "worker": "Бермет Асанова", "status": "pendingApproval"}
  ]
})";

// A booking made offline and still queued.
inline const char* const queued =
    R"([{"localId":"offline-1","providerId":"p1","serviceIds":["s1"],"clientName":"Мээрим Турсунова","clientPhone":"0700333444","startAt":"2025-03-05T09:00:00.000Z","worker":"Нуриза Сыдыкова","status":"booked"}])";

// Free times around now: today's 09:00 has passed; tomorrow has several; the day after none.
inline QJsonArray slots()
{
    // An empty worker list makes a time that names nobody, and the tests count such a time as free
    // for every master.
    auto slot = [](const char* at, QStringList workers, bool available = true) {
        return QJsonObject{{u"startAt"_s, QString::fromLatin1(at)},
                           {u"available"_s, available},
                           {u"workers"_s, QJsonArray::fromStringList(workers)}};
    };
    const QStringList both{u"Айгерим Токтогулова"_s, u"Нуриза Сыдыкова"_s};
    const QStringList nuriza{u"Нуриза Сыдыкова"_s};
    // In local time, today has 09:00, 14:00, 15:30 for Нуриза alone, and 16:00 marked unavailable.
    // Tomorrow has 10:00, 10:30 naming nobody, 11:00 for Нуриза, 13:00, 14:30, and 17:00 for
    // Нуриза. So tomorrow Айгерим has four times, Нуриза six, and Бермет just the 10:30; tests
    // check these counts.
    return QJsonArray{
        QJsonObject{{u"date"_s, u"2025-03-05"_s},
                    {u"slots"_s, QJsonArray{slot("2025-03-05T03:00:00Z", both), slot("2025-03-05T08:00:00Z", both),
                                             slot("2025-03-05T09:30:00Z", nuriza),
                                             slot("2025-03-05T10:00:00Z", both, false)}}},
        QJsonObject{{u"date"_s, u"2025-03-06"_s},
                    {u"slots"_s, QJsonArray{slot("2025-03-06T04:00:00Z", both), slot("2025-03-06T04:30:00Z", {}),
                                             slot("2025-03-06T05:00:00Z", nuriza), slot("2025-03-06T07:00:00Z", both),
                                             slot("2025-03-06T08:30:00Z", both), slot("2025-03-06T11:00:00Z", nuriza)}}},
        QJsonObject{{u"date"_s, u"2025-03-07"_s}, {u"slots"_s, QJsonArray{}}},
    };
}

// Loads the frame with the state (the queued booking too when asked) and signs in as `user`.
inline bool load(ScreenFrame& s, const char* user, bool withQueued = false)
{
    s.f.state = testutil::obj(state);
    // Wrapped in QByteArray to compare the text; two plain char pointers would compare addresses.
    if (QByteArray(user) == client)
        s.f.me = QJsonObject();
    // The queued booking is written to the preferences inside this callback, before the sign-in
    // further down, so it is already stored when the user's session starts.
    const bool loaded = s.load([withQueued](MemoryPrefs& p, FakeSecureStore&) {
        if (withQueued)
            p.setText(Keys::pendingBookings, QString::fromUtf8(queued));
    });
    if (!loaded)
        return false;
    // A queued booking stays queued: the server is out of reach for new bookings.
    s.f.server.on("POST", "/bookings").always(FakeReply::dropConnection());
    // Only p1 has an answer for free times, so reschedule sheets are to be opened for its
    // bookings.
    s.f.server.on("GET", "/salons/p1/slots").always(FakeReply::json(slots()));
    s.f.signIn(user);
    // False tells the caller that loading or signing in failed, so tests wrap the call in QVERIFY.
    return s.f.store->signedIn();
}

// The state's booking gets another status, and a pass brings it in.
inline void serveStatus(ScreenFrame& s, const QString& id, const char* status)
{
    // Qt's JSON getters return copies, so the changed booking has to be put back into the list and
    // the list back into the state. An id that is not found leaves the data as it was, and the
    // pass still runs.
    QJsonArray list = s.f.state.value("bookings"_L1).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject b = list.at(i).toObject();
        if (b.value("id"_L1).toString() == id) {
            b.insert(u"status"_s, QString::fromLatin1(status));
            list.replace(i, b);
        }
    }
    s.f.state.insert(u"bookings"_s, list);
    s.f.sync();
}

// The open sheet of the frame, and its button with a label.
inline BottomSheet* openSheet(const ScreenFrame& s)
{
    for (BottomSheet* sheet : s.nav->findChildren<BottomSheet*>())
        if (!sheet->isFinished())
            return sheet;
    return nullptr;
}

// The label must match exactly, in the current language. Null means either no open sheet or no
// such button, which lets tests poll this until the sheet is up.
inline DSButton* sheetButton(const ScreenFrame& s, const QString& label)
{
    if (BottomSheet* sheet = openSheet(s)) {
        for (DSButton* b : sheet->findChildren<DSButton*>())
            if (b->label() == label)
                return b;
    }
    return nullptr;
}

inline QStringList toasts(const ScreenFrame& s)
{
    QStringList out;
    // Takes whatever toast bars are under the navigator right now, so a toast that appears later
    // needs a polling check.
    for (ToastBar* t : s.nav->findChildren<ToastBar*>())
        out << t->message();
    return out;
}

} // namespace bookingfix
