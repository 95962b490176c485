// The staff feature's rules as tables: what a staff row offers per viewer and member, the staff
// operations' texts, the add-staff checks, the organisation's controls per role, the working
// hours' check, the services' steppers and fields, and the payroll's figures at their edges.

#include "core/format.h"
#include "screens/staff/hours_logic.h"
#include "screens/staff/org_logic.h"
#include "screens/staff/payroll_logic.h"
#include "screens/staff/services_logic.h"
#include "screens/staff/team_logic.h"

#include "support/test_util.h"

#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// The id and the place are fixed, so a test that needs two different members must overwrite them,
// as teamLayout does with w2 in p2.
Worker worker(SalonRole role, const QString& phone)
{
    Worker w;
    w.id = u"w1"_s;
    w.name = u"Анна Ким"_s;
    w.phone = phone;
    w.salonRole = role;
    w.providerId = u"p1"_s;
    return w;
}

// The name goes through the same parser as a role read from JSON. An unknown name would give an
// empty optional, so a table's member names must be valid where the result is dereferenced.
std::optional<SalonRole> roleOf(const QString& name)
{
    return salonRoleFrom(QJsonValue(name));
}

// There is no default branch, so a compiler that checks enum switches can point here when a side
// is added. The none case falls out to the last return.
QString sideName(team::RowSide side)
{
    switch (side) {
    case team::RowSide::contact:
        return u"contact"_s;
    case team::RowSide::manage:
        return u"manage"_s;
    case team::RowSide::badge:
        return u"badge"_s;
    case team::RowSide::none:
        break;
    }
    return u"none"_s;
}

// The names are joined in the order given, so a comparison pins the order of the choices as well
// as which ones are offered.
QString roleNames(const QList<SalonRole>& roles)
{
    QStringList out;
    for (SalonRole r : roles)
        out << wireName(r);
    return out.join(u","_s);
}

// Without a paid value the line has no payroll record and counts as unpaid. The payout may differ
// from what is due, which lets a test tell which of the two figures was used.
PayrollLine line(qint64 revenue, qint64 due, std::optional<qint64> paid)
{
    PayrollLine l;
    l.revenue = revenue;
    l.due = due;
    if (paid) {
        Payroll p;
        p.payout = *paid;
        l.payroll = p;
    }
    return l;
}

// A null pointer becomes a missing time, not an empty string, so a day without a break is written
// by leaving out the last two arguments.
DayHours day(const char* open, const char* close, const char* breakStart = nullptr, const char* breakEnd = nullptr)
{
    auto text = [](const char* t) { return t ? std::optional<QString>(QString::fromLatin1(t)) : std::nullopt; };
    return DayHours{text(open), text(close), text(breakStart), text(breakEnd)};
}

} // namespace

