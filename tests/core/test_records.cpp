/*
 * Checks how the core records are built from JSON: each data row holds a small JSON text, a test
 * parses it with obj, passes it to a record's fromJson and compares the fields with expected
 * values. The readers share one ReadContext, whose fixed reading time makes the fallback for bad
 * or missing times predictable. Two tables run across many record kinds through readRecord, one
 * for values that must raise JsonShapeError and one for values that must be tolerated. The rest go
 * record by record, covering defaults, truncation, 64-bit amounts and derived values such as
 * priceFor and minPrice. The last test covers the identity of in-app notices, which involves no
 * JSON.
 */
#include "core/account.h"
#include "core/app_notice.h"
#include "core/booking.h"
#include "core/chat_message.h"
#include "core/client_notice.h"
#include "core/json_read.h"
#include "core/payroll.h"
#include "core/review.h"
#include "core/salon.h"
#include "support/test_util.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtTest/QTest>

#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using testutil::obj;


// 10:00 local time in Bishkek (UTC+6).
const QDateTime readingTime(QDate(2025, 3, 5), QTime(10, 0));

// Builds an expected moment in UTC. QDateTime's == compares the instant and not the clock reading,
// so utc(2025, 3, 5, 6, 30) equals a local 12:30 at UTC+6. Tests that also care about the form of
// the stored time check timeSpec() or time() separately.
QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Builds the id-to-service table that Salon::fromJson takes as its second argument. The services
// go through the real reader, so a text without an id throws here, before a salon is read.
QHash<QString, Service> catalogueOf(const QList<QByteArray>& services, const ReadContext& ctx)
{
    QHash<QString, Service> catalogue;
    for (const QByteArray& s : services) {
        Service service = Service::fromJson(obj(s), ctx);
        // The key is the id the reader produced, so it cannot drift from the service it points to.
        // With two texts of the same id the later one replaces the earlier, as QHash::insert does.
        catalogue.insert(service.id, service);
    }
    return catalogue;
}

// Reads one record of the named kind; the result is dropped, only success or failure counts.
void readRecord(const QString& record, const QJsonObject& json, const ReadContext& ctx)
{
    // Turns a name from a data table into a call of the matching reader, which lets one table mix
    // record kinds. A new record needs a branch here before rows can name it. A misspelt name ends
    // in std::logic_error, which the checks for JsonShapeError do not accept, so a typo in a row
    // shows up as a failure and does not pass as a rejected shape.
    if (record == "Account"_L1)
        Account::fromJson(json, ctx);
    else if (record == "Salon"_L1)
        Salon::fromJson(json, {}, ctx);
    else if (record == "Service"_L1)
        Service::fromJson(json, ctx);
    else if (record == "Worker"_L1)
        Worker::fromJson(json, ctx);
    else if (record == "Booking"_L1)
        Booking::fromJson(json, ctx);
    else if (record == "SlotsDay"_L1)
        SlotsDay::fromJson(json, ctx);
    else if (record == "Slot"_L1)
        Slot::fromJson(json, ctx);
    else if (record == "PlanPart"_L1)
        PlanPart::fromJson(json, ctx);
    else if (record == "Review"_L1)
        Review::fromJson(json, ctx);
    else if (record == "ChatMessage"_L1)
        ChatMessage::fromJson(json, ctx);
    else if (record == "Payroll"_L1)
        Payroll::fromJson(json, ctx);
    else if (record == "ClientNotice"_L1)
        ClientNotice::fromJson(json, ctx);
    else
        throw std::logic_error("unknown record " + record.toStdString());
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name plus "_data" first
// to fill its table; the test body then runs once for each row. The pairs are matched by name
// alone, so renaming a test means renaming its table too. The object lives through the whole run,
// which means that industries and ctx are shared by the tests and must not be changed by one of
// them.
class TestRecords : public QObject {
    Q_OBJECT

    Industries industries;
    // Declared after industries because members are initialised in order of declaration and ctx is
    // built from industries. readingTime takes the place of the clock, so tests can compare a
    // fallback time exactly.
    ReadContext ctx{industries, readingTime};

private Q_SLOTS:
    // Roles and states
    void salonRoleNames_data();
    void salonRoleNames();
    void statusNames_data();
    void statusNames();
    void statusTexts_data();
    void statusTexts();

    // Failures shared by every reader
    void wrongKindFails_data();
    void wrongKindFails();
    void missingRequiredFails_data();
    void missingRequiredFails();
    void lenientKeys_data();
    void lenientKeys();

    // Account
    void accountRoundTrip();
    void accountDefaults();

    // Service
    void serviceMinutes_data();
    void serviceMinutes();
    void serviceFields();
    void priceFor_data();
    void priceFor();

    // Salon
    void salonServices();
    void salonDefaults();
    void salonListed_data();
    void salonListed();
    void salonSocials_data();
    void salonSocials();
    void salonSchedule();
    void salonSolo_data();
    void salonSolo();
    void salonListsAndIndustry();
    void addressLine_data();
    void addressLine();
    void minPrice_data();
    void minPrice();

    // Worker
    void workerId_data();
    void workerId();
    void workerFields();

    // Booking
    void bookingServiceIds_data();
    void bookingServiceIds();
    void bookingAmounts_data();
    void bookingAmounts();
    void bookingFields();

    // Slots
    void slotPlan_data();
    void slotPlan();
    void slotsDay();

    // Review, message, payroll, notice
    void reviewFields();
    void messageFromClient_data();
    void messageFromClient();
    void messageMarks_data();
    void messageMarks();
    void messageFields();
    void receiptAmount_data();
    void receiptAmount();
    void payrollFields();
    void clientNotice_data();
    void clientNotice();

    // In-app notices
    void appNoticeIdentity();
};

// ---- Roles and states ------------------------------------------------------------------------

void TestRecords::salonRoleNames_data()
{
    // The JSON value is kept as raw text, so one column can hold a text, a number, null or a list.
    // Rows for texts therefore carry their own quotation marks.
    QTest::addColumn<QByteArray>("value");
    // An int column lets -1 stand for "no role", which the enum itself cannot express.
    QTest::addColumn<int>("role"); // -1: none
    QTest::addRow("director") << QByteArray(R"("director")") << int(SalonRole::director);
    QTest::addRow("admin") << QByteArray(R"("admin")") << int(SalonRole::admin);
    QTest::addRow("master") << QByteArray(R"("master")") << int(SalonRole::master);
    // Names are matched with regard to case: "Director" is as unknown as "owner".
    QTest::addRow("case differs") << QByteArray(R"("Director")") << -1;
    QTest::addRow("unknown") << QByteArray(R"("owner")") << -1;
    QTest::addRow("empty") << QByteArray(R"("")") << -1;
    QTest::addRow("null") << QByteArray("null") << -1;
    QTest::addRow("number") << QByteArray("0") << -1;
    QTest::addRow("list") << QByteArray(R"(["admin"])") << -1;
}

// Reads the value out of a one-key object, since the row holds a bare value and obj yields an
// object. An empty optional becomes -1 for the comparison. For a role that was found, wireName
// must give back the text it came from, so reading and writing cannot drift apart.
void TestRecords::salonRoleNames()
{
    QFETCH(QByteArray, value);
    QFETCH(int, role);
    const QJsonValue v = obj("{\"v\":" + value + "}").value("v"_L1);
    const std::optional<SalonRole> found = salonRoleFrom(v);
    QCOMPARE(found ? int(*found) : -1, role);
    if (found)
        QCOMPARE(wireName(*found), v.toString());
}

void TestRecords::statusNames_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<BookingStatus>("status");
    // Paired with allBookingStatuses by index, so both must keep the same order and length. The
    // loop below runs to the size of allBookingStatuses: a state added there needs its wire name
    // added at the same position here.
    const char* names[] = {"pendingApproval", "booked",    "pendingMove", "moved",  "inProgress",
                           "readyForPayment", "completed", "canceled",    "noShow"};
    for (size_t i = 0; i < allBookingStatuses.size(); ++i)
        QTest::addRow("%s", names[i]) << ("\"" + QByteArray(names[i]) + "\"") << allBookingStatuses[i];
    // From here on the rows hold values that are no known name; they all read as booked and do not
    // fail.
    QTest::addRow("unknown name") << QByteArray(R"("done")") << BookingStatus::booked;
    QTest::addRow("case differs") << QByteArray(R"("NoShow")") << BookingStatus::booked;
    QTest::addRow("null") << QByteArray("null") << BookingStatus::booked;
    // 6 is the position of "completed" in the list above. Expecting booked shows that a number is
    // not taken as an index into the states.
    QTest::addRow("number") << QByteArray("6") << BookingStatus::booked;
    QTest::addRow("object") << QByteArray(R"({"status":"completed"})") << BookingStatus::booked;
}

// Checks the fallback, the booking reader and the way back to text with one table. Taking
// "completed": statusFrom gives completed, a booking with that status gives the same, and
// wireName(completed) returns "completed".
void TestRecords::statusNames()
{
    QFETCH(QByteArray, value);
    QFETCH(BookingStatus, status);
    const QJsonValue v = obj("{\"v\":" + value + "}").value("v"_L1);
    QCOMPARE(statusFrom(v), status);
    // A booking reads its status the same way.
    QCOMPARE(Booking::fromJson(obj(R"({"id":"b","status":)" + value + "}"), ctx).status, status);
    // Every known name reads back as itself.
    if (v.isString() && (status != BookingStatus::booked || v.toString() == "booked"_L1))
        QCOMPARE(wireName(status), v.toString());
}

