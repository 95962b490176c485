/*
 * Invents a place's past bookings from hashes instead of random numbers, so the same inputs give
 * the same history. The place id and each date are mixed into a day seed, that seed and the
 * visit's position into one number, and remainders of that number pick client, services, time,
 * master and outcome. Bookings come out oldest first and end with yesterday.
 */
#include "tools/demo_place_history.h"

#include "tools/demo_server_parts.h"

namespace demo {

namespace {

struct HistoryClient {
    const char16_t* name;
    const char16_t* phone;
};

// The first five come back often.
const HistoryClient historyClients[] = {
    {u"Жылдыз Абдыкадырова", u"+996 700 111 222"}, {u"Айпери Садыкова", u"+996 555 000 002"},
    {u"Мээрим Турсунова", u"+996 700 333 444"},    {u"Асель Жумабаева", u"0555 214 365"},
    {u"Элина Осмонова", u"+996 555 777 888"},      {u"Тимур Бекмуратов", u"+996 702 555 666"},
    {u"Бактыгуль Ниязова", u"+996 707 118 229"},   {u"Гульнара Абдрахманова", u"0770 431 876"},
    {u"Динара Сатыбалдиева", u"+996 500 667 121"}, {u"Нургуль Кадырова", u"0705 908 112"},
    {u"Айдана Исакова", u"+996 555 301 044"},      {u"Чолпон Мамытова", u"0709 556 773"},
    {u"Эльмира Токтосунова", u"+996 777 212 909"}, {u"Гость", u""},
    {u"Алтынай Эсенова", u"0700 415 262"},         {u"Бегимай Орозбекова", u"+996 555 877 310"},
    {u"Венера Шаршенова", u"0772 190 455"},        {u"Жибек Кубатова", u"+996 701 336 918"},
    {u"Зарина Алымкулова", u"0555 640 227"},       {u"Канышай Бейшенова", u"+996 709 284 563"},
    {u"Майрам Джумалиева", u"0703 552 901"},       {u"Назира Осмоналиева", u"+996 550 118 774"},
    {u"Перизат Султанова", u"0777 903 126"},       {u"Рахат Абдыраев", u"+996 702 660 481"},
    {u"Салтанат Бакирова", u"0557 742 308"},       {u"Улан Мамбетов", u"+996 708 215 697"},
    {u"Феруза Ахмедова", u"0706 384 512"},         {u"Хадича Юсупова", u"+996 505 927 143"},
    {u"Эрмек Сагынбаев", u"0771 468 230"},         {u"Юлия Ким", u"+996 555 219 886"},
};
// Splits the table: rows before this index are the frequent clients. Both parts must stay
// non-empty, since their sizes are used as divisors.
constexpr int regulars = 5;
constexpr int clientCount = int(std::size(historyClients));

// Spreads small differences in the input over the whole number, so neighbouring dates do not get
// similar days. The multiplications wrap, which is well defined for unsigned types.
quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

} // namespace

QList<QJsonObject> placeHistory(const QString& placeId, const QDateTime& now, const QList<HistoryService>& services,
                                const QStringList& masters, int days)
{
    QList<QJsonObject> out;
    // Without this return the picks below would divide by a list size of zero.
    if (services.isEmpty() || masters.isEmpty())
        return out;
    const quint32 seed = quint32(qHash(placeId));
    int n = 0;
    for (int back = days; back >= 1; --back) {
        const QDate day = now.date().addDays(-back);
        // Uses the date itself, not its distance from now, so a date keeps its visits as time
        // moves on; the number in the id does shift.
        const quint32 daySeed = mix(seed ^ quint32(day.toJulianDay()));
        const int visits = 1 + int(daySeed % 3);
        for (int k = 0; k < visits; ++k) {
            const quint32 r = mix(daySeed + quint32(k) * 0x9e3779b9U);
            // Half of the remainders go to the regulars. Counting rows from zero, r = 42 gives row
            // 4 and r = 47 gives 5 + 4 = 9.
            const int client = r % 10 < 5 ? int(r / 10 % regulars) : regulars + int(r / 10 % (clientCount - regulars));
            const HistoryService& first = services.at(int(r / 7 % services.size()));
            QList<HistoryService> parts{first};
            // A second service is added unless it is the one already picked; serviceId below still
            // names the first.
            if (r % 11 == 0 && services.size() > 1 && services.last().id != first.id)
                parts.append(services.last());
            // Visits start at 10, 12 and 14 o'clock, or half an hour later when r is odd.
            const QDateTime start(day, QTime(10 + 2 * k, r % 2 ? 30 : 0));
            int minutes = 0;
            int price = 0;
            QJsonArray ids;
            for (const HistoryService& s : parts) {
                ids.append(s.id);
                minutes += s.duration;
                price += s.price;
            }
            QJsonObject b{{u"id"_s, u"hist-%1-%2"_s.arg(placeId).arg(++n)},
                          {u"providerId"_s, placeId},
                          {u"clientName"_s, QString::fromUtf16(historyClients[client].name)},
                          {u"clientPhone"_s, QString::fromUtf16(historyClients[client].phone)},
                          {u"serviceIds"_s, ids},
                          {u"serviceId"_s, first.id},
                          {u"startAt"_s, iso(start)},
                          {u"worker"_s, masters.at(int(r / 13 % masters.size()))},
                          {u"reviewable"_s, false},
                          {u"bookedByPlace"_s, r % 3 != 0}};
            // Two remainders of 23 give a visit that did not take place, which gets no actual
            // times and no paid amount.
            if (r % 23 == 1) {
                b.insert(u"status"_s, u"noShow"_s);
            } else if (r % 23 == 2) {
                b.insert(u"status"_s, u"canceled"_s);
            } else {
                b.insert(u"status"_s, u"completed"_s);
                b.insert(u"actualStartAt"_s, iso(start));
                b.insert(u"actualEndAt"_s, iso(start.addSecs(qint64(minutes) * 60)));
                b.insert(u"paidAmount"_s, price);
            }
            out.append(b);
        }
    }
    return out;
}

} // namespace demo
