// The demo server's calls for the schedule, requests, branches and the day board: the salon's day
// in every state around now (with questions due, a master's visits that overlap), requests at both
// branches, a second branch and an archived one, and the branch actions (hide, publish, restore,
// delete).

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

namespace {

constexpr const char* eastId = "demo-salon-east";
constexpr const char* southId = "demo-salon-south";

// A time on the quarter hour, `minutes` from now.
QDateTime around(const QDateTime& now, int minutes)
{
    const QDateTime t = now.addSecs(qint64(minutes) * 60);
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute() / 15 * 15));
}

} // namespace

std::optional<FakeReply> DemoServer::scheduleRoute(const Call& call)
{
    if (!call.v2 || !call.me)
        return std::nullopt;
    const bool action = call.is("POST", {"branches", "*", "hide"}) || call.is("POST", {"branches", "*", "publish"}) ||
                        call.is("POST", {"branches", "*", "restore"});
    const bool removal = call.is("DELETE", {"branches", "*"});
    if (!action && !removal)
        return std::nullopt;
    const QString id = call.path.at(1);
    const int i = indexOf(m_providers, id);
    if (i < 0)
        return fail(404, "not_found");
    if (call.me->role != u"director" || !manages(*call.me, id))
        return fail(403, "forbidden");
    QJsonObject& place = m_providers[i];
    const bool closed = !place.value("closedAt"_L1).isUndefined();
    if (action) {
        const QString what = call.path.at(2);
        if (what == u"restore") {
            if (!closed)
                return fail(409, "not_closed");
            place.remove("closedAt"_L1);
        } else {
            place.insert(u"visibility"_s, what == u"hide" ? u"hidden"_s : u"public"_s);
        }
        return FakeReply::empty(204);
    }
    if (call.body.value("confirm"_L1) != QJsonValue(true))
        return fail(400, "confirm_required");
    if (id == call.me->providerId)
        return fail(409, "main_salon");
    const auto here = [&](const QList<QJsonObject>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const QJsonObject& o) { return o.value("providerId"_L1).toString() == id; });
    };
    if (here(m_bookings) || here(m_workers) || here(m_ratings) || here(m_payrolls))
        return fail(409, "branch_has_history");
    m_providers.removeAt(i);
    return FakeReply::empty(204);
}

void DemoServer::seedSchedule()
{
    const QDateTime now = m_now();
    const QDate today = now.date();
    const QString home = QString::fromLatin1(salonId);
    const QString network = u"net-"_s + home;

    // The salon is the head of a network: a second branch, and one closed into the archive.
    const int main = indexOf(m_providers, home);
    m_providers[main].insert(u"networkId"_s, network);
    const auto branch = [&](const char* id, const QString& name, const QString& address) {
        QJsonObject b = m_providers.at(main);
        b.insert(u"id"_s, QString::fromLatin1(id));
        b.insert(u"name"_s, name);
        b.insert(u"address"_s, address);
        b.insert(u"rating"_s, 0);
        b.insert(u"photos"_s, QJsonArray{});
        m_providers.append(b);
        return int(m_providers.size()) - 1;
    };
    branch(eastId, u"Айсулуу Восток"_s, u"пр. Чуй, 210"_s);
    const int south = branch(southId, u"Айсулуу Юг"_s, u"ул. Ахунбаева, 7"_s);
    m_providers[south].insert(u"closedAt"_s, iso(now.addDays(-40)));
    m_workers.append(QJsonObject{{u"id"_s, u"w-cholpon"_s},
                                 {u"name"_s, u"Чолпон Орозова"_s},
                                 {u"phone"_s, u"+996 555 000 014"_s},
                                 {u"services"_s, QJsonArray{u"Женская стрижка"_s, u"Окрашивание"_s}},
                                 {u"providerId"_s, QString::fromLatin1(eastId)},
                                 {u"salonRole"_s, u"master"_s},
                                 {u"experience"_s, 7},
                                 {u"payPercent"_s, 40},
                                 {u"payFixed"_s, 0},
                                 {u"photos"_s, QJsonArray{}}});

    // The day around now, in every state: a visit to finish, a client to greet, one to be paid,
    // one missed, one canceled, moves proposed and made, and requests here and in the east.
    const auto visit = [&](const char* id, const char* place, const char* serviceId, const QString& master,
                           const QString& client, const QString& phone, const QDateTime& start, const char* status) {
        QJsonObject b = visitJson({id, place, serviceId, master, client, phone, start, status, true});
        const QString s = QString::fromLatin1(status);
        if (s == u"inProgress" || s == u"readyForPayment")
            b.insert(u"actualStartAt"_s, iso(start));
        m_bookings.append(b);
    };
    const QString aigerim = u"Айгерим Токтогулова"_s;
    const QString bermet = u"Бермет Асанова"_s;
    const QString nuriza = u"Нуриза Сыдыкова"_s;
    const char* p = salonId;
    visit("b-finish", p, "s-haircut", bermet, u"Асель Жумабекова"_s, u"+996 555 100 200"_s, around(now, -75),
          "inProgress");
    visit("b-arrival", p, "s-brows", nuriza, u"Тимур Бекмуратов"_s, u"+996 702 555 666"_s, around(now, -15), "booked");
    visit("b-to-pay", p, "s-brows", aigerim, u"Камила Орозова"_s, u"+996 555 100 500"_s, around(now, -45),
          "readyForPayment");
    visit("b-missed", p, "s-manicure", bermet, u"Гульнара Исаева"_s, u"+996 555 100 400"_s, around(now, -240),
          "noShow");
    visit("b-canceled", p, "s-mens", aigerim, u"Нурлан Абдиев"_s, u"+996 555 100 600"_s, around(now, 120), "canceled");
    visit("b-moved", p, "s-pedicure", nuriza, u"Айжан Бакирова"_s, u"+996 555 100 300"_s, around(now, 150), "moved");
    visit("b-proposed", p, "s-manicure", bermet, u"Элина Осмонова"_s, u"+996 555 777 888"_s, around(now, 210),
          "pendingMove");
    // The masters board: two visits of one master that overlap, and the afternoon filled in.
    visit("b-board-cut", p, "s-haircut", aigerim, u"Сезим Алиева"_s, u"+996 555 100 710"_s, around(now, 60), "booked");
    visit("b-board-brows", p, "s-brows", aigerim, u"Айдана Омурова"_s, u"+996 555 100 720"_s, around(now, 75),
          "pendingApproval");
    visit("b-board-nails", p, "s-manicure", nuriza, u"Венера Исакова"_s, u"+996 555 100 730"_s, around(now, 270),
          "booked");
    visit("b-board-color", p, "s-color", bermet, u"Назира Усенова"_s, u"+996 555 100 740"_s, around(now, 300), "booked");
    visit("b-request-east", eastId, "s-color", u"Чолпон Орозова"_s, u"Динара Ким"_s, u"+996 770 000 301"_s,
          QDateTime(today.addDays(1), QTime(13, 0)), "pendingApproval");
    visit("b-request-late", p, "s-manicure", bermet, u"Мээрим Турсунова"_s, u"+996 700 333 444"_s,
          QDateTime(today.addDays(2), QTime(12, 30)), "pendingApproval");
}