// Pins the label of each state in both languages. The rows are written out by hand, not looped
// over allBookingStatuses, so a new state needs a row here as well.
void TestRecords::statusTexts_data()
{
    QTest::addColumn<BookingStatus>("status");
    QTest::addColumn<QString>("ru");
    QTest::addColumn<QString>("en");
    QTest::addRow("pendingApproval") << BookingStatus::pendingApproval << u"Ожидает подтверждения"_s << u"Pending approval"_s;
    QTest::addRow("booked") << BookingStatus::booked << u"Подтверждена"_s << u"Booked"_s;
    QTest::addRow("pendingMove") << BookingStatus::pendingMove << u"Перенос предложен"_s << u"Move proposed"_s;
    QTest::addRow("moved") << BookingStatus::moved << u"Перенесена"_s << u"Rescheduled"_s;
    QTest::addRow("inProgress") << BookingStatus::inProgress << u"В работе"_s << u"In progress"_s;
    QTest::addRow("readyForPayment") << BookingStatus::readyForPayment << u"К оплате"_s << u"Ready for payment"_s;
    QTest::addRow("completed") << BookingStatus::completed << u"Завершена"_s << u"Completed"_s;
    QTest::addRow("canceled") << BookingStatus::canceled << u"Отменена"_s << u"Canceled"_s;
    QTest::addRow("noShow") << BookingStatus::noShow << u"Не пришёл"_s << u"No-show"_s;
}

void TestRecords::statusTexts()
{
    QFETCH(BookingStatus, status);
    QFETCH(QString, ru);
    QFETCH(QString, en);
    // The second argument selects the language: true gives the Russian label, false the English
    // one.
    QCOMPARE(statusText(status, true), ru);
    QCOMPARE(statusText(status, false), en);
}

// ---- Failures shared by every reader ---------------------------------------------------------

void TestRecords::wrongKindFails_data()
{
    // One row for each field and wrong kind of value. Apart from the value under test the JSON
    // carries what its record requires, such as "phone" for an account or "id" for a salon, so the
    // failure can only come from that value and not from a missing key.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");

    QTest::addRow("Account: name a number") << u"Account"_s << QByteArray(R"({"phone":"1","name":5})");
    QTest::addRow("Account: token an object") << u"Account"_s << QByteArray(R"({"phone":"1","token":{}})");
    QTest::addRow("Account: salonId a number") << u"Account"_s << QByteArray(R"({"phone":"1","salonId":7})");

    QTest::addRow("Salon: name a number") << u"Salon"_s << QByteArray(R"({"id":"s","name":5})");
    QTest::addRow("Salon: city a list") << u"Salon"_s << QByteArray(R"({"id":"s","city":["Бишкек"]})");
    // A numeric field does not accept a number written as text: "4.5" fails although it could be
    // converted. The same holds for the durations, prices, percentages and stars further down.
    QTest::addRow("Salon: rating a text") << u"Salon"_s << QByteArray(R"({"id":"s","rating":"4.5"})");
    QTest::addRow("Salon: latitude a bool") << u"Salon"_s << QByteArray(R"({"id":"s","latitude":true})");
    QTest::addRow("Salon: schedule a list") << u"Salon"_s << QByteArray(R"({"id":"s","schedule":[]})");
    // The check reaches into the nested day: a day that is an object must hold texts for its
    // times. A day that is not an object at all is tolerated instead, as salonSchedule shows with
    // "sat":"closed".
    QTest::addRow("Salon: schedule time a number")
        << u"Salon"_s << QByteArray(R"({"id":"s","schedule":{"mon":{"open":10}}})");
    QTest::addRow("Salon: serviceIds an object") << u"Salon"_s << QByteArray(R"({"id":"s","serviceIds":{}})");
    // Only the container is strict here. Once priceOverrides is an object, an entry that is not a
    // number is ignored, as the "900" in salonServices shows.
    QTest::addRow("Salon: priceOverrides a list")
        << u"Salon"_s << QByteArray(R"({"id":"s","priceOverrides":[1]})");
    QTest::addRow("Salon: photos an object") << u"Salon"_s << QByteArray(R"({"id":"s","photos":{"a":"b"}})");
    QTest::addRow("Salon: togetherServices a text")
        << u"Salon"_s << QByteArray(R"({"id":"s","togetherServices":"a"})");
    QTest::addRow("Salon: logo a number") << u"Salon"_s << QByteArray(R"({"id":"s","logo":1})");
    // A number as the industry fails, while a text that names no known industry falls back to
    // beauty. The kind of the value is strict, its content is not.
    QTest::addRow("Salon: industry a number") << u"Salon"_s << QByteArray(R"({"id":"s","industry":1})");
    QTest::addRow("Salon: visibility a number") << u"Salon"_s << QByteArray(R"({"id":"s","visibility":0})");

    QTest::addRow("Service: title a number") << u"Service"_s << QByteArray(R"({"id":"x","title":5})");
    QTest::addRow("Service: duration a text") << u"Service"_s << QByteArray(R"({"id":"x","duration":"90"})");
    QTest::addRow("Service: price a text") << u"Service"_s << QByteArray(R"({"id":"x","price":"100"})");
    QTest::addRow("Service: maxMinutes a list") << u"Service"_s << QByteArray(R"({"id":"x","maxMinutes":[]})");

    QTest::addRow("Worker: phone a number") << u"Worker"_s << QByteArray(R"({"id":"w","phone":996555})");
    QTest::addRow("Worker: services an object") << u"Worker"_s << QByteArray(R"({"id":"w","services":{}})");
    // The lists differ in how strict they are. One number in a worker's services fails the whole
    // read, while a worker's photos simply lose entries that are not texts, as workerFields shows.
    QTest::addRow("Worker: services hold a number")
        << u"Worker"_s << QByteArray(R"({"id":"w","services":["Стрижка",1]})");
    QTest::addRow("Worker: payPercent a text") << u"Worker"_s << QByteArray(R"({"id":"w","payPercent":"40"})");

    QTest::addRow("Booking: clientPhone a number")
        << u"Booking"_s << QByteArray(R"({"id":"b","clientPhone":996555123456})");
    QTest::addRow("Booking: serviceIds an object") << u"Booking"_s << QByteArray(R"({"id":"b","serviceIds":{}})");
    // Unlike a salon's serviceIds, where an entry of 5 is dropped, a booking refuses a list with
    // an entry that is not a text.
    QTest::addRow("Booking: serviceIds hold a number")
        << u"Booking"_s << QByteArray(R"({"id":"b","serviceIds":[1]})");
    QTest::addRow("Booking: serviceId a number") << u"Booking"_s << QByteArray(R"({"id":"b","serviceId":1})");
    // serviceId is checked even when a filled serviceIds list makes its value irrelevant. A reader
    // that returned as soon as it had the list would miss this.
    QTest::addRow("Booking: serviceId a number beside a list")
        << u"Booking"_s << QByteArray(R"({"id":"b","serviceIds":["s1"],"serviceId":1})");
    QTest::addRow("Booking: worker an object") << u"Booking"_s << QByteArray(R"({"id":"b","worker":{}})");
    QTest::addRow("Booking: paidAmount a text") << u"Booking"_s << QByteArray(R"({"id":"b","paidAmount":"100"})");
    // An amount of the wrong kind inside the prepayment object fails, whereas a prepayment that is
    // itself a number or a list counts as no prepayment amount; bookingAmounts covers that side.
    QTest::addRow("Booking: prepayment amount a text")
        << u"Booking"_s << QByteArray(R"({"id":"b","prepayment":{"amount":"500"}})");
    QTest::addRow("Booking: groupId a number") << u"Booking"_s << QByteArray(R"({"id":"b","groupId":3})");

    QTest::addRow("SlotsDay: slots an object") << u"SlotsDay"_s << QByteArray(R"({"date":"2025-03-05","slots":{}})");
    // Errors in nested records surface through the outer reader: one bad slot, or one bad entry
    // among a slot's workers, fails the whole day and is not skipped.
    QTest::addRow("SlotsDay: a slot not an object")
        << u"SlotsDay"_s << QByteArray(R"({"date":"2025-03-05","slots":["10:00"]})");
    QTest::addRow("SlotsDay: a slot's workers hold a number")
        << u"SlotsDay"_s << QByteArray(R"({"date":"2025-03-05","slots":[{"workers":["Айгуль",2]}]})");
    QTest::addRow("Slot: workers a text") << u"Slot"_s << QByteArray(R"({"workers":"Айгуль"})");
    QTest::addRow("Slot: plan an object") << u"Slot"_s << QByteArray(R"({"plan":{}})");
    QTest::addRow("Slot: a plan part not an object") << u"Slot"_s << QByteArray(R"({"plan":[1]})");
    QTest::addRow("PlanPart: serviceIds hold an object")
        << u"PlanPart"_s << QByteArray(R"({"serviceIds":[{}]})");

    QTest::addRow("Review: stars a text") << u"Review"_s << QByteArray(R"({"id":"r","stars":"5"})");
    QTest::addRow("Review: comment a number") << u"Review"_s << QByteArray(R"({"id":"r","comment":5})");
    QTest::addRow("Review: photos a text") << u"Review"_s << QByteArray(R"({"id":"r","photos":"a.jpg"})");

    QTest::addRow("ChatMessage: id a number") << u"ChatMessage"_s << QByteArray(R"({"id":5})");
    QTest::addRow("ChatMessage: text a list") << u"ChatMessage"_s << QByteArray(R"({"text":["hi"]})");
    QTest::addRow("ChatMessage: senderRole a number") << u"ChatMessage"_s << QByteArray(R"({"senderRole":1})");
    QTest::addRow("ChatMessage: photo an object") << u"ChatMessage"_s << QByteArray(R"({"photo":{}})");

    QTest::addRow("Payroll: revenue a text") << u"Payroll"_s << QByteArray(R"({"revenue":"1000"})");
    QTest::addRow("Payroll: period a number") << u"Payroll"_s << QByteArray(R"({"period":202503})");
    QTest::addRow("Payroll: workerId a bool") << u"Payroll"_s << QByteArray(R"({"workerId":true})");
}

