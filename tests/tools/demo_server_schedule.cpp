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
                                 {u"phone"_s, u"+996 555 000 016"_s},
                                 {u"services"_s, QJsonArray{u"Женская стрижка"_s, u"Окрашивание"_s}},
                                 {u"providerId"_s, QString::fromLatin1(eastId)},
                                 {u"salonRole"_s, u"master"_s},
                                 {u"experience"_s, 7},
                                 {u"payPercent"_s, 40},
                                 {u"payFixed"_s, 0},
                                 {u"photos"_s, QJsonArray{}}});

    // The day around now, in every state: a visit to finish, a client to greet, one to be paid,
    // one missed, one canceled, moves proposed and made, and requests here and in the east. Each
    // lies inside the hours and goes to a master who does its service: those begun by now at the
    // salon's last working time, those ahead from its next one.
    const auto working = [&](QDateTime t, qint64 step) {
        t = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute() / 15 * 15));
        const auto works = [&](const QDateTime& q) {
            return step > 0 ? fitsHours(home, q, q.addSecs(step)) : fitsHours(home, q.addSecs(step), q);
        };
        for (int i = 0; i < 3 * 96 && !works(t); ++i)
            t = t.addSecs(step);
        return t;
    };
    const QDateTime behind = working(now, -15 * 60);
    const QDateTime ahead = working(now, 15 * 60);
    const auto visit = [&](const char* id, const char* place, const char* serviceId, const QString& master,
                           const QString& client, const QString& phone, const QDateTime& start, const char* status,
                           bool ownMasterOnly = false) {
        QJsonObject b = visitJson({id, place, serviceId, master, client, phone, start, status, true});
        const QString s = QString::fromLatin1(status);
        // A client to greet came by now; the visits to finish, to be paid or missed are over by now.
        const bool greet = s == u"booked" && start <= now;
        const bool over = s == u"inProgress" || s == u"readyForPayment" || s == u"noShow";
        const QDateTime latest = greet ? now : now.addSecs(-qint64(minutesOf(b)) * 60);
        const bool placed = greet || over ? placeSeeded(b, now.addDays(-3), latest)
                                          : placeSeeded(b, now.addSecs(15 * 60), now.addDays(7), ownMasterOnly);
        if (!placed)
            return;
        if (s == u"inProgress" || s == u"readyForPayment")
            b.insert(u"actualStartAt"_s, b.value("startAt"_L1));
        m_bookings.append(b);
    };
    const auto from = [](const QDateTime& base, int minutes) { return base.addSecs(qint64(minutes) * 60); };
    const QString aigerim = u"Айгерим Токтогулова"_s;
    const QString bermet = u"Бермет Асанова"_s;
    const QString nuriza = u"Нуриза Сыдыкова"_s;
    const char* p = salonId;
    visit("b-finish", p, "s-haircut", aigerim, u"Асель Жумабекова"_s, u"+996 555 100 200"_s, from(behind, -75),
          "inProgress");
    visit("b-arrival", p, "s-brows", nuriza, u"Тимур Бекмуратов"_s, u"+996 702 555 666"_s, from(behind, -15), "booked");
    visit("b-to-pay", p, "s-brows", nuriza, u"Камила Орозова"_s, u"+996 555 100 500"_s, from(behind, -45),
          "readyForPayment");
    visit("b-missed", p, "s-manicure", bermet, u"Гульнара Исаева"_s, u"+996 555 100 400"_s, from(behind, -120),
          "noShow");
    visit("b-canceled-today", p, "s-mens", aigerim, u"Нурлан Абдиев"_s, u"+996 555 100 600"_s, from(ahead, 120),
          "canceled");
    visit("b-moved", p, "s-pedicure", bermet, u"Айжан Бакирова"_s, u"+996 555 100 300"_s, from(ahead, 150), "moved");
    visit("b-proposed", p, "s-manicure", nuriza, u"Элина Осмонова"_s, u"+996 555 777 888"_s, from(ahead, 210),
          "pendingMove");
    // The masters board: two visits of one master that overlap, and the afternoon filled in.
    visit("b-board-cut", p, "s-haircut", nuriza, u"Сезим Алиева"_s, u"+996 555 100 710"_s, from(ahead, 60), "booked",
          true);
    if (const int cut = indexOf(m_bookings, u"b-board-cut"_s); cut >= 0) {
        const QDateTime start = from(*parseIso(m_bookings.at(cut).value("startAt"_L1).toString()), 15);
        m_bookings.append(visitJson({"b-board-brows", p, "s-brows", nuriza, u"Айдана Омурова"_s, u"+996 555 100 720"_s,
                                     start, "pendingApproval", true}));
    }
    visit("b-board-nails", p, "s-manicure", bermet, u"Венера Исакова"_s, u"+996 555 100 730"_s, from(ahead, 270),
          "booked");
    visit("b-board-color", p, "s-color", aigerim, u"Назира Усенова"_s, u"+996 555 100 740"_s, from(ahead, 300),
          "booked");
    visit("b-request-east", eastId, "s-color", u"Чолпон Орозова"_s, u"Динара Ким"_s, u"+996 770 000 301"_s,
          QDateTime(today.addDays(1), QTime(13, 0)), "pendingApproval");
    visit("b-request-late", p, "s-manicure", bermet, u"Мээрим Турсунова"_s, u"+996 700 333 444"_s,
          QDateTime(today.addDays(2), QTime(12, 30)), "pendingApproval");
}