// The rules are called directly with plain values: no screen, store or server is set up, and no
// state is carried from one test function to the next.
class TestStaffRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The right side of a row, per viewer role and rights × member role × own card.
    void rowForms_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("roles");
        // The viewer's number is 996555123456 without signs or spaces, while the card has it
        // formatted. The row for a master's own card therefore passes only if the numbers are
        // compared by their digits.
        const QString own = u"+996 555 123 456"_s;
        const QString other = u"0700 111 222"_s;
        QTest::addRow("director on a master") << "director" << true << "master" << other << "manage"
                                              << "director,admin,master";
        QTest::addRow("director on a director") << "director" << true << "director" << other << "manage"
                                                << "director,admin,master";
        QTest::addRow("director on the own card") << "director" << true << "master" << own << "manage"
                                                  << "director,admin,master";
        QTest::addRow("admin on a master") << "admin" << true << "master" << other << "manage" << "admin,master";
        QTest::addRow("admin on an admin") << "admin" << true << "admin" << other << "manage" << "admin,master";
        // An admin manages masters and other admins but not a director, so the row shows a badge
        // and offers no roles.
        QTest::addRow("admin on a director: the badge") << "admin" << true << "director" << other << "badge" << "";
        QTest::addRow("master on a colleague") << "master" << false << "admin" << other << "contact" << "";
        QTest::addRow("master on the own card") << "master" << false << "master" << own << "none" << "";
        QTest::addRow("master on a colleague without a phone") << "master" << false << "master" << "" << "none" << "";
        // The phone text is not empty here but has no digits, so there is nobody to call and the
        // contact side is left out just as for a missing phone.
        QTest::addRow("master on a phone without digits") << "master" << false << "master" << "нет" << "none" << "";
        // The right decides before the role does: a director without it gets the same contact side
        // as a master looking at a colleague.
        QTest::addRow("director without the team right") << "director" << false << "master" << other << "contact"
                                                         << "";
    }
    void rowForms()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, rights);
        QFETCH(QString, member);
        QFETCH(QString, phone);
        QFETCH(QString, side);
        QFETCH(QString, roles);
        // The fields are the viewer's role, the staff right, the viewer's own phone and the number
        // of branches. One branch keeps the move link out of this table; moveLink covers it.
        team::Viewer v{roleOf(viewer), rights, u"996555123456"_s, 1};
        const team::RowForm form = team::rowForm(v, worker(*roleOf(member), phone));
        QCOMPARE(sideName(form.side), side);
        QCOMPARE(roleNames(form.roles), roles);
        // Staff rights show the phone and the photos link; without them the role is the second line.
        QCOMPARE(form.showsPhone, rights);
        QCOMPARE(form.photosLink, rights);
    }

    // The move link: a director with two branches or more.
    void moveLink()
    {
        // The card stays the same while the viewer changes: a director with 1 branch has no link,
        // with 2 has one, and an admin has none even with 3.
        const Worker w = worker(SalonRole::master, u"0700111222"_s);
        QVERIFY(!team::rowForm({SalonRole::director, true, {}, 1}, w).moveLink);
        QVERIFY(team::rowForm({SalonRole::director, true, {}, 2}, w).moveLink);
        QVERIFY(!team::rowForm({SalonRole::admin, true, {}, 3}, w).moveLink);
        Salon a, b, c;
        a.id = u"p1"_s;
        b.id = u"p2"_s;
        c.id = u"p3"_s;
        QList<QString> targets;
        // The worker belongs to p1, so that branch is left out of the targets; the others keep the
        // order they were passed in.
        for (const Salon& s : team::moveTargets({a, b, c}, w))
            targets << s.id;
        QCOMPARE(targets, (QList<QString>{u"p2"_s, u"p3"_s}));
    }

    void staffErrorText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("phone_taken") << "phone_taken"
                                     << u"Этот номер уже у другого сотрудника сети. Переведите его карточку в нужный филиал."_s
                                     << "Another staff card in the network has this number.";
        QTest::addRow("salon_closed") << "salon_closed" << u"Этот филиал закрыт."_s << "This branch is closed.";
        QTest::addRow("has_future_bookings")
            << "has_future_bookings"
            << u"У сотрудника есть будущие записи. Передайте их другому мастеру или отмените, затем удалите."_s
            << "This master has upcoming visits. Reassign them first.";
        QTest::addRow("forbidden") << "forbidden" << u"Недостаточно прав."_s << "Not allowed.";
        // Codes without a text of their own share the general message. name_taken is among them,
        // so even a refusal by the server reads as a failed save here. The row name goes in
        // through a format because addRow takes a printf-style string.
        for (const char* code : {"offline", "error", "name_taken"})
            QTest::addRow("%s", code) << QString::fromLatin1(code) << u"Не удалось сохранить. Проверьте интернет."_s
                                      << "Could not save.";
    }
    void staffErrorText()
    {
        QFETCH(QString, code);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        // The flag picks the language: true gives Russian, false English. Both are checked from
        // one row so that a code cannot be handled in one language only.
        QCOMPARE(team::staffErrorText(code, true), ru);
        QCOMPARE(team::staffErrorText(code, false), en);
    }

    // The flat list or a section per branch, with the add button and the captions they come with.
    void teamLayout()
    {
        Salon p1, p2;
        p1.id = u"p1"_s;
        p2.id = u"p2"_s;
        Worker a = worker(SalonRole::master, {});
        Worker b = worker(SalonRole::admin, {});
        b.id = u"w2"_s;
        b.providerId = u"p2"_s;
        team::Inputs in;
        in.viewer = {SalonRole::director, true, {}, 2};
        in.branches = {p1, p2};
        in.workers = {a, b};
        // The inputs carry two staff lists: workers spans both branches, salonStaff has only the
        // card from p1. The sectioned view below lists w2 as well, so its rows come from workers.
        in.salonStaff = {a};
        in.runsBusiness = in.hasWorkplace = true;
        const team::View byBranch = team::viewOf(in);
        QVERIFY(byBranch.byBranch && byBranch.rolesCard && byBranch.addButton && byBranch.inviteCaption);
        // The row ids are gathered in display order, so the comparison fixes the whole sequence: a
        // branch header, its workers, the next branch, and the add button and caption at the very
        // end.
        QStringList ids;
        for (qsizetype i = 0; i < byBranch.items.size(); ++i)
            ids << team::rowIdOf(byBranch, i);
        QCOMPARE(ids, (QStringList{u"branch:p1"_s, u"worker:w1"_s, u"branch:p2"_s, u"worker:w2"_s, u"add"_s, u"caption"_s}));

        // One branch: flat; an empty branch gets its note; solo: no add button, no roles card.
        in.branches = {p1};
        // The branch list and the viewer's count are brought down to one together, and the view
        // turns flat although workers still has a card from p2.
        in.viewer.branchCount = 1;
        QVERIFY(!team::viewOf(in).byBranch);
        in.branches = {p1, p2};
        in.workers = {a};
        // The viewer's branchCount is still 1 from the step above, yet the view has branch items
        // again. The sections follow in.branches, not that count.
        const team::View empty = team::viewOf(in);
        // Items 0 and 1 are the header of p1 and its worker, so the header of p2 is item 2. Its
        // count is 0, and the note for an empty branch takes the place of its workers.
        QCOMPARE(empty.items.at(2).kind, team::ItemKind::branch);
        QCOMPARE(empty.items.at(2).count, 0);
        QCOMPARE(empty.items.at(3).kind, team::ItemKind::emptyBranch);
        in.solo = true;
        // The inputs are reused, so the card in workers remains while salonStaff is emptied. The
        // empty state still shows, so it does not depend on workers being empty.
        in.viewer = {SalonRole::master, false, {}, 1};
        in.branches = {p1};
        in.salonStaff = {};
        const team::View solo = team::viewOf(in);
        QVERIFY(!solo.addButton && !solo.rolesCard && !solo.inviteCaption && solo.emptyState);
    }

    void statsLine_data()
    {
        QTest::addColumn<int>("reviews");
        QTest::addColumn<double>("mean");
        QTest::addColumn<int>("photos");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // The line is built from parts that drop out on their own: rating and review count appear
        // only with reviews, works only with photos. The rating keeps one decimal, so 5 reads as
        // 5.0.
        QTest::addRow("both") << 12 << 4.8 << 7 << u"★ 4.8 · 12 отз. · 7 работ"_s << u"★ 4.8 · 12 reviews · 7 works"_s;
        QTest::addRow("reviews only") << 1 << 5.0 << 0 << u"★ 5.0 · 1 отз."_s << u"★ 5.0 · 1 review"_s;
        // The counts agree with their words.
        QTest::addRow("photos only") << 0 << 0.0 << 3 << u"3 работы"_s << u"3 works"_s;
        QTest::addRow("one photo") << 2 << 4.0 << 1 << u"★ 4.0 · 2 отз. · 1 работа"_s << u"★ 4.0 · 2 reviews · 1 work"_s;
        // Russian picks the word by the number's last digits, so 21 takes the singular form like
        // 1, while 11 takes the same form as 7. English has the singular for 1 only.
        QTest::addRow("twenty-one photos") << 0 << 0.0 << 21 << u"21 работа"_s << u"21 works"_s;
        QTest::addRow("eleven photos") << 0 << 0.0 << 11 << u"11 работ"_s << u"11 works"_s;
        QTest::addRow("neither") << 0 << 0.0 << 0 << QString() << QString();
    }
    void statsLine()
    {
        QFETCH(int, reviews);
        QFETCH(double, mean);
        QFETCH(int, photos);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        // The mean is passed even when there are no reviews, as 0.0; the count alone has to keep
        // it off the line.
        QCOMPARE(team::statsLine({reviews, mean}, photos, true), ru);
        QCOMPARE(team::statsLine({reviews, mean}, photos, false), en);
    }

    // The membership behind a card: not terminated, not the owner; the toggle's new status.
    void membershipOf()
    {
        // Worker w1 has three memberships, and the two that must be passed over come first. Taking
        // the first one with a matching workerId would give m0, and skipping only terminated ones
        // would give the owner's m1.
        const QJsonObject reply = obj(R"({"members":[
            {"id":"m0","workerId":"w1","role":"staff","status":"terminated"},
            {"id":"m1","workerId":"w1","role":"owner","status":"active"},
            {"id":"m2","workerId":"w1","role":"staff","status":"suspended"},
            {"id":"m3","workerId":"w2","role":"staff","status":"active"}]})");
        QCOMPARE(team::membershipOf(reply, u"w1"_s)->id, u"m2"_s);
        // The toggle swaps the two statuses: the suspended m2 would become active, and the active
        // m3 suspended.
        QCOMPARE(team::toggledStatus(team::membershipOf(reply, u"w1"_s)->status), u"active"_s);
        QCOMPARE(team::toggledStatus(team::membershipOf(reply, u"w2"_s)->status), u"suspended"_s);
        // An unknown worker gives an empty result, not a blank membership, and so does a worker
        // whose only membership is the owner's. A caller has to test the result before using it.
        QVERIFY(!team::membershipOf(reply, u"w3"_s));
        QVERIFY(!team::membershipOf(obj(R"({"members":[{"id":"m1","workerId":"w9","role":"owner"}]})"), u"w9"_s));
        // Ids that come as numbers are read as their digits.
        QCOMPARE(team::membershipOf(obj(R"({"members":[{"id":1234567,"workerId":7654321,"role":"staff"}]})"), u"7654321"_s)->id,
                 u"1234567"_s);
    }

    // What the add-staff sheet reports: completeness, duplicates in the network, the own number.
    void addStaffCheck_data()
    {
        // The two error columns hold the exact text to show, with an empty string for no error.
        // The valid column is separate because an untouched form shows no errors and still may not
        // be sent.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("phoneError");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("valid");
        const QString enterName = u"Введите имя"_s;
        const QString full = u"Введите номер полностью"_s;
        const QString duplicate = u"Этот номер уже у сотрудника «Бермет». Переведите его карточку."_s;
        QTest::addRow("empty, not yet pressed") << "" << "" << false << "" << "" << false << false;
        // The name here is a single space, so blanks do not count as a name. Both errors appear at
        // once, since one missing field does not hide the other.
        QTest::addRow("empty, pressed") << " " << "" << true << enterName << full << false << false;
        // Eight digits are one short of the nine that a local number has; the next row adds the
        // ninth and passes.
        QTest::addRow("eight digits") << "Нургуль" << "55512345" << true << "" << full << false << false;
        QTest::addRow("nine local digits") << "Нургуль" << "700 123 456" << true << "" << "" << false << true;
        // The stored phone is +996 555 000 012 and the typed one 0 555 000 012. They match only
        // once the country code and the leading zero are put aside.
        QTest::addRow("a duplicate shows before any press")
            << "Нургуль" << "0 555 000 012" << false << "" << duplicate << false << false;
        // The match works the other way round too: the card holds the bare 555000013 and the typed
        // number has the country code. The card sits in p2, so the search is not limited to one
        // branch.
        QTest::addRow("a duplicate in another branch") << "Нургуль" << "+996555000013" << true << ""
                                                       << u"Этот номер уже у сотрудника «Нуриза». Переведите его карточку."_s
                                                       << false << false;
        QTest::addRow("the own number is allowed") << "Алия" << "+996 555 123 456" << true << "" << "" << true << true;
    }
    void addStaffCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, submitted);
        QFETCH(QString, nameError);
        QFETCH(QString, phoneError);
        QFETCH(bool, own);
        QFETCH(bool, valid);
        Worker bermet = worker(SalonRole::admin, u"+996 555 000 012"_s);
        bermet.name = u"Бермет"_s;
        Worker nuriza = worker(SalonRole::master, u"555000013"_s);
        nuriza.name = u"Нуриза"_s;
        nuriza.providerId = u"p2"_s;
        // The own number is passed with a leading zero, while the last row types it with the
        // country code, so this comparison too has to ignore the way a number is written.
        const team::AddStaffCheck c =
            team::addStaffCheck(name, phone, submitted, {bermet, nuriza}, u"0555123456"_s, true);
        QCOMPARE(c.nameError, nameError);
        QCOMPARE(c.phoneError, phoneError);
        QCOMPARE(c.ownNumber, own);
        QCOMPARE(c.valid, valid);
        // The note depends only on whether the number is the viewer's own, so it is checked on
        // rows with errors as well as on valid ones.
        QCOMPARE(c.note, own ? u"Это ваш номер: вы останетесь директором и будете принимать клиентов как этот мастер."_s
                             : u"По этому номеру сотрудник войдёт в Ulvo"_s);
    }

    // The organisation's controls per my role × the member's role and status, own card apart.
    void organizationControls_data()
    {
        QTest::addColumn<QString>("myRole");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("own");
        // role: "-" none, "line", "on", "off"; then branch, access, block, owner, dismiss as 0/1.
        QTest::addColumn<QString>("role");
        // The five digits are compared as one string. For example 10101 means that the branch, the
        // block button and the dismissal are shown, while access and the hand-over are not.
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("roles");
        QTest::addRow("owner card, whoever looks") << "manager" << "owner" << "active" << false << "-" << "00000"
                                                   << "";
        // A manager's card has neither branches nor an access section, even for the owner and even
        // though the test member carries an access object.
        QTest::addRow("owner on a manager") << "owner" << "manager" << "active" << false << "on" << "00111"
                                            << "manager,branch_admin,staff";
        QTest::addRow("owner on a master") << "owner" << "staff" << "active" << false << "on" << "11111"
                                           << "manager,branch_admin,staff";
        // Only the fourth digit differs from the active master above: ownership cannot be handed
        // to a suspended member, while blocking and dismissal stay on offer.
        QTest::addRow("owner on a blocked master: no hand-over") << "owner" << "staff" << "suspended" << false << "on"
                                                                 << "11101" << "manager,branch_admin,staff";
        QTest::addRow("manager on a branch admin") << "manager" << "branch_admin" << "active" << false << "on"
                                                   << "11101" << "manager,branch_admin,staff";
        QTest::addRow("manager on the own card") << "manager" << "manager" << "active" << true << "line" << "00000"
                                                 << "manager,branch_admin,staff";
        // The choice is shown but switched off. A branch admin may not give the manager role, so
        // it is added at the end of the list to let the current role be displayed.
        QTest::addRow("branch admin on a manager") << "branch_admin" << "manager" << "active" << false << "off"
                                                   << "00000" << "branch_admin,staff,manager";
        QTest::addRow("branch admin on a master") << "branch_admin" << "staff" << "active" << false << "on" << "10101"
                                                  << "branch_admin,staff";
        // On the own card the role is plain text, but the branch control remains, unlike on a
        // manager's own card, where nothing can be changed.
        QTest::addRow("branch admin on the own card") << "branch_admin" << "branch_admin" << "active" << true << "line"
                                                      << "10000" << "branch_admin,staff";
        QTest::addRow("a master: read-only") << "staff" << "staff" << "active" << false << "line" << "00000" << "";
        // The text null is the role that myRoleOf gives for a reply without one, so this row
        // stands for a viewer whose role is not known.
        QTest::addRow("no role: read-only") << "null" << "branch_admin" << "active" << false << "line" << "00000"
                                            << "";
    }
    void organizationControls()
    {
        QFETCH(QString, myRole);
        QFETCH(QString, member);
        QFETCH(QString, status);
        QFETCH(bool, own);
        QFETCH(QString, role);
        QFETCH(QString, flags);
        QFETCH(QString, roles);
        QJsonObject m{{u"id"_s, u"m1"_s}, {u"role"_s, member}, {u"status"_s, status}};
        m.insert(u"access"_s, QJsonObject{{u"bookings"_s, true}});
        const org::Controls c = org::controlsFor(myRole, m, own);
        // The four outcomes are tested in order: an owner card or nothing shown comes first, then
        // the plain line, and only then whether the choice is enabled. A line therefore wins over
        // the enabled flag.
        const QString shownRole = c.ownerCard || (!c.roleShown && !c.roleLine) ? u"-"_s
                                  : c.roleLine                                  ? u"line"_s
                                  : c.roleEnabled                               ? u"on"_s
                                                                                : u"off"_s;
        QCOMPARE(shownRole, role);
        auto bit = [](bool b) { return b ? u'1' : u'0'; };
        // The first digit is turned into a QString so that the plus signs join text. Adding two
        // char16_t values would give a number.
        const QString shownFlags = QString(bit(c.branchShown)) + bit(c.accessShown) + bit(c.blockShown) +
                                   bit(c.makeOwnerShown) + bit(c.dismissShown);
        QCOMPARE(shownFlags, flags);
        // The list of roles matters only when a choice is on screen, so for a card without one the
        // table's roles column is not compared.
        if (c.roleShown)
            QCOMPARE(c.roles.join(u","_s), roles);
        // Without an access object there is no access section.
        m.remove(u"access"_s);
        // The same member is asked about again with the access object gone, which shows that the
        // section needs the data as well as the right role.
        QVERIFY(!org::controlsFor(myRole, m, own).accessShown);
    }

    void organizationLists()
    {
        const QJsonObject reply = obj(R"({"members":[{"id":"a","status":"active"},{"id":"b","status":"terminated"},
                                                     {"id":"c","status":"suspended","name":"","phone":"0700123456"}],
                                          "invitations":[{"id":"i1","status":"pending"},{"id":"i2","status":"declined"}]})");
        QCOMPARE(org::shownMembers(reply).size(), 2);
        // Member c is suspended but still listed, since only the terminated b drops out. Its name
        // is empty, so the title falls back to the phone, with the leading zero replaced by the
        // country code.
        QCOMPARE(org::memberTitle(org::shownMembers(reply).last()), u"+996 700 123 456"_s);
        QCOMPARE(org::pendingInvitations(reply).size(), 1);
        QCOMPARE(org::myRoleOf(obj(R"({"myRole":"owner"})")), u"owner"_s);
        QCOMPARE(org::myRoleOf(obj("{}")), u"null"_s);
        // The first number has eight digits once the space is dropped, one too few. A full number
        // is accepted, but not while the second argument is true.
        QVERIFY(!org::inviteEnabled(u"5551234 5"_s, false));
        QVERIFY(org::inviteEnabled(u"555 123 456"_s, false));
        QVERIFY(!org::inviteEnabled(u"555 123 456"_s, true));
        // A manager is invited without a branch even when one is chosen. Other roles send the
        // chosen one, and with none chosen the list is empty and does not hold an empty id.
        QCOMPARE(org::inviteBranchIds(u"manager"_s, u"p1"_s), QStringList());
        QCOMPARE(org::inviteBranchIds(u"staff"_s, u"p1"_s), QStringList{u"p1"_s});
        QCOMPARE(org::inviteBranchIds(u"staff"_s, QString()), QStringList());
        QVERIFY(org::isOwn(obj(R"({"phone":"+996 555 123 456"})"), u"996555123456"_s));
        // Two missing phones are not a match; otherwise a viewer without a number would own the
        // cards of members without one.
        QVERIFY(!org::isOwn(obj(R"({"phone":""})"), QString()));
    }

    // The first wrong working day, Monday first; days off are skipped.
    void wrongDay_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<DayHours>("hours");
        QTest::addColumn<QString>("error");
        QTest::addRow("fine") << 0 << day("10:00", "19:00") << QString();
        // Equal times are refused as well: the closing has to be strictly later than the opening.
        QTest::addRow("closing at opening") << 0 << day("10:00", "10:00")
                                            << u"Monday: closing must be after opening"_s;
        QTest::addRow("closing before opening") << 2 << day("19:00", "10:00")
                                                << u"Wednesday: closing must be after opening"_s;
        // A break that ends when it starts is refused too, and it gets the same message as one
        // that lies outside the working hours.
        QTest::addRow("an empty break") << 1 << day("10:00", "19:00", "13:00", "13:00")
                                        << u"Tuesday: the break must be inside working hours"_s;
        // The edges belong to the working hours: a break may start at 10:00 sharp when the place
        // opens, or end at 19:00 sharp when it closes, as in the next row.
        QTest::addRow("a break from the opening") << 1 << day("10:00", "19:00", "10:00", "11:00") << QString();
        QTest::addRow("a break to the closing") << 1 << day("10:00", "19:00", "18:00", "19:00") << QString();
        QTest::addRow("a break before the opening") << 4 << day("10:00", "19:00", "09:30", "11:00")
                                                    << u"Friday: the break must be inside working hours"_s;
        QTest::addRow("a break after the closing") << 4 << day("10:00", "19:00", "18:30", "19:30")
                                                   << u"Friday: the break must be inside working hours"_s;
        // A break start without an end is not read as a day without a break; half a break is an
        // error.
        QTest::addRow("a break with no end") << 6 << day("10:00", "19:00", "13:00", nullptr)
                                             << u"Sunday: the break must be inside working hours"_s;
        // Missing times count as 0 minutes, so closing is not later than opening (0 against 0) and
        // the day is reported. A working day must have its times; only an empty day is off.
        QTest::addRow("no times at all") << 5 << day(nullptr, nullptr) << u"Saturday: closing must be after opening"_s;
    }
    void wrongDay()
    {
        QFETCH(int, day);
        QFETCH(DayHours, hours);
        QFETCH(QString, error);
        hours::Week week;
        // The other six days stay empty and so count as days off. Any message must then come from
        // the one day under test.
        week[size_t(day)] = hours;
        QCOMPARE(hours::wrongDay(week, false).value_or(QString()), error);
    }

    void wrongDayNamesTheFirstOnly()
    {
        hours::Week week;
        // Tuesday and Friday are both wrong, and the single message names Tuesday, so the user is
        // led to one day at a time.
        week[1] = day("10:00", "09:00");
        week[4] = day("10:00", "09:00");
        QCOMPARE(*hours::wrongDay(week, true), u"Вторник: закрытие должно быть позже открытия"_s);
        // The parts are read as numbers and need no leading zeros: 9 * 60 + 5 = 545. Missing or
        // unreadable text gives 0 and no error, which is the value wrongDay then compares.
        QCOMPARE(hours::minutes(u"9:5"_s), 545);
        QCOMPARE(hours::minutes(std::nullopt), 0);
        QCOMPARE(hours::minutes(u"xx:yy"_s), 0);
    }

    void presetsAndSchedule()
    {
        hours::Week week;
        week[0] = day("09:00", "20:00", "13:00", "14:00");
        week[5] = day("10:00", "16:00");
        // A preset changes the week it is given, so each one starts from its own copy of the same
        // mixed week: Monday with a break, Saturday without one, the rest off.
        hours::Week weekend = week;
        // This preset only closes Saturday and Sunday. The working days keep their own hours,
        // Monday's break included.
        hours::apply(weekend, hours::Preset::weekend);
        QCOMPARE(weekend[0], week[0]);
        QVERIFY(!weekend[5] && !weekend[6]);
        hours::Week workdays = week;
        // Unlike the weekend preset, this one overwrites Monday to Friday, so days that were off
        // start working and own hours are lost.
        hours::apply(workdays, hours::Preset::week);
        for (int d = 0; d < 5; ++d)
            QCOMPARE(workdays[size_t(d)], hours::standardDay()); // the break is dropped
        QVERIFY(!workdays[5] && !workdays[6]);
        hours::Week all = week;
        hours::apply(all, hours::Preset::all);
        for (int d = 0; d < 7; ++d)
            QCOMPARE(all[size_t(d)], hours::standardDay());

        // Every key goes out: a day off as null, a day without a break with null break times.
        QCOMPARE(QJsonValue(hours::scheduleJson(hours::Week{})),
                 testutil::json(R"({"mon":null,"tue":null,"wed":null,"thu":null,"fri":null,"sat":null,"sun":null})"));
        QCOMPARE(hours::scheduleJson(week).value("mon"_L1),
                 testutil::json(R"({"open":"09:00","close":"20:00","breakStart":"13:00","breakEnd":"14:00"})"));
        QCOMPARE(hours::scheduleJson(week).value("sat"_L1),
                 testutil::json(R"({"open":"10:00","close":"16:00","breakStart":null,"breakEnd":null})"));
    }

    // The steppers move by 15 from where they are, within their bounds.
    void servicesFields()
    {
        // A value may move if the result stays within the bounds. From 15 a step down would give
        // 0, so it is refused; from 30 it gives 15. At the top 285 + 15 = 300 is allowed, and 300
        // is the end.
        QCOMPARE(services::stepper(15, services::longestDuration).canDecrease, false);
        QCOMPARE(services::stepper(30, services::longestDuration).canDecrease, true);
        QCOMPARE(services::stepper(300, services::longestDuration).canIncrease, false);
        QCOMPARE(services::stepper(285, services::longestDuration).canIncrease, true);
        QCOMPARE(services::stepper(120, services::longestStep).canIncrease, false);
        // A value off the grid of 15 is possible, such as 10 from saved data. It cannot go lower,
        // since 10 - 15 is below the least value.
        QCOMPARE(services::stepper(10, services::longestStep).canDecrease, false);
        QCOMPARE(services::numberOf(u""_s), qint64(0));
        // Spaces and letters are dropped before the number is read, so a formatted price with its
        // currency gives 2000. Empty text gives 0.
        QCOMPARE(services::numberOf(u"2 000 сом"_s), qint64(2000));
        // At most twelve digits are kept.
        QCOMPARE(services::digitsOnly(u"12345678901234567890"_s), u"123456789012"_s);
        // For a service that is not hourly the minimum, the step and the maximum are left out
        // altogether, even though values for them are passed in.
        QCOMPARE(services::rentalFields(false, 60, 30, u"90"_s), obj(R"({"hourly":false})"));
        // An empty maximum is sent as an explicit null. The key stays in the object, so a limit
        // set earlier can be cleared.
        QCOMPARE(services::rentalFields(true, 60, 30, QString()),
                 obj(R"({"hourly":true,"minMinutes":60,"stepMinutes":30,"maxMinutes":null})"));
        QCOMPARE(services::rentalFields(true, 45, 15, u"240"_s),
                 obj(R"({"hourly":true,"minMinutes":45,"stepMinutes":15,"maxMinutes":240})"));
    }

    // The month's totals: a saved payout counts as pay and as paid; what is left stays in 0 … 2^31.
    void payrollTotals_data()
    {
        // The numbers in the rows are cast to qint64 because QTest wants a value of exactly the
        // column's type; a plain int literal would not match.
        QTest::addColumn<QList<PayrollLine>>("lines");
        QTest::addColumn<qint64>("revenue");
        QTest::addColumn<qint64>("pay");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<qint64>("left");
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        QTest::addRow("nobody") << QList<PayrollLine>{} << qint64(0) << qint64(0) << qint64(0) << qint64(0);
        // The unpaid line counts with its due 400, the paid one with its payout 1200 in place of
        // the due 1500. Pay is 400 + 1200 = 1600, and 1600 - 1200 leaves 400.
        QTest::addRow("due and paid") << QList<PayrollLine>{line(1000, 400, std::nullopt), line(3000, 1500, 1200)}
                                      << qint64(4000) << qint64(1600) << qint64(1200) << qint64(400);
        QTest::addRow("everyone paid") << QList<PayrollLine>{line(1000, 400, 400), line(3000, 1500, 1500)}
                                       << qint64(4000) << qint64(1900) << qint64(1900) << qint64(0);
        // Only what is left is held to 2147483648. The pay keeps its full 3000000000, so the two
        // figures differ here although nothing has been paid.
        QTest::addRow("left above 2^31 is clamped")
            << QList<PayrollLine>{line(0, 3000000000, std::nullopt)} << qint64(0) << qint64(3000000000) << qint64(0)
            << qint64(2147483648);
        // Adding the two largest values would overflow a signed 64-bit number, so the sums stay at
        // the largest value. What is left is then clamped as in the row above.
        QTest::addRow("sums stop at the edge")
            << QList<PayrollLine>{line(max, max, std::nullopt), line(max, max, std::nullopt)} << max << max << qint64(0)
            << qint64(2147483648);
    }
    void payrollTotals()
    {
        QFETCH(QList<PayrollLine>, lines);
        QFETCH(qint64, revenue);
        QFETCH(qint64, pay);
        QFETCH(qint64, paid);
        QFETCH(qint64, left);
        // The extra brackets round the expected value are needed because the preprocessor would
        // otherwise split it at the commas inside the braces. The same goes for the rows in
        // payrollSummary.
        QCOMPARE(payroll::totalsOf(lines), (payroll::Totals{revenue, pay, paid, left}));
    }

    void payrollForm()
    {
        // A money field: digits only, 0 without any or beyond 64 bits.
        QCOMPARE(payroll::moneyOf(u""_s), qint64(0));
        QCOMPARE(payroll::moneyOf(u"15 000"_s), qint64(15000));
        // The largest 64-bit value is still read exactly. One more does not fit and gives 0, not
        // the nearest value that would.
        QCOMPARE(payroll::moneyOf(u"9223372036854775807"_s), std::numeric_limits<qint64>::max());
        QCOMPARE(payroll::moneyOf(u"9223372036854775808"_s), qint64(0));
        Worker w;
        w.payPercent = 40;
        // The fixed part is named only once it is set; until then the terms are the percent alone.
        QCOMPARE(payroll::termsText(w, true), u"40%"_s);
        w.payFixed = 20000;
        QCOMPARE(payroll::termsText(w, true), u"40% + оклад 20 000 сом"_s);
        QCOMPARE(payroll::termsText(w, false), u"40% + fixed 20 000 сом"_s);
        // January back gives December; no future month.
        QCOMPARE(payroll::previousMonth(QDate(2025, 1, 17)), QDate(2024, 12, 1));
        QCOMPARE(payroll::nextMonth(QDate(2024, 12, 1)), QDate(2025, 1, 1));
        // The second date is today. March has no next month on 5 March, though February still
        // leads to March, the month that is running.
        QVERIFY(!payroll::hasNextMonth(QDate(2025, 3, 1), QDate(2025, 3, 5)));
        QVERIFY(payroll::hasNextMonth(QDate(2025, 2, 1), QDate(2025, 3, 5)));
        QCOMPARE(payroll::amountText(-30000), u"− 30 000 сом"_s);
    }

    // The summary: revenue 33 333 at 40 % gives 13 333; a penalty beyond the rest pays 0.
    void payrollSummary()
    {
        // The arguments are revenue, visits, percent, fixed pay, bonus, penalty and the language
        // flag. The share is 33333 * 40 / 100 = 13333 with the fraction cut off, and 13333 + 10000
        // + 2000 - 30000 = -4667 is paid out as 0.
        const QList<payroll::Row> rows = payroll::summaryRows(33333, 4, 40, 10000, 2000, 30000, true);
        // Seven rows are revenue, percent, fixed pay, bonus, penalty, a divider and the total. The
        // divider is a row of its own, so it takes up index 5.
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.at(0), (payroll::Row{u"Выручка (4 визита)"_s, 33333}));
        QCOMPARE(payroll::summaryRows(1000, 1, 40, 0, 0, 0, true).at(0), (payroll::Row{u"Выручка (1 визит)"_s, 1000}));
        QCOMPARE(payroll::summaryRows(1000, 5, 40, 0, 0, 0, false).at(0), (payroll::Row{u"Revenue (5 visits)"_s, 1000}));
        QCOMPARE(payroll::summaryRows(1000, 1, 40, 0, 0, 0, false).at(0), (payroll::Row{u"Revenue (1 visit)"_s, 1000}));
        QCOMPARE(rows.at(1), (payroll::Row{u"40% от выручки"_s, 13333}));
        QCOMPARE(rows.at(2), (payroll::Row{u"Оклад"_s, 10000}));
        QCOMPARE(rows.at(3), (payroll::Row{u"Премия"_s, 2000}));
        // The penalty is passed in as a positive amount and turns negative only in its row.
        QCOMPARE(rows.at(4), (payroll::Row{u"Штраф / аванс"_s, -30000}));
        QVERIFY(rows.at(5).divider);
        QCOMPARE(rows.at(6), (payroll::Row{u"К выплате"_s, 0, true}));
        // Nothing above zero: only revenue, percent and the total.
        QCOMPARE(payroll::summaryRows(0, 0, 40, 0, 0, 0, false).size(), 4);
        Payroll saved;
        saved.revenue = 1000;
        saved.percent = 50;
        saved.completedBookings = 2;
        saved.payout = 650;
        saved.bonus = 150;
        // A saved payout is shown from its own record: the share is 1000 * 50 / 100 = 500, and
        // with the bonus of 150 that agrees with the payout of 650. The last row says that it was
        // paid, not what is to be paid.
        const QList<payroll::Row> paid = payroll::savedRows(saved, false);
        QCOMPARE(paid.at(1), (payroll::Row{u"50% of revenue"_s, 500}));
        QCOMPARE(paid.last(), (payroll::Row{u"Paid"_s, 650, true}));
    }

    // What a master's payout page shows: the form while unpaid (Pay only with the right), the
    // saved figures once paid (Cancel only with the right), nothing without a line; the stepper
    // stops at 0 and 100.
    void workerView_data()
    {
        QTest::addColumn<bool>("hasLine");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<int>("percent");
        // The visible column lists the parts on screen as words, in the fixed order in which the
        // test gathers them. The steps column has a minus and a plus for the directions in which
        // the percent can still move.
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("steps");
        // Without a line nothing is shown, but the stepper's flags are worked out all the same:
        // they depend on the right and the percent. The paid row below shows this too, with its
        // form hidden.
        QTest::addRow("no line") << false << false << true << 40 << u""_s << u"-+"_s;
        QTest::addRow("unpaid") << true << false << true << 40 << u"head form pay"_s << u"-+"_s;
        // The form stays visible without the right, but it cannot be used: the percent moves
        // neither way and the pay button is gone.
        QTest::addRow("unpaid, without the right") << true << false << false << 40 << u"head form"_s << u""_s;
        QTest::addRow("unpaid at 0 percent") << true << false << true << 0 << u"head form pay"_s << u"+"_s;
        QTest::addRow("unpaid at 100 percent") << true << false << true << 100 << u"head form pay"_s << u"-"_s;
        QTest::addRow("paid") << true << true << true << 40 << u"head paid cancel"_s << u"-+"_s;
        QTest::addRow("paid, without the right") << true << true << false << 40 << u"head paid"_s << u""_s;
    }
    void workerView()
    {
        QFETCH(bool, hasLine);
        QFETCH(bool, saved);
        QFETCH(bool, mayEdit);
        QFETCH(int, percent);
        QFETCH(QString, visible);
        QFETCH(QString, steps);
        std::optional<PayrollLine> l;
        if (hasLine) {
            l = line(10000, 4000, std::nullopt);
            l->worker.name = u"Анна Ким"_s;
            // The visits in the summary are counted from the bookings, so three empty ones are
            // enough for the expected rows below.
            l->bookings.resize(3);
            if (saved) {
                Payroll p;
                p.revenue = 10000;
                // The saved percent is 50 while the form has 40. Rows built from the form by
                // mistake would then differ from the saved ones.
                p.percent = 50;
                p.completedBookings = 3;
                p.payout = 5000;
                p.comment = u"за март"_s;
                p.createdAt = QDateTime(QDate(2025, 4, 2), QTime(12, 0));
                l->payroll = p;
            }
        }
        PayoutInput form;
        form.percent = percent;
        form.bonus = 1000;
        // The optional line comes first, then the month, the form, the right to edit and the
        // language flag. An empty line must be accepted, since the page can open before there is
        // one.
        const payroll::WorkerView v = payroll::workerView(l, QDate(2025, 3, 1), form, mayEdit, true);
        QStringList shown;
        if (v.hasLine)
            shown << u"head"_s;
        if (v.formShown)
            shown << u"form"_s;
        if (v.saved)
            shown << u"paid"_s;
        if (v.payShown)
            shown << u"pay"_s;
        if (v.cancelShown)
            shown << u"cancel"_s;
        QCOMPARE(shown.join(u' '), visible);
        QCOMPARE(QString(v.canDecrease ? u"-"_s : QString()) + (v.canIncrease ? u"+"_s : QString()), steps);
        // The month's title needs a line too: without one it is empty, although the month was
        // passed in.
        QCOMPARE(v.title, hasLine ? u"Март 2025"_s : QString());
        QCOMPARE(v.listName, hasLine ? u"Анна Ким, Март 2025"_s : QString());
        // The percent texts come from the form alone, so they are filled in even without a line.
        // The neighbouring values are plain sums; the limits at 0 and 100 are kept by canDecrease
        // and canIncrease.
        QCOMPARE(v.percentText, QString::number(percent) + u"%"_s);
        QCOMPARE(v.percentUp, QString::number(percent + 1) + u"%"_s);
        QCOMPARE(v.percentDown, QString::number(percent - 1) + u"%"_s);
        // The form pays on the line's revenue (none without a line); the rows are the form's
        // summary while unpaid, the saved payout's once paid.
        const qint64 pay = hasLine ? 10000 * percent / 100 + 1000 : 1000;
        // At 40 percent this is 10000 * 40 / 100 + 1000 = 5000, at 0 percent the bonus of 1000
        // alone, and at 100 percent 11000. It stays the form's figure once a payout is saved.
        QCOMPARE(v.payout, pay);
        QCOMPARE(v.payLabel, u"Выплатить "_s + money(pay));
        if (!hasLine)
            QVERIFY(v.rows.isEmpty());
        else if (saved)
            QCOMPARE(v.rows, payroll::savedRows(*l->payroll, true));
        else
            QCOMPARE(v.rows, payroll::summaryRows(10000, 3, percent, 0, 1000, 0, true));
        // The date and the comment belong to the saved payout, so both are empty while there is
        // none.
        QCOMPARE(v.paidDate, saved ? dateText(l->payroll->createdAt, true) : QString());
        QCOMPARE(v.paidComment, saved ? u"за март"_s : QString());
    }
};

QTEST_MAIN(TestStaffRules)
#include "test_staff_rules.moc"