// The JSON is parsed before the check, so only the read itself stands inside the macro. The macro
// fails both when nothing is thrown and when an exception of another type comes out.
void TestRecords::wrongKindFails()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    const QJsonObject o = obj(json);
    QVERIFY_THROWS_EXCEPTION(JsonShapeError, readRecord(record, o, ctx));
}

// Lists the keys a record cannot do without: phone for an account, date for a day of slots, and id
// for salon, service, booking and review. A worker needs an id or a name. Absent, null and
// wrong-kind values lead to the same error. Chat messages and payrolls have no rows, since
// messageFields and payrollFields read them without an id.
void TestRecords::missingRequiredFails_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("Account without phone") << u"Account"_s << QByteArray(R"({"name":"Азамат","token":"t"})");
    QTest::addRow("Account with a numeric phone") << u"Account"_s << QByteArray(R"({"phone":996555123456})");
    QTest::addRow("Salon without id") << u"Salon"_s << QByteArray(R"({"name":"Салон"})");
    QTest::addRow("Salon with a null id") << u"Salon"_s << QByteArray(R"({"id":null,"name":"Салон"})");
    QTest::addRow("Salon with a numeric id") << u"Salon"_s << QByteArray(R"({"id":12})");
    QTest::addRow("Service without id") << u"Service"_s << QByteArray(R"({"title":"Стрижка"})");
    QTest::addRow("Service with a numeric id") << u"Service"_s << QByteArray(R"({"id":3,"title":"Стрижка"})");
    QTest::addRow("Worker without id or name") << u"Worker"_s << QByteArray(R"({"phone":"0555"})");
    // The name stands in for an absent or null id only. An id that is present with the wrong kind
    // fails, even though a usable name is there.
    QTest::addRow("Worker with a numeric id") << u"Worker"_s << QByteArray(R"({"id":4,"name":"Айгуль"})");
    QTest::addRow("Worker with a null id and no name") << u"Worker"_s << QByteArray(R"({"id":null})");
    QTest::addRow("Booking without id") << u"Booking"_s << QByteArray(R"({"clientName":"Азамат"})");
    QTest::addRow("Booking with a numeric id") << u"Booking"_s << QByteArray(R"({"id":1})");
    QTest::addRow("Review without id") << u"Review"_s << QByteArray(R"({"stars":4})");
    QTest::addRow("SlotsDay without date") << u"SlotsDay"_s << QByteArray(R"({"closed":false,"slots":[]})");
    QTest::addRow("SlotsDay with a null date") << u"SlotsDay"_s << QByteArray(R"({"date":null})");
}

void TestRecords::missingRequiredFails()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    const QJsonObject o = obj(json);
    QVERIFY_THROWS_EXCEPTION(JsonShapeError, readRecord(record, o, ctx));
}

// The counterpart of wrongKindFails. The rows put several odd values into one record at once,
// which is enough here because only the absence of an exception is checked; what the values turn
// into is pinned by the tests of the single records.
void TestRecords::lenientKeys_data()
{
    // Keys that never fail: truth values, times, roles, states, copied objects and unknown keys.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("Account: odd role and workMode")
        << u"Account"_s << QByteArray(R"({"phone":"1","role":5,"workMode":"yes","extra":[1]})");
    QTest::addRow("Salon: odd socials, listed, verified, closedAt, solo")
        << u"Salon"_s
        << QByteArray(R"({"id":"s","socials":[1],"listed":"yes","verified":0,"closedAt":5,"solo":1})");
    QTest::addRow("Worker: odd role") << u"Worker"_s << QByteArray(R"({"id":"w","salonRole":{"a":1}})");
    QTest::addRow("Booking: odd status, times, promo, prepayment")
        << u"Booking"_s
        << QByteArray(R"({"id":"b","status":1,"startAt":7,"actualStartAt":[],"promo":"X",)"
                      R"("prepayment":500,"reviewable":"true","askAgainAt":{}})");
    QTest::addRow("ChatMessage: odd receipt, mine, time")
        << u"ChatMessage"_s << QByteArray(R"({"receipt":[1],"mine":"true","time":1,"editedAt":false})");
    // None of these values is a text, yet the notice reads. The id, kind, title and text take the
    // text form of what they find, as clientNotice_data shows with 2.5 becoming "2.5".
    QTest::addRow("ClientNotice: every kind of value")
        << u"ClientNotice"_s << QByteArray(R"({"id":[1],"kind":{},"title":2.5,"text":false,"at":3})");
    QTest::addRow("PlanPart: odd worker") << u"PlanPart"_s << QByteArray(R"({"worker":{"name":"Айгуль"}})");
}

// There is nothing to compare: the row passes when readRecord returns, and an exception leaving
// this function fails it.
void TestRecords::lenientKeys()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    readRecord(record, obj(json), ctx);
}

// ---- Account ---------------------------------------------------------------------------------

void TestRecords::accountRoundTrip()
{
    const Account a = Account::fromJson(
        obj(R"({"phone":"+996 555 123 456","name":"Азамат","token":"tok","role":"admin",)"
               R"("salonId":"s1","workMode":true})"),
        ctx);
    QCOMPARE(a.phone, u"+996 555 123 456"_s);
    QCOMPARE(a.name, u"Азамат"_s);
    QCOMPARE(a.token, std::optional<QString>(u"tok"_s));
    QCOMPARE(a.role, std::optional<SalonRole>(SalonRole::admin));
    QCOMPARE(a.salonId, std::optional<QString>(u"s1"_s));
    QVERIFY(a.workMode);

    const QJsonObject json = a.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The parentheses
    // around the braced list are needed because the macro would otherwise split its arguments at
    // the commas.
    QCOMPARE(json.keys(), (QStringList{u"name"_s, u"phone"_s, u"role"_s, u"salonId"_s, u"token"_s, u"workMode"_s}));
    QCOMPARE(json.value("role"_L1), QJsonValue(u"admin"_s));
    QCOMPARE(json.value("workMode"_L1), QJsonValue(true));
    // Relies on Account's == to compare what toJson wrote with the original.
    QCOMPARE(Account::fromJson(json, ctx), a);

    // Without a token (as local storage keeps it) the rest survives.
    QJsonObject stored = json;
    // The key is removed, not set to null, so this covers an absent token. It must read as an
    // empty optional and leave the role untouched.
    stored.remove("token"_L1);
    const Account back = Account::fromJson(stored, ctx);
    QCOMPARE(back.token, std::nullopt);
    QCOMPARE(back.role, a.role);
}

void TestRecords::accountDefaults()
{
    // Only phone is required. "owner" is no known role and 1 is no truth value, and both are
    // tolerated.
    const Account a = Account::fromJson(obj(R"({"phone":"0555","role":"owner","workMode":1})"), ctx);
    // QString() equals an empty string in a comparison, so checks of this form do not tell a null
    // string from an empty one.
    QCOMPARE(a.name, QString());
    QCOMPARE(a.token, std::nullopt);
    // An unknown role means no business role at all (unlike a worker's role).
    QCOMPARE(a.role, std::nullopt);
    QCOMPARE(a.salonId, std::nullopt);
    QVERIFY(!a.workMode);

    const QJsonObject json = a.toJson();
    // An account with nothing optional set still writes all six keys, with null for the empty
    // optionals. The isNull checks below depend on that: value() of a key that is missing gives an
    // undefined value, for which isNull() is false.
    QCOMPARE(json.size(), 6);
    QVERIFY(json.value("token"_L1).isNull());
    QVERIFY(json.value("role"_L1).isNull());
    QVERIFY(json.value("salonId"_L1).isNull());
    QCOMPARE(json.value("name"_L1), QJsonValue(QString()));
    QCOMPARE(json.value("workMode"_L1), QJsonValue(false));
}

// ---- Service ---------------------------------------------------------------------------------

void TestRecords::serviceMinutes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("minMinutes");
    QTest::addColumn<int>("stepMinutes");
    QTest::addRow("duration without minMinutes") << QByteArray(R"({"id":"x","duration":90})") << 90 << 90 << 30;
    QTest::addRow("neither key") << QByteArray(R"({"id":"x"})") << 60 << 60 << 30;
    QTest::addRow("both null") << QByteArray(R"({"id":"x","duration":null,"minMinutes":null})") << 60 << 60 << 30;
    QTest::addRow("minMinutes wins") << QByteArray(R"({"id":"x","duration":90,"minMinutes":120})") << 90 << 120 << 30;
    QTest::addRow("minMinutes alone") << QByteArray(R"({"id":"x","minMinutes":45})") << 60 << 45 << 30;
    // Fractions are cut off, not rounded: 90.9 becomes 90 and 15.5 becomes 15. minMinutes follows
    // the duration after cutting, hence 90 as well.
    QTest::addRow("fractions truncated")
        << QByteArray(R"({"id":"x","duration":90.9,"stepMinutes":15.5})") << 90 << 90 << 15;
}

void TestRecords::serviceMinutes()
{
    QFETCH(QByteArray, json);
    QFETCH(int, duration);
    QFETCH(int, minMinutes);
    QFETCH(int, stepMinutes);
    const Service s = Service::fromJson(obj(json), ctx);
    QCOMPARE(s.duration, duration);
    QCOMPARE(s.minMinutes, minMinutes);
    QCOMPARE(s.stepMinutes, stepMinutes);
}

void TestRecords::serviceFields()
{
    // The unknown key with an object as its value is there to show that extra keys are passed
    // over. A price of 1500.7 loses its fraction, like the minutes.
    const Service full = Service::fromJson(
        obj(R"({"id":"x","title":"Кресло","price":1500.7,"hourly":true,"maxMinutes":240,)"
               R"("industry":"dental","unknown":{}})"),
        ctx);
    QCOMPARE(full.title, u"Кресло"_s);
    QCOMPARE(full.price, 1500);
    QVERIFY(full.hourly);
    QCOMPARE(full.maxMinutes, std::optional<int>(240));
    QCOMPARE(full.industry->title, u"Стоматология"_s);

    // The text "true" does not count as a truth value, so hourly stays false. "auto" is not a
    // known industry, and the service gets the beauty one, which means industry can be followed
    // here without a null check.
    const Service bare = Service::fromJson(obj(R"({"id":"y","hourly":"true","industry":"auto"})"), ctx);
    QCOMPARE(bare.title, QString());
    QCOMPARE(bare.price, 0);
    QVERIFY(!bare.hourly);
    QCOMPARE(bare.maxMinutes, std::nullopt);
    QCOMPARE(bare.industry->id, u"beauty"_s);
    QCOMPARE(bare.industry->place, u"салон"_s);

    // Money is not squeezed into 32 bits.
    const Service dear = Service::fromJson(obj(R"({"id":"z","price":5000000000})"), ctx);
    // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so a detour through a
    // 32-bit integer would change it.
    QCOMPARE(dear.price, Q_INT64_C(5000000000));
}

// An hourly service costs price * minutes / 60, rounded to the nearest whole number with halves
// going away from zero. Without given minutes, minMinutes is used: 100 * 90 / 60 = 150. A flat
// price ignores both.
void TestRecords::priceFor_data()
{
    QTest::addColumn<qint64>("price");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<int>("minMinutes");
    QTest::addColumn<std::optional<int>>("minutes");
    QTest::addColumn<qint64>("expected");
    // Half of the 64-bit maximum, which is 2^62 - 1. Twice this value still fits, but the product
    // with 60 does not, so a plain 64-bit multiplication before the division would overflow. A
    // double would not do either, since its 53-bit mantissa cannot hold the value exactly.
    const qint64 big = std::numeric_limits<qint64>::max() / 2;

    // 100 * 45 / 60 = 75. minMinutes is 60 in this row, so minutes given by the caller are used as
    // they are and not raised to the minimum.
    QTest::addRow("hourly 100 for 45 min") << qint64(100) << true << 60 << std::optional<int>(45) << qint64(75);
    QTest::addRow("hourly 100, default minutes") << qint64(100) << true << 90 << std::optional<int>() << qint64(150);
    // 10 * 15 / 60 = 2.5 goes up to 3. With 14 minutes the result is 2.33 and goes down to 2, so
    // the two rows together pin rounding and rule out both cutting off and always rounding up.
    QTest::addRow("hourly 10 for 15 min: 2.5 up") << qint64(10) << true << 60 << std::optional<int>(15) << qint64(3);
    QTest::addRow("hourly 10 for 14 min: 2.33 down") << qint64(10) << true << 60 << std::optional<int>(14) << qint64(2);
    QTest::addRow("hourly 125 for 18 min: 37.5 up") << qint64(125) << true << 60 << std::optional<int>(18) << qint64(38);
    // -2.5 becomes -3. Adding one half and taking the floor would give -2, so negative products
    // need their own treatment.
    QTest::addRow("hourly -10 for 15 min: away from zero")
        << qint64(-10) << true << 60 << std::optional<int>(15) << qint64(-3);
    QTest::addRow("hourly for 0 min") << qint64(100) << true << 60 << std::optional<int>(0) << qint64(0);
    QTest::addRow("hourly, large price, exact") << big << true << 60 << std::optional<int>(60) << big;
    QTest::addRow("hourly, large price for two hours") << big << true << 60 << std::optional<int>(120) << big * 2;
    // Ten hours of 2^62 - 1 lie far beyond qint64. The result stops at the maximum and does not
    // wrap round to a negative price.
    QTest::addRow("hourly, beyond the range clamps")
        << big << true << 60 << std::optional<int>(600) << std::numeric_limits<qint64>::max();
    QTest::addRow("flat, minutes ignored") << qint64(700) << false << 60 << std::optional<int>(45) << qint64(700);
    QTest::addRow("flat, default minutes") << qint64(700) << false << 90 << std::optional<int>() << qint64(700);
    QTest::addRow("flat, many minutes") << qint64(700) << false << 60 << std::optional<int>(600) << qint64(700);
}

// Sets the fields directly and does not go through fromJson, so the reader's defaults and
// truncation cannot influence the calculation.
void TestRecords::priceFor()
{
    QFETCH(qint64, price);
    QFETCH(bool, hourly);
    QFETCH(int, minMinutes);
    QFETCH(std::optional<int>, minutes);
    QFETCH(qint64, expected);
    Service s;
    s.id = u"x"_s;
    s.price = price;
    s.hourly = hourly;
    s.minMinutes = minMinutes;
    QCOMPARE(s.priceFor(minutes), expected);
}

// ---- Salon -----------------------------------------------------------------------------------

void TestRecords::salonServices()
{
    const QHash<QString, Service> catalogue = catalogueOf(
        {R"({"id":"s1","title":"Стрижка","price":1000,"duration":45})",
         R"({"id":"s2","title":"Чистка","price":500,"industry":"dental"})",
         R"({"id":"s3","title":"Маникюр","price":800})"},
        ctx);
    const Salon salon = Salon::fromJson(
        obj(R"({"id":"p","serviceIds":["s2",5,"missing","s1","s3"],)"
               R"("priceOverrides":{"s1":1500.7,"s3":"900","missing":10}})"),
        catalogue, ctx);

    // Unknown ids (and ids that are not texts) are dropped; the order of "serviceIds" stays.
    QCOMPARE(salon.services.size(), 3);
    // Compares whole services, so a field lost in the copy from the catalogue would show up as
    // well.
    QCOMPARE(salon.services.at(0), catalogue.value(u"s2"_s));
    QCOMPARE(salon.services.at(2), catalogue.value(u"s3"_s)); // a non-number override is ignored

    // The override gives the place its own copy; the catalogue keeps its price.
    const Service& own = salon.services.at(1);
    QCOMPARE(own.id, u"s1"_s);
    // The override of 1500.7 loses its fraction, as a price from the catalogue does. Title and
    // duration still come from the catalogue entry; an override replaces nothing but the price.
    QCOMPARE(own.price, 1500);
    QCOMPARE(own.title, u"Стрижка"_s);
    QCOMPARE(own.duration, 45);
    QCOMPARE(catalogue.value(u"s1"_s).price, 1000);

    // A second salon reads from the same catalogue after the first one applied its override and
    // must still see 1000. This would fail if an override reached the shared entry.
    const Salon other = Salon::fromJson(obj(R"({"id":"q","serviceIds":["s1"]})"), catalogue, ctx);
    QCOMPARE(other.services.at(0).price, 1000);

    // An override alone does not add a service: without serviceIds the salon has none, even though
    // s1 is in the catalogue.
    const Salon none = Salon::fromJson(obj(R"({"id":"r","priceOverrides":{"s1":1}})"), catalogue, ctx);
    QVERIFY(none.services.isEmpty());
}

void TestRecords::salonDefaults()
{
    // id is the only key a salon needs. An empty catalogue is fine here, as there are no service
    // ids to look up.
    const Salon s = Salon::fromJson(obj(R"({"id":"p"})"), {}, ctx);
    QCOMPARE(s.id, u"p"_s);
    // Missing coordinates read as this fixed point and not as 0/0. Whoever changes the default in
    // the reader has to change it here too.
    QCOMPARE(s.latitude, 42.8746);
    QCOMPARE(s.longitude, 74.5698);
    QCOMPARE(s.rating, 0.0);
    QCOMPARE(s.name, QString());
    QCOMPARE(s.address, QString());
    QVERIFY(s.schedule.isEmpty());
    QVERIFY(s.socials.isEmpty());
    QVERIFY(s.services.isEmpty());
    QVERIFY(s.photos.isEmpty());
    QVERIFY(s.togetherServices.isEmpty());
    QCOMPARE(s.logo, std::nullopt);
    QCOMPARE(s.networkId, std::nullopt);
    QCOMPARE(s.closedAt, std::nullopt);
    QVERIFY(!s.hidden);
    // With no keys about visibility a salon is listed. salonListed_data shows which values turn
    // that off.
    QVERIFY(s.listed);
    QVERIFY(!s.isSolo());
    QCOMPARE(s.industry->id, u"beauty"_s);
    QCOMPARE(s.industry->place, u"салон"_s);

    const Salon placed = Salon::fromJson(obj(R"({"id":"p","latitude":40.5,"longitude":72.8,"rating":4.75})"),
                                         {}, ctx);
    QCOMPARE(placed.latitude, 40.5);
    QCOMPARE(placed.longitude, 72.8);
    QCOMPARE(placed.rating, 4.75);
}

// A real truth value in "listed" decides by itself. In any other case listed is worked out: false
// when visibility is "hidden" or verified is exactly false, and true otherwise. hidden depends on
// visibility alone, so a salon can be hidden and listed at the same time.
void TestRecords::salonListed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("listed");
    QTest::addRow("hidden, no listed key") << QByteArray(R"({"id":"p","visibility":"hidden"})") << true << false;
    QTest::addRow("verified false, no listed key") << QByteArray(R"({"id":"p","verified":false})") << false << false;
    QTest::addRow("neither key") << QByteArray(R"({"id":"p"})") << false << true;
    QTest::addRow("verified true") << QByteArray(R"({"id":"p","verified":true})") << false << true;
    // 0 is not the truth value false, so it does not unlist the salon.
    QTest::addRow("verified not a truth value") << QByteArray(R"({"id":"p","verified":0})") << false << true;
    QTest::addRow("visible") << QByteArray(R"({"id":"p","visibility":"public"})") << false << true;
    QTest::addRow("listed true beats hidden")
        << QByteArray(R"({"id":"p","visibility":"hidden","listed":true})") << true << true;
    QTest::addRow("listed true beats verified false")
        << QByteArray(R"({"id":"p","verified":false,"listed":true})") << false << true;
    QTest::addRow("listed false") << QByteArray(R"({"id":"p","listed":false})") << false << false;
    // "yes" counts as if the key were absent. The result is false only because visibility is
    // "hidden"; the next row, with null and no visibility, gives true by the same fallback.
    QTest::addRow("listed not a truth value falls back")
        << QByteArray(R"({"id":"p","listed":"yes","visibility":"hidden"})") << true << false;
    QTest::addRow("listed null falls back") << QByteArray(R"({"id":"p","listed":null})") << false << true;
}

void TestRecords::salonListed()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, hidden);
    QFETCH(bool, listed);
    const Salon s = Salon::fromJson(obj(json), {}, ctx);
    QCOMPARE(s.hidden, hidden);
    QCOMPARE(s.listed, listed);
}

// Null and empty values are dropped, and other values are kept in their text form, so 996555
// becomes "996555" and true becomes "true". Anything but an object gives an empty map and no
// failure.
void TestRecords::salonSocials_data()
{
    using Socials = QMap<QString, QString>;
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Socials>("socials");
    QTest::addRow("empty text dropped, number kept as text")
        << QByteArray(R"({"instagram":"","whatsapp":996555})") << Socials{{u"whatsapp"_s, u"996555"_s}};
    QTest::addRow("null dropped, texts kept")
        << QByteArray(R"({"telegram":null,"instagram":"@ulvo"})") << Socials{{u"instagram"_s, u"@ulvo"_s}};
    QTest::addRow("truth values as text") << QByteArray(R"({"site":true})") << Socials{{u"site"_s, u"true"_s}};
    QTest::addRow("a list") << QByteArray(R"(["@ulvo"])") << Socials{};
    QTest::addRow("a text") << QByteArray(R"("@ulvo")") << Socials{};
    QTest::addRow("null") << QByteArray("null") << Socials{};
}

void TestRecords::salonSocials()
{
    using Socials = QMap<QString, QString>;
    // The alias is needed because QFETCH is a macro and would split QMap<QString, QString> at its
    // comma.
    QFETCH(QByteArray, json);
    QFETCH(Socials, socials);
    const Salon s = Salon::fromJson(obj(R"({"id":"p","socials":)" + json + "}"), {}, ctx);
    QCOMPARE(s.socials, socials);
}

// Tells two kinds of gaps apart. A day that is present but is no object keeps its key with an
// empty optional, and within a day that is an object a missing or null time is an empty optional
// of its own. The "note" of 5 is an unknown key and is passed over.
void TestRecords::salonSchedule()
{
    const Salon s = Salon::fromJson(
        obj(R"({"id":"p","schedule":{"mon":{"open":"10:00","close":"19:00","breakStart":null,"note":5},)"
               R"("tue":{"open":"09:00","close":"18:00","breakStart":"13:00","breakEnd":"14:00"},)"
               R"("sun":null,"sat":"closed"}})"),
        {}, ctx);
    // Four keys remain, "sat" and "sun" among them, although these two hold no hours. The expected
    // order is alphabetical, not the order of the week or of the JSON.
    QCOMPARE(s.schedule.keys(), (QStringList{u"mon"_s, u"sat"_s, u"sun"_s, u"tue"_s}));
    const std::optional<DayHours> monday = s.schedule.value(u"mon"_s);
    QVERIFY(monday);
    QCOMPARE(monday->open, std::optional<QString>(u"10:00"_s));
    QCOMPARE(monday->close, std::optional<QString>(u"19:00"_s));
    QCOMPARE(monday->breakStart, std::nullopt);
    QCOMPARE(monday->breakEnd, std::nullopt);
    const std::optional<DayHours> tuesday = s.schedule.value(u"tue"_s);
    QVERIFY(tuesday);
    QCOMPARE(tuesday->open, std::optional<QString>(u"09:00"_s));
    QCOMPARE(tuesday->close, std::optional<QString>(u"18:00"_s));
    QCOMPARE(tuesday->breakStart, std::optional<QString>(u"13:00"_s));
    QCOMPARE(tuesday->breakEnd, std::optional<QString>(u"14:00"_s));
    // Entries that are not objects stay as days without hours.
    QVERIFY(s.schedule.contains(u"sat"_s));
    // value() also gives an empty optional for a key that does not exist, so this line alone would
    // prove little. The contains() check above and the list of keys show that the days are really
    // there.
    QCOMPARE(s.schedule.value(u"sat"_s), std::nullopt);
    QCOMPARE(s.schedule.value(u"sun"_s), std::nullopt);
}

// Only the JSON value true makes a salon solo. Look-alikes such as "true" and 1 read as false and
// do not fail.
void TestRecords::salonSolo_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("solo");
    QTest::addRow("true") << QByteArray("true") << true;
    QTest::addRow("false") << QByteArray("false") << false;
    QTest::addRow("text true") << QByteArray(R"("true")") << false;
    QTest::addRow("number 1") << QByteArray("1") << false;
    QTest::addRow("null") << QByteArray("null") << false;
}

void TestRecords::salonSolo()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, solo);
    QCOMPARE(Salon::fromJson(obj(R"({"id":"p","solo":)" + value + "}"), {}, ctx).isSolo(), solo);
}

void TestRecords::salonListsAndIndustry()
{
    const Salon s = Salon::fromJson(
        obj(R"({"id":"p","name":"Зубы","industry":"dental","photos":["a.jpg",1,null,"b.jpg",{}],)"
               R"("togetherServices":["s1",7,true,null],"logo":"/uploads/l.png","networkId":"n1",)"
               R"("closedAt":"2025-03-01T04:00:00Z","category":"Стоматология","phone":"0555"})"),
        {}, ctx);
    QCOMPARE(s.name, u"Зубы"_s);
    QCOMPARE(s.industry->clients, u"Пациенты"_s);
    // The two lists treat foreign entries differently. photos keeps texts and drops 1, null and
    // {}, whereas togetherServices keeps each entry in its text form, so 7 becomes "7" and null
    // becomes the word "null".
    QCOMPARE(s.photos, (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    QCOMPARE(s.togetherServices, (QStringList{u"s1"_s, u"7"_s, u"true"_s, u"null"_s}));
    QCOMPARE(s.logo, std::optional<QString>(u"/uploads/l.png"_s));
    QCOMPARE(s.networkId, std::optional<QString>(u"n1"_s));
    QCOMPARE(s.closedAt, std::optional<QDateTime>(utc(2025, 3, 1, 4, 0)));
    // The comparison above holds for any time spec because it compares instants. This line adds
    // that the UTC text was converted to local time when it was read.
    QCOMPARE(s.closedAt->timeSpec(), Qt::LocalTime);
    QCOMPARE(s.category, u"Стоматология"_s);
    QCOMPARE(s.phone, u"0555"_s);

    // A bad closing time is no closing time; an unknown industry is the constant beauty one.
    const Salon odd = Salon::fromJson(obj(R"({"id":"p","closedAt":"yesterday","industry":"auto"})"), {}, ctx);
    QCOMPARE(odd.closedAt, std::nullopt);
    QCOMPARE(odd.industry->place, u"салон"_s);
}

// The line is the city followed by the address, or by the district when the address is empty. The
// separator appears only when both parts are there, so a missing city leaves no leading comma. A
// district next to a filled address is left out.
void TestRecords::addressLine_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("district");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("line");
    QTest::addRow("city and address") << u"Бишкек"_s << u"Свердловский"_s << u"ул. Токтогула, 1"_s
                                      << u"Бишкек, ул. Токтогула, 1"_s;
    QTest::addRow("district stands in for an empty address")
        << u"Бишкек"_s << u"Свердловский"_s << QString() << u"Бишкек, Свердловский"_s;
    QTest::addRow("city only") << u"Бишкек"_s << QString() << QString() << u"Бишкек"_s;
    QTest::addRow("address only") << QString() << u"Свердловский"_s << u"ул. Токтогула, 1"_s
                                  << u"ул. Токтогула, 1"_s;
    QTest::addRow("district only") << QString() << u"Свердловский"_s << QString() << u"Свердловский"_s;
    QTest::addRow("all empty") << QString() << QString() << QString() << QString();
}

void TestRecords::addressLine()
{
    QFETCH(QString, city);
    QFETCH(QString, district);
    QFETCH(QString, address);
    QFETCH(QString, line);
    // The JSON object is built directly from the columns, so an empty column arrives as an empty
    // text and not as an absent key.
    QJsonObject json{{u"id"_s, u"p"_s}, {u"city"_s, city}, {u"district"_s, district}, {u"address"_s, address}};
    QCOMPARE(Salon::fromJson(json, {}, ctx).addressLine(), line);
}

// Services priced at zero or below do not count: of 800, 0, 300 and 1200 the answer is 300, not 0.
// If no positive price is left the result is an empty optional, so callers must not expect a
// number from a salon that has services.
void TestRecords::minPrice_data()
{
    QTest::addColumn<QList<qint64>>("prices");
    QTest::addColumn<std::optional<qint64>>("minPrice");
    QTest::addRow("lowest positive") << QList<qint64>{800, 0, 300, 1200} << std::optional<qint64>(300);
    QTest::addRow("all free") << QList<qint64>{0, 0} << std::optional<qint64>();
    QTest::addRow("no services") << QList<qint64>{} << std::optional<qint64>();
    QTest::addRow("negative ignored") << QList<qint64>{-5, 40} << std::optional<qint64>(40);
    QTest::addRow("beyond 32 bits") << QList<qint64>{Q_INT64_C(5000000000)} << std::optional<qint64>(Q_INT64_C(5000000000));
}

void TestRecords::minPrice()
{
    QFETCH(QList<qint64>, prices);
    QFETCH(std::optional<qint64>, minPrice);
    Salon s;
    for (qint64 p : prices) {
        Service service;
        service.price = p;
        // An hourly price of one hour is still the base price, not priceFor's.
        service.hourly = true;
        // Two hours at an hourly rate make the two possible answers differ. For a price of 300,
        // priceFor without minutes would give 600, while minPrice must give 300.
        service.minMinutes = 120;
        s.services.append(service);
    }
    QCOMPARE(s.minPrice(), minPrice);
}

// ---- Worker ----------------------------------------------------------------------------------

void TestRecords::workerId_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addRow("id and name") << QByteArray(R"({"id":"w1","name":"Айгуль"})") << u"w1"_s << u"Айгуль"_s;
    QTest::addRow("name stands in") << QByteArray(R"({"name":"Айгуль"})") << u"Айгуль"_s << u"Айгуль"_s;
    QTest::addRow("null id, name stands in") << QByteArray(R"({"id":null,"name":"Айгуль"})") << u"Айгуль"_s
                                             << u"Айгуль"_s;
    QTest::addRow("id without name") << QByteArray(R"({"id":"w1"})") << u"w1"_s << QString();
}

void TestRecords::workerId()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, name);
    const Worker w = Worker::fromJson(obj(json), ctx);
    QCOMPARE(w.id, id);
    QCOMPARE(w.name, name);
}

void TestRecords::workerFields()
{
    const Worker full = Worker::fromJson(
        obj(R"({"id":"w","phone":"0555 12-34-56","services":["Стрижка","Укладка"],"providerId":"p",)"
               R"("salonRole":"director","experience":5.9,"avatar":"a.jpg","photos":["x.jpg",1],)"
               R"("payPercent":55.5,"payFixed":30000000000})"),
        ctx);
    QCOMPARE(full.phone, u"0555 12-34-56"_s);
    // Services have to be texts throughout, so this list is clean, while the photos list carries a
    // 1 that is dropped further down.
    QCOMPARE(full.services, (QStringList{u"Стрижка"_s, u"Укладка"_s}));
    QCOMPARE(full.providerId, std::optional<QString>(u"p"_s));
    QCOMPARE(full.salonRole, SalonRole::director);
    // Whole-number fields cut off fractions: 5.9 years become 5, and a payPercent of 55.5 becomes
    // 55.
    QCOMPARE(full.experience, 5);
    QCOMPARE(full.avatar, std::optional<QString>(u"a.jpg"_s));
    QCOMPARE(full.photos, QStringList{u"x.jpg"_s});
    QCOMPARE(full.payPercent, 55);
    // 30000000000 does not fit into 32 bits, so payFixed needs the same 64-bit width as prices.
    QCOMPARE(full.payFixed, Q_INT64_C(30000000000));

    const Worker bare = Worker::fromJson(obj(R"({"id":"w","salonRole":"owner"})"), ctx);
    // An unknown role reads as master (unlike the account's role).
    QCOMPARE(bare.salonRole, SalonRole::master);
    QVERIFY(bare.services.isEmpty());
    QVERIFY(bare.photos.isEmpty());
    QCOMPARE(bare.providerId, std::nullopt);
    QCOMPARE(bare.avatar, std::nullopt);
    QCOMPARE(bare.experience, 0);
    // A missing payPercent reads as 40 and not as 0, unlike payFixed and experience. A worker
    // without the key is therefore not a worker without a share.
    QCOMPARE(bare.payPercent, 40);
    QCOMPARE(bare.payFixed, 0);
}

// ---- Booking ---------------------------------------------------------------------------------

void TestRecords::bookingServiceIds_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QStringList>("serviceIds");
    QTest::addRow("serviceId only") << QByteArray(R"("serviceId":"s1")") << QStringList{u"s1"_s};
    // With neither key the list holds one empty id and is not empty, so code that looks services
    // up must cope with an id that matches nothing. The "x":1 only fills the place after the comma
    // in the JSON that the test puts together.
    QTest::addRow("neither") << QByteArray(R"("x":1)") << QStringList{QString()};
    QTest::addRow("both: the list wins")
        << QByteArray(R"("serviceIds":["s2","s3"],"serviceId":"s1")") << QStringList{u"s2"_s, u"s3"_s};
    QTest::addRow("empty list falls back") << QByteArray(R"("serviceIds":[],"serviceId":"s1")") << QStringList{u"s1"_s};
    QTest::addRow("null list falls back") << QByteArray(R"("serviceIds":null,"serviceId":"s1")") << QStringList{u"s1"_s};
    QTest::addRow("empty list, no serviceId") << QByteArray(R"("serviceIds":[])") << QStringList{QString()};
    QTest::addRow("list only") << QByteArray(R"("serviceIds":["s2"])") << QStringList{u"s2"_s};
}

void TestRecords::bookingServiceIds()
{
    QFETCH(QByteArray, keys);
    QFETCH(QStringList, serviceIds);
    QCOMPARE(Booking::fromJson(obj(R"({"id":"b",)" + keys + "}"), ctx).serviceIds, serviceIds);
}

// An absent or null amount is an empty optional, which is not the same as an amount of 0.
// Fractions are cut off: 1200.9 becomes 1200 and 500.5 becomes 500.
void TestRecords::bookingAmounts_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<std::optional<qint64>>("paidAmount");
    QTest::addColumn<std::optional<qint64>>("prepaymentAmount");
    const std::optional<qint64> none;
    QTest::addRow("neither") << QByteArray(R"("x":1)") << none << none;
    QTest::addRow("paid 1200.9") << QByteArray(R"("paidAmount":1200.9)") << std::optional<qint64>(1200) << none;
    // Cutting goes toward zero, so -0.5 becomes 0, where a floor would give -1. The optional still
    // holds a value, since an amount was present.
    QTest::addRow("paid -0.5") << QByteArray(R"("paidAmount":-0.5)") << std::optional<qint64>(0) << none;
    QTest::addRow("paid null") << QByteArray(R"("paidAmount":null)") << none << none;
    QTest::addRow("paid beyond 32 bits")
        << QByteArray(R"("paidAmount":9000000000)") << std::optional<qint64>(Q_INT64_C(9000000000)) << none;
    QTest::addRow("prepayment without amount") << QByteArray(R"("prepayment":{"status":"paid"})") << none << none;
    QTest::addRow("prepayment amount null") << QByteArray(R"("prepayment":{"amount":null})") << none << none;
    QTest::addRow("prepayment amount 500.5")
        << QByteArray(R"("prepayment":{"amount":500.5})") << none << std::optional<qint64>(500);
    // A prepayment that is not an object, including a list that contains one, is treated as absent
    // and raises no error.
    QTest::addRow("prepayment a number") << QByteArray(R"("prepayment":500)") << none << none;
    QTest::addRow("prepayment a list") << QByteArray(R"("prepayment":[{"amount":500}])") << none << none;
}

void TestRecords::bookingAmounts()
{
    QFETCH(QByteArray, keys);
    QFETCH(std::optional<qint64>, paidAmount);
    QFETCH(std::optional<qint64>, prepaymentAmount);
    const Booking b = Booking::fromJson(obj(R"({"id":"b",)" + keys + "}"), ctx);
    QCOMPARE(b.paidAmount, paidAmount);
    QCOMPARE(b.prepaymentAmount, prepaymentAmount);
}

// Reads a booking with all its optional parts and then one with next to none. The times cover
// three notations: UTC with "Z", an offset of +06:00, and a date and time without a zone.
void TestRecords::bookingFields()
{
    const Booking b = Booking::fromJson(
        obj(R"({"id":"b1","providerId":"p","clientName":"Азамат","clientPhone":"0555 12-34-56",)"
               R"("startAt":"2025-03-05T06:30:00Z","status":"inProgress","worker":"Айгуль","rentalMinutes":90.5,)"
               R"("actualStartAt":"2025-03-05T12:31:00+06:00","actualEndAt":"garbage",)"
               R"("promo":{"status":"confirmed","finalPrice":950.5,"code":"SPRING"},"reviewable":true,)"
               R"("clientLate":true,"askAgainAt":"2025-03-05 14:00:00","bookedByPlace":true,"groupId":"g1"})"),
        ctx);
    QCOMPARE(b.providerId, u"p"_s);
    QCOMPARE(b.clientName, u"Азамат"_s);
    QCOMPARE(b.clientPhone, u"0555 12-34-56"_s);
    QCOMPARE(b.startAt, utc(2025, 3, 5, 6, 30));
    QCOMPARE(b.startAt.timeSpec(), Qt::LocalTime);
    // 06:30 UTC is 12:30 only at UTC+6, so this check needs the test process to run in a time zone
    // with that offset.
    QCOMPARE(b.startAt.time(), QTime(12, 30));
    QCOMPARE(b.status, BookingStatus::inProgress);
    QCOMPARE(b.worker, std::optional<QString>(u"Айгуль"_s));
    QCOMPARE(b.rentalMinutes, std::optional<int>(90));
    // 12:31 with an offset of +06:00 is 06:31 UTC; the offset in the text is respected.
    QCOMPARE(b.actualStartAt, std::optional<QDateTime>(utc(2025, 3, 5, 6, 31)));
    // An optional time that cannot be parsed is dropped. The required startAt behaves differently
    // and takes the reading time, as the second booking below shows.
    QCOMPARE(b.actualEndAt, std::nullopt);
    QVERIFY(b.promo);
    QCOMPARE(b.promo->value("status"_L1), QJsonValue(u"confirmed"_s));
    // promo is kept as the JSON object it came in, so finalPrice still has its fraction, unlike
    // amounts that are read into whole-number fields.
    QCOMPARE(b.promo->value("finalPrice"_L1), QJsonValue(950.5));
    QCOMPARE(b.promo->value("code"_L1), QJsonValue(u"SPRING"_s));
    QVERIFY(b.reviewable);
    QVERIFY(b.clientLate);
    // A time without a zone is taken as local time, and a blank between date and time is accepted
    // in place of the "T".
    QCOMPARE(b.askAgainAt, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 5), QTime(14, 0))));
    QVERIFY(b.bookedByPlace);
    QCOMPARE(b.groupId, std::optional<QString>(u"g1"_s));

    // Defaults, a bad start (the moment of reading) and a promo that is not an object.
    const Booking bare = Booking::fromJson(obj(R"({"id":"b2","startAt":"soon","promo":"SPRING","clientLate":1})"), ctx);
    QCOMPARE(bare.providerId, QString());
    QCOMPARE(bare.clientName, QString());
    QCOMPARE(bare.startAt, readingTime);
    QCOMPARE(bare.status, BookingStatus::booked);
    QCOMPARE(bare.worker, std::nullopt);
    QCOMPARE(bare.rentalMinutes, std::nullopt);
    QCOMPARE(bare.actualStartAt, std::nullopt);
    QCOMPARE(bare.promo, std::nullopt);
    QVERIFY(!bare.reviewable);
    QVERIFY(!bare.clientLate);
    QCOMPARE(bare.askAgainAt, std::nullopt);
    QVERIFY(!bare.bookedByPlace);
    QCOMPARE(bare.groupId, std::nullopt);

    // A missing start is the moment of reading too.
    QCOMPARE(Booking::fromJson(obj(R"({"id":"b3"})"), ctx).startAt, readingTime);
}

// ---- Slots -----------------------------------------------------------------------------------

void TestRecords::slotPlan_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<int>("parts"); // -1: no plan
    QTest::addRow("absent") << QByteArray() << -1;
    QTest::addRow("null") << QByteArray(R"(,"plan":null)") << -1;
    QTest::addRow("empty list") << QByteArray(R"(,"plan":[])") << 0;
    QTest::addRow("two parts") << QByteArray(R"(,"plan":[{"worker":"Айгуль"},{"worker":"Бек"}])") << 2;
}

void TestRecords::slotPlan()
{
    QFETCH(QByteArray, plan);
    QFETCH(int, parts);
    const Slot s = Slot::fromJson(obj(R"({"startAt":"2025-03-05T04:00:00Z")" + plan + "}"), ctx);
    // Any value from 0 upward means a plan must be there. Its size is compared only after that,
    // because an empty optional must not be dereferenced.
    QCOMPARE(s.plan.has_value(), parts >= 0);
    if (s.plan)
        QCOMPARE(s.plan->size(), parts);
}

// Reads a day with two slots to follow the nesting from day to slot to plan part. The first slot
// is complete and has three parts that get poorer one by one; the second has a bad start and an
// odd "available". None of this fails the day.
void TestRecords::slotsDay()
{
    const SlotsDay day = SlotsDay::fromJson(
        obj(R"({"date":"2025-03-05","closed":false,"slots":[)"
               R"({"startAt":"2025-03-05T04:00:00Z","available":true,"workers":["Айгуль","Бек"],)"
               R"("plan":[{"serviceIds":["s1"],"worker":"Айгуль","startAt":"2025-03-05T04:00:00Z",)"
               R"("endAt":"2025-03-05T05:00:00Z"},{"serviceIds":["s2","s3"],"worker":17,"endAt":"bad"},)"
               R"({"worker":null}]},)"
               R"({"startAt":"bad","available":"yes"}]})"),
        ctx);
    QCOMPARE(day.date, u"2025-03-05"_s);
    QVERIFY(!day.closed);
    QCOMPARE(day.slots.size(), 2);

    const Slot& first = day.slots.at(0);
    QCOMPARE(first.startAt, utc(2025, 3, 5, 4, 0));
    QVERIFY(first.available);
    QCOMPARE(first.workers, (QStringList{u"Айгуль"_s, u"Бек"_s}));
    QVERIFY(first.plan);
    QCOMPARE(first.plan->size(), 3);
    const PlanPart& a = first.plan->at(0);
    QCOMPARE(a.serviceIds, QStringList{u"s1"_s});
    QCOMPARE(a.worker, u"Айгуль"_s);
    QCOMPARE(a.startAt, utc(2025, 3, 5, 4, 0));
    QCOMPARE(a.endAt, utc(2025, 3, 5, 5, 0));
    const PlanPart& b = first.plan->at(1);
    QCOMPARE(b.serviceIds, (QStringList{u"s2"_s, u"s3"_s}));
    QCOMPARE(b.worker, u"17"_s); // the text form of the value
    // The part has no startAt and its endAt is "bad". Both cases take the reading time, so a part
    // ends up with valid times but possibly with the same start and end.
    QCOMPARE(b.startAt, readingTime);
    QCOMPARE(b.endAt, readingTime);
    const PlanPart& c = first.plan->at(2);
    QVERIFY(c.serviceIds.isEmpty());
    // A null worker gives an empty name here, not the word "null" that togetherServices and a
    // notice's id produce for a null value.
    QCOMPARE(c.worker, QString());

    const Slot& second = day.slots.at(1);
    QCOMPARE(second.startAt, readingTime);
    // "yes" is not a truth value, so the slot counts as not available.
    QVERIFY(!second.available);
    QVERIFY(second.workers.isEmpty());
    QCOMPARE(second.plan, std::nullopt);

    const SlotsDay closed = SlotsDay::fromJson(obj(R"({"date":"2025-03-09","closed":true})"), ctx);
    QVERIFY(closed.closed);
    // A closed day may come without the slots key; the list is then empty and the read does not
    // fail.
    QVERIFY(closed.slots.isEmpty());
}

// ---- Review, message, payroll, notice --------------------------------------------------------

void TestRecords::reviewFields()
{
    const Review r = Review::fromJson(
        obj(R"({"id":"r1","providerId":"p","appointmentId":"b1","workerId":"w1","photos":["a.jpg",2,"b.jpg"],)"
               R"("clientName":"Азамат","stars":3.9,"comment":"Хорошо","createdAt":"2025-03-01T04:00:00Z"})"),
        ctx);
    QCOMPARE(r.providerId, u"p"_s);
    QCOMPARE(r.appointmentId, std::optional<QString>(u"b1"_s));
    QCOMPARE(r.workerId, std::optional<QString>(u"w1"_s));
    // Photos follow the same rule as a salon's: the 2 is dropped and the order of the texts stays.
    QCOMPARE(r.photos, (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    QCOMPARE(r.clientName, u"Азамат"_s);
    // 3.9 is cut to 3 and not rounded to 4.
    QCOMPARE(r.stars, 3);
    QCOMPARE(r.comment, u"Хорошо"_s);
    QCOMPARE(r.createdAt, utc(2025, 3, 1, 4, 0));

    const Review bare = Review::fromJson(obj(R"({"id":"r2","workerId":null})"), ctx);
    // A review without stars counts as 5, so a missing rating cannot be told apart from a full one
    // after reading.
    QCOMPARE(bare.stars, 5);
    QCOMPARE(bare.providerId, QString());
    QCOMPARE(bare.appointmentId, std::nullopt);
    QCOMPARE(bare.workerId, std::nullopt);
    QVERIFY(bare.photos.isEmpty());
    QCOMPARE(bare.comment, QString());
    QCOMPARE(bare.createdAt, readingTime);
}

// A senderRole that is present and not null decides alone, and only "client" means the client;
// "system" with mine set to true is still false. Without a role, mine decides, and it has to be
// the truth value true.
void TestRecords::messageFromClient_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<bool>("fromClient");
    QTest::addRow("client") << QByteArray(R"("senderRole":"client")") << true;
    QTest::addRow("provider") << QByteArray(R"("senderRole":"provider")") << false;
    QTest::addRow("provider beats mine true") << QByteArray(R"("senderRole":"provider","mine":true)") << false;
    QTest::addRow("client beats mine false") << QByteArray(R"("senderRole":"client","mine":false)") << true;
    QTest::addRow("other role beats mine true") << QByteArray(R"("senderRole":"system","mine":true)") << false;
    QTest::addRow("no role, mine true") << QByteArray(R"("mine":true)") << true;
    QTest::addRow("no role, mine false") << QByteArray(R"("mine":false)") << false;
    QTest::addRow("no role, no mine") << QByteArray(R"("x":1)") << false;
    QTest::addRow("no role, mine a text") << QByteArray(R"("mine":"true")") << false;
    QTest::addRow("null role, mine true") << QByteArray(R"("senderRole":null,"mine":true)") << true;
}

void TestRecords::messageFromClient()
{
    QFETCH(QByteArray, keys);
    QFETCH(bool, fromClient);
    QCOMPARE(ChatMessage::fromJson(obj("{" + keys + "}"), ctx).fromClient, fromClient);
}

// The marks for edited and pinned treat bad values unlike a booking's optional times. A value that
// is present but unreadable still means the message was marked, so it takes the reading time; only
// null or an absent key means not marked.
void TestRecords::messageMarks_data()
{
    QTest::addColumn<QByteArray>("value"); // empty: the keys are absent
    QTest::addColumn<std::optional<QDateTime>>("at");
    QTest::addRow("unparsable text: the moment of reading") << QByteArray(R"("yesterday")")
                                                            << std::optional<QDateTime>(readingTime);
    QTest::addRow("a number: the moment of reading") << QByteArray("5") << std::optional<QDateTime>(readingTime);
    QTest::addRow("a time") << QByteArray(R"("2025-03-04T18:00:00Z")")
                            << std::optional<QDateTime>(utc(2025, 3, 4, 18, 0));
    QTest::addRow("null: not marked") << QByteArray("null") << std::optional<QDateTime>();
    QTest::addRow("absent: not marked") << QByteArray() << std::optional<QDateTime>();
}

void TestRecords::messageMarks()
{
    QFETCH(QByteArray, value);
    QFETCH(std::optional<QDateTime>, at);
    // Both keys get the same value, so one table covers the two fields. An empty column stands for
    // leaving the keys out, which null could not express, as null has a row of its own.
    const QByteArray json = value.isEmpty()
        ? QByteArray(R"({"id":"m"})")
        : R"({"id":"m","editedAt":)" + value + R"(,"pinnedAt":)" + value + "}";
    const ChatMessage m = ChatMessage::fromJson(obj(json), ctx);
    QCOMPARE(m.editedAt, at);
    QCOMPARE(m.pinnedAt, at);
}

void TestRecords::messageFields()
{
    const ChatMessage m = ChatMessage::fromJson(
        obj(R"({"id":"m1","senderRole":"client","clientPhone":"0555","clientName":"Азамат","text":"Привет",)"
               R"("time":"2025-03-05T03:00:00Z","photo":"data:image/jpeg;base64,AAAA",)"
               R"("receipt":{"amount":1500,"status":"pending"}})"),
        ctx);
    QCOMPARE(m.id, u"m1"_s);
    QCOMPARE(m.clientPhone, std::optional<QString>(u"0555"_s));
    QCOMPARE(m.clientName, std::optional<QString>(u"Азамат"_s));
    QCOMPARE(m.text, u"Привет"_s);
    QCOMPARE(m.time, utc(2025, 3, 5, 3, 0));
    // The photo text is stored as it came; the reader does not decode the data URL.
    QCOMPARE(m.photo, std::optional<QString>(u"data:image/jpeg;base64,AAAA"_s));
    QVERIFY(m.receipt);
    QCOMPARE(m.receipt->value("status"_L1), QJsonValue(u"pending"_s));

    // The id is not required; a bad time is the moment of reading.
    const ChatMessage bare = ChatMessage::fromJson(obj(R"({"time":"later","receipt":"paid"})"), ctx);
    QCOMPARE(bare.id, QString());
    QCOMPARE(bare.text, QString());
    QCOMPARE(bare.time, readingTime);
    QCOMPARE(bare.clientPhone, std::nullopt);
    QCOMPARE(bare.clientName, std::nullopt);
    QCOMPARE(bare.photo, std::nullopt);
    // The text "paid" is not an object and so is no receipt. An object, in contrast, is kept
    // whole, which is what receiptAmount later reads from.
    QCOMPARE(bare.receipt, std::nullopt);
}

// receiptAmount looks into the stored receipt when it is called. As the receipt is copied
// unchecked, an amount of "1500" as text gives no amount, whereas the same slip in a booking's
// prepayment fails the read.
void TestRecords::receiptAmount_data()
{
    QTest::addColumn<QByteArray>("receipt"); // empty: no "receipt" key
    QTest::addColumn<std::optional<qint64>>("amount");
    const std::optional<qint64> none;
    QTest::addRow("no receipt") << QByteArray() << none;
    QTest::addRow("receipt not an object") << QByteArray("1500") << none;
    QTest::addRow("no amount") << QByteArray(R"({"status":"paid"})") << none;
    QTest::addRow("amount null") << QByteArray(R"({"amount":null})") << none;
    QTest::addRow("amount a text") << QByteArray(R"({"amount":"1500"})") << none;
    QTest::addRow("whole amount") << QByteArray(R"({"amount":1500})") << std::optional<qint64>(1500);
    QTest::addRow("fraction dropped") << QByteArray(R"({"amount":1200.9})") << std::optional<qint64>(1200);
    // -7.8 becomes -7, as the fraction is cut toward zero; a floor would give -8.
    QTest::addRow("negative fraction toward zero") << QByteArray(R"({"amount":-7.8})") << std::optional<qint64>(-7);
    QTest::addRow("beyond 32 bits") << QByteArray(R"({"amount":12345678901})")
                                    << std::optional<qint64>(Q_INT64_C(12345678901));
}

void TestRecords::receiptAmount()
{
    QFETCH(QByteArray, receipt);
    QFETCH(std::optional<qint64>, amount);
    // An empty column means a message without the receipt key, so the JSON becomes just {}.
    const QByteArray json = receipt.isEmpty() ? QByteArray("{}") : R"({"receipt":)" + receipt + "}";
    QCOMPARE(ChatMessage::fromJson(obj(json), ctx).receiptAmount(), amount);
}

void TestRecords::payrollFields()
{
    const Payroll p = Payroll::fromJson(
        obj(R"({"id":"pr1","providerId":"p","workerId":"w","period":"2025-03","revenue":10000000000.9,)"
               R"("completedBookings":12.7,"percent":40,"fixed":15000,"bonus":500.5,"penalty":-0.9,)"
               R"("payout":4000000015000,"comment":"март","createdAt":"2025-03-31T12:00:00Z"})"),
        ctx);
    QCOMPARE(p.id, u"pr1"_s);
    QCOMPARE(p.providerId, std::optional<QString>(u"p"_s));
    QCOMPARE(p.workerId, std::optional<QString>(u"w"_s));
    QCOMPARE(p.period, u"2025-03"_s);
    // The sum is above the 32-bit range and has a fraction, so this covers the width and the
    // cutting in one value.
    QCOMPARE(p.revenue, Q_INT64_C(10000000000));
    QCOMPARE(p.completedBookings, 12);
    QCOMPARE(p.percent, 40);
    QCOMPARE(p.fixed, 15000);
    QCOMPARE(p.bonus, 500);
    // -0.9 is cut toward zero and gives 0, not -1.
    QCOMPARE(p.penalty, 0);
    QCOMPARE(p.payout, Q_INT64_C(4000000015000));
    QCOMPARE(p.comment, u"март"_s);
    QCOMPARE(p.createdAt, utc(2025, 3, 31, 12, 0));

    // A payroll has no required key: an empty object reads, with zeros for the sums checked here
    // and the reading time for createdAt.
    const Payroll bare = Payroll::fromJson(obj("{}"), ctx);
    QCOMPARE(bare.id, QString());
    QCOMPARE(bare.providerId, std::nullopt);
    QCOMPARE(bare.workerId, std::nullopt);
    QCOMPARE(bare.period, QString());
    QCOMPARE(bare.revenue, 0);
    QCOMPARE(bare.completedBookings, 0);
    QCOMPARE(bare.percent, 0);
    QCOMPARE(bare.payout, 0);
    QCOMPARE(bare.comment, QString());
    QCOMPARE(bare.createdAt, readingTime);
}

// Fields are turned into text, but null is handled in two ways. A null or absent id becomes the
// word "null", while a null or absent title or text becomes empty and kind becomes "info". Notices
// without an id thus share the id "null", so it does not identify them.
void TestRecords::clientNotice_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addRow("all texts")
        << QByteArray(R"({"id":"n1","kind":"canceled","title":"Отмена","text":"Запись отменена"})") << u"n1"_s
        << u"canceled"_s << u"Отмена"_s << u"Запись отменена"_s;
    QTest::addRow("no kind") << QByteArray(R"({"id":"n1","title":"Привет"})") << u"n1"_s << u"info"_s
                             << u"Привет"_s << QString();
    QTest::addRow("null kind, title, text") << QByteArray(R"({"id":"n1","kind":null,"title":null,"text":null})")
                                            << u"n1"_s << u"info"_s << QString() << QString();
    QTest::addRow("numeric id") << QByteArray(R"({"id":17,"kind":"booked"})") << u"17"_s << u"booked"_s << QString()
                                << QString();
    QTest::addRow("absent id") << QByteArray(R"({"kind":"move"})") << u"null"_s << u"move"_s << QString() << QString();
    QTest::addRow("null id") << QByteArray(R"({"id":null})") << u"null"_s << u"info"_s << QString() << QString();
    // Values of other kinds take their text form, and a list is written as compact JSON: ["a"]
    // stays ["a"].
    QTest::addRow("other kinds of value") << QByteArray(R"({"id":2.5,"kind":true,"title":5,"text":["a"]})")
                                          << u"2.5"_s << u"true"_s << u"5"_s << uR"(["a"])"_s;
}

void TestRecords::clientNotice()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const ClientNotice n = ClientNotice::fromJson(obj(json), ctx);
    QCOMPARE(n.id, id);
    QCOMPARE(n.kind, kind);
    QCOMPARE(n.title, title);
    QCOMPARE(n.text, text);
    // None of the rows has an "at" key, so the reading time is expected for all of them. The dated
    // notice below covers the case with a time.
    QCOMPARE(n.at, readingTime);

    const ClientNotice dated = ClientNotice::fromJson(obj(R"({"id":"n","at":"2025-03-04T00:00:00Z"})"), ctx);
    QCOMPARE(dated.at, utc(2025, 3, 4, 0, 0));
}

// ---- In-app notices --------------------------------------------------------------------------

void TestRecords::appNoticeIdentity()
{
    const AppNotice first(NoticeKind::success, u"event_available"_s, u"Записано"_s, u"Завтра в 10:00"_s);
    const AppNotice second(NoticeKind::success, u"event_available"_s, u"Записано"_s, u"Завтра в 10:00"_s);
    QCOMPARE(first.kind(), NoticeKind::success);
    QCOMPARE(first.icon(), u"event_available"_s);
    QCOMPARE(first.title(), u"Записано"_s);
    QCOMPARE(first.text(), u"Завтра в 10:00"_s);

    // Equal fields, different notices: a queue holds both, and the second shows as new.
    QVERIFY(!(first == second));
    QVERIFY(first.serial() != second.serial());

    // A copy is the same notice, also after assignment.
    const AppNotice copy = first;
    QVERIFY(copy == first);
    AppNotice assigned = second;
    QVERIFY(!(assigned == first));
    // Assignment takes over the serial together with the fields. Before it, assigned was a copy of
    // second and differed from first although the visible fields were the same.
    assigned = first;
    QVERIFY(assigned == first);

    QList<AppNotice> queue{first, second, first};
    // QList searches with ==. If notices were compared by their fields, indexOf(second) would give
    // 0 and count(first) would give 3.
    QCOMPARE(queue.indexOf(second), 1);
    QCOMPARE(queue.count(first), 2);

    QSet<quint64> serials;
    for (int i = 0; i < 100; ++i)
        serials.insert(AppNotice(NoticeKind::info, QString(), QString(), QString()).serial());
    // A set drops duplicates, so a size of 100 means that no serial came twice, even for
    // short-lived notices with identical fields.
    QCOMPARE(serials.size(), 100);
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc file
// included after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header; without it the class would lack its meta-object code.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
