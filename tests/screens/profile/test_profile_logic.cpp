// The profile tab's and the account screens' rules: the work group by role, rights and workplace,
// the work card's words, the deletion texts, the profile lines, the master profile's checks, the
// verification's editability and the review lines.

#include "core/ops_verification.h"
#include "core/store_fixture.h"
#include "kit/ds.h"
#include "screens/profile/profile_logic.h"
#include "support/test_util.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using testutil::obj;

namespace {

// One network, n1, with two places: p1 lists both services and employs both workers, p2 has
// neither. The expected counts follow from this: branches=2 for either place, services and team 2
// at p1 but 0 at p2. Only w1 has photos, two of them, and works=2 is expected at p2 as well,
// although no worker belongs there. Changing this JSON changes the expected rows in workRows_data.
const char* const teamState = R"({
  "services": [{"id": "s1", "title": "Стрижка"}, {"id": "s2", "title": "Маникюр"}],
  "providers": [{"id": "p1", "name": "Айсулуу", "serviceIds": ["s1", "s2"], "networkId": "n1"},
                {"id": "p2", "name": "Айсулуу 2", "networkId": "n1"}],
  "workers": [{"id": "w1", "name": "Айгуль", "phone": "+996 555 123 456", "providerId": "p1", "photos": ["a", "b"]},
              {"id": "w2", "name": "Бермет", "phone": "0700111222", "providerId": "p1"}]
})";
// The solo flag on the provider switches the titles and removes rows that need a team or a
// network. The single worker has no photos, hence works=0 in the solo rows, and the single service
// gives services=1.
const char* const soloState = R"({
  "services": [{"id": "s1", "title": "Стрижка"}],
  "providers": [{"id": "p1", "name": "Айгуль", "serviceIds": ["s1"], "solo": true}],
  "workers": [{"id": "w1", "name": "Айгуль", "phone": "0555123456", "providerId": "p1"}]
})";

// Flattens the rows into one string so that a mismatch shows the whole group at once and the order
// is compared too. A row without a count prints its bare key, so "team=0" (a counted zero) stays
// distinct from "payroll" (no count). Titles are left out here; workRows() compares them
// separately.
QString rowsText(const QList<profile::WorkRow>& rows)
{
    QStringList out;
    for (const profile::WorkRow& r : rows)
        out << (r.count.isEmpty() ? r.key : r.key + u'=' + r.count);
    return out.join(u' ');
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// _data, once per row. Most cases call the functions of the profile namespace directly with plain
// values; workRows() is the one that needs a loaded store. Language is the trailing bool of the
// text functions: true gives Russian, false English.
class TestProfileLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The UTC timestamps in profileLine_data are expected as
    // calendar days, and those depend on the local zone; pinning it keeps the result the same on
    // every machine.
    void initTestCase() { pinLocalTimeZone(); }

    // The tab's own groups by sign-in and mode: "key=count/badge" per row, groups split by "|".
    void tabRows_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("work");
        QTest::addColumn<int>("invitations");
        QTest::addColumn<int>("notices");
        QTest::addColumn<QString>("rows");
        // Both numbers are non-zero yet neither is shown: without sign-in the client mode leaves
        // just the favourites. The two bars at the start stand for the empty blocked and account
        // groups.
        QTest::addRow("guest client") << false << false << 2 << 3 << u"||favorites=4/"_s;
        // Invitations have no effect in client mode, the 2 appears nowhere. The account group
        // stays empty and the notices end up in the count of their row.
        QTest::addRow("client") << true << false << 2 << 3
                                << u"blocked=/||notifications=3  / favorites=4/ myReviews=/"_s;
        // Zero notices give an empty count, not "0", and the row itself stays.
        QTest::addRow("client without notices") << true << false << 0 << 0
                                                << u"blocked=/||notifications=/ favorites=4/ myReviews=/"_s;
        // In work mode the invitations go to the badge, after the slash, and the count before it
        // stays empty. The third group is empty, so notices and favourites do not show although
        // both are given.
        QTest::addRow("work") << true << true << 2 << 3
                              << u"blocked=/|workAccount=/2 masterProfile=/ workReviews=/|"_s;
        QTest::addRow("work without invitations") << true << true << 0 << 3
                                                  << u"blocked=/|workAccount=/ masterProfile=/ workReviews=/|"_s;
        // Work mode without sign-in empties all three groups, even the favourites that a guest in
        // client mode still sees.
        QTest::addRow("work without a token") << false << true << 2 << 3 << u"||"_s;
    }
    void tabRows()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, work);
        QFETCH(int, invitations);
        QFETCH(int, notices);
        QFETCH(QString, rows);
        // The braces fill the argument by position: signed in, work mode, invitations, notices,
        // then a fixed 4 for the favourites. Two neighbouring values of the same type could be
        // swapped here without a compile error.
        const profile::TabRows shown = profile::tabRows({signedIn, work, invitations, notices, 4});
        QStringList groups;
        // The order of this list decides which part of the expected string a group lands in. An
        // empty group still adds an empty string, so the joined text has two bars in every case.
        for (const QList<RowContent>* group : {&shown.blocked, &shown.account, &shown.mine}) {
            QStringList row;
            for (const RowContent& r : *group)
                row << r.key + u'=' + r.count + u'/' + r.badge;
            groups << row.join(u' ');
        }
        QCOMPARE(groups.join(u'|'), rows);
    }

    // Which rows the work group shows, with their counts, per role, rights and workplace.
    void workRows_data()
    {
        // The three JSON columns reach the store by different ways: access becomes the fixture's
        // me, state its salon data, and platform is the reply to GET /v2/me. An empty payrollTitle
        // means that no payroll row is expected, so there is nothing to compare.
        QTest::addColumn<QByteArray>("access");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("payrollTitle");
        // Shared by three rows below. The pending_review status is what turns into the
        // verification row's "На проверке".
        const QByteArray owner = R"({"workplaces":[{"role":"owner","current":true,"verificationStatus":"pending_review"}]})";
        QTest::addRow("director, owner of a network")
            << QByteArray(R"({"salonRole":"director","providerId":"p1"})") << owner << QByteArray(teamState)
            << u"verification=На проверке page branches=2 services=2 hours works=2 team=2 payroll"_s << u"Расчёт зарплаты"_s;
        // A workplace with no verificationStatus still gets the verification row, with the text
        // "Истекла". It is not marked as current either, and its role is used all the same.
        QTest::addRow("director, manager without a status")
            << QByteArray(R"({"salonRole":"director","providerId":"p1"})")
            << QByteArray(R"({"workplaces":[{"role":"manager"}]})") << QByteArray(teamState)
            << u"verification=Истекла page branches=2 services=2 hours works=2 team=2 payroll"_s << u"Расчёт зарплаты"_s;
        // The verification row follows the workplace role, not salonRole: as staff this director
        // loses it but keeps branches, services and hours.
        QTest::addRow("director whose workplace role is staff")
            << QByteArray(R"({"salonRole":"director","providerId":"p1"})")
            << QByteArray(R"({"workplaces":[{"role":"staff","current":true}]})") << QByteArray(teamState)
            << u"page branches=2 services=2 hours works=2 team=2 payroll"_s << u"Расчёт зарплаты"_s;
        QTest::addRow("director without workplaces")
            << QByteArray(R"({"salonRole":"director","providerId":"p1"})") << QByteArray(R"({"workplaces":[]})")
            << QByteArray(teamState) << u"page branches=2 services=2 hours works=2 team=2 payroll"_s
            << u"Расчёт зарплаты"_s;
        // A master without extra rights has no branches, services or hours. The payroll row
        // remains, but its title speaks of the master's own pay.
        QTest::addRow("team master")
            << QByteArray(R"({"salonRole":"master","providerId":"p1"})") << QByteArray(R"({"workplaces":[{"role":"staff"}]})")
            << QByteArray(teamState) << u"page works=2 team=2 payroll"_s << u"Моя зарплата"_s;
        // Explicit permissions widen the master's set: services appears and payroll takes the
        // title of the salon-wide calculation. Hours stays away, since neither of these rights
        // brings it.
        QTest::addRow("master with the rights to services and payroll")
            << QByteArray(R"({"salonRole":"master","providerId":"p1","permissions":{"services":true,"payroll":true}})")
            << QByteArray(R"({"workplaces":[]})") << QByteArray(teamState) << u"page services=2 works=2 team=2 payroll"_s
            << u"Расчёт зарплаты"_s;
        // Zero counts do not hide a row: p2 has no services and no workers, and both rows are
        // still expected with 0. Branches is absent although p2 belongs to the network, unlike for
        // a director.
        QTest::addRow("admin without a staff record of their own")
            << QByteArray(R"({"salonRole":"admin","providerId":"p2"})") << QByteArray(R"({"workplaces":[]})")
            << QByteArray(teamState) << u"page services=0 hours works=2 team=0 payroll"_s << u"Расчёт зарплаты"_s;
        // Denied rights do not all act alike. The services and hours rows disappear, while page
        // stays and payroll stays with the title for one's own pay.
        QTest::addRow("director denied the page and payroll")
            << QByteArray(R"({"salonRole":"director","providerId":"p2","permissions":{"page":false,"payroll":false,"services":false}})")
            << owner << QByteArray(teamState) << u"verification=На проверке page branches=2 works=2 team=0 payroll"_s
            << u"Моя зарплата"_s;
        // Solo work has no team and no payroll row, and a master has no services or hours either,
        // which leaves two rows.
        QTest::addRow("solo master")
            << QByteArray(R"({"salonRole":"master","providerId":"p1"})") << QByteArray(R"({"workplaces":[]})")
            << QByteArray(soloState) << u"page works=0"_s << QString();
        // The director's role brings back verification, services and hours in a solo workspace;
        // branches, team and payroll stay out.
        QTest::addRow("solo director")
            << QByteArray(R"({"salonRole":"director","providerId":"p1"})") << owner << QByteArray(soloState)
            << u"verification=На проверке page services=1 hours works=0"_s << QString();
    }
    void workRows()
    {
        QFETCH(QByteArray, access);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, state);
        QFETCH(QString, rows);
        QFETCH(QString, payrollTitle);
        // The order matters: me and state are filled in before load(), and the /v2/me reply is
        // registered before signIn() and the request for the workplaces. workRows() then reads a
        // store that already holds both the salon data and the platform's answer.
        StoreFixture f;
        f.me = obj(access);
        f.state = obj(state);
        QVERIFY(f.load());
        f.server.on("GET", "/v2/me").always(FakeReply::json(obj(platform)));
        f.signIn();
        // The workplaces arrive asynchronously. Without this wait the rows could be built before
        // them, and the verification row would be missing.
        testutil::await(f.store->loadPlatformMe());
        const QList<profile::WorkRow> shown = profile::workRows(*f.store, true);
        QCOMPARE(rowsText(shown), rows);
        // Checks titles only for rows that are present. A payroll or page row that is wrongly
        // missing is caught by the comparison of the keys above, not by this loop.
        for (const profile::WorkRow& r : shown) {
            if (r.target == profile::WorkTarget::payroll)
                QCOMPARE(r.title, payrollTitle);
            if (r.target == profile::WorkTarget::page)
                QCOMPARE(r.title, f.store->isSoloWorkspace() ? u"Моя страница для клиентов"_s
                                                             : u"Страница салона для клиентов"_s);
        }
        // The group's title depends on the solo flag alone, so it is checked in both languages for
        // every role in the table.
        QCOMPARE(profile::workGroupTitle(*f.store, true), f.store->isSoloWorkspace() ? u"Моя работа"_s : u"Мой салон"_s);
        QCOMPARE(profile::workGroupTitle(*f.store, false), f.store->isSoloWorkspace() ? u"My work"_s : u"My business"_s);
    }

    void workRoleTitle_data()
    {
        // The workplace role decides first; the salon role counts only when the workplace is
        // absent or not recognised.
        QTest::addColumn<QString>("workplace");
        QTest::addColumn<int>("role"); // -1: none
        QTest::addColumn<bool>("dental");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // The role column is an int so that -1 can stand for no role, hence the casts here and the
        // cast back in workRoleTitle().
        const int director = int(SalonRole::director), admin = int(SalonRole::admin), master = int(SalonRole::master);
        // The two roles disagree here on purpose of the check: a salon role of master does not
        // weaken an owner's workplace.
        QTest::addRow("owner") << u"owner"_s << master << false << u"Вы владелец"_s << u"You own it"_s;
        QTest::addRow("manager") << u"manager"_s << director << false << u"Управляющий"_s << u"Manager"_s;
        QTest::addRow("branch admin") << u"branch_admin"_s << master << false << u"Администратор"_s << u"Administrator"_s;
        // Staff wins over the director's salon role. The English word is "Specialist" here but
        // "Master" in the rows without a workplace, so the two ways to a master's title differ in
        // English while the Russian is the same.
        QTest::addRow("staff, beauty") << u"staff"_s << director << false << u"Мастер"_s << u"Specialist"_s;
        // The industry changes only the Russian word, from "Мастер" to "Врач"; the English one is
        // the same as for beauty.
        QTest::addRow("staff, dental") << u"staff"_s << master << true << u"Врач"_s << u"Specialist"_s;
        // With no workplace the salon role is used, and a director is then addressed as the owner.
        QTest::addRow("no workplace, director") << QString() << director << false << u"Вы владелец"_s << u"You own it"_s;
        QTest::addRow("unknown workplace role, admin") << u"guest"_s << admin << false << u"Администратор"_s
                                                        << u"Administrator"_s;
        QTest::addRow("no workplace, master") << QString() << master << false << u"Мастер"_s << u"Master"_s;
        // With neither role known the title falls back to the master's.
        QTest::addRow("no workplace, no role") << QString() << -1 << false << u"Мастер"_s << u"Master"_s;
    }
    void workRoleTitle()
    {
        QFETCH(QString, workplace);
        QFETCH(int, role);
        QFETCH(bool, dental);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        // An empty cell becomes an absent value, so the function is never handed an empty
        // workplace string here.
        const std::optional<QString> w = workplace.isEmpty() ? std::nullopt : std::optional<QString>(workplace);
        const std::optional<SalonRole> r = role < 0 ? std::nullopt : std::optional<SalonRole>(SalonRole(role));
        const Industry& industry = dental ? Industry::dental() : Industry::beauty();
        QCOMPARE(profile::workRoleTitle(w, r, industry, true), ru);
        QCOMPARE(profile::workRoleTitle(w, r, industry, false), en);
    }

    void workAccessTitle_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addColumn<bool>("hourglass");
        QTest::addRow("pending_review") << u"pending_review"_s << u"заявка на проверке"_s << u"under review"_s << true;
        QTest::addRow("needs_correction") << u"needs_correction"_s << u"нужно уточнить данные"_s << u"details needed"_s << true;
        QTest::addRow("rejected") << u"rejected"_s << u"заявка отклонена"_s << u"declined"_s << true;
        QTest::addRow("suspended") << u"suspended"_s << u"приостановлен"_s << u"suspended"_s << true;
        QTest::addRow("active") << u"active"_s << u"работает"_s << u"open"_s << false;
        // A code that is not recognised has no words but still counts as pending: of the values
        // below and above, only "active" and an absent status are without the hourglass.
        QTest::addRow("unknown") << u"frozen"_s << QString() << QString() << true;
        QTest::addRow("none") << QString() << QString() << QString() << false;
    }
    void workAccessTitle()
    {
        QFETCH(QString, access);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QFETCH(bool, hourglass);
        const std::optional<QString> a = access.isEmpty() ? std::nullopt : std::optional<QString>(access);
        // value_or turns an absent title into an empty string, so the table's empty cells accept
        // either.
        QCOMPARE(profile::workAccessTitle(a, true).value_or(QString()), ru);
        QCOMPARE(profile::workAccessTitle(a, false).value_or(QString()), en);
        QCOMPARE(profile::workAccessPending(a), hourglass);
    }

    void deletionTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        QTest::addRow("invalid_code") << u"invalid_code"_s << u"Неверный или устаревший код. Попробуйте ещё раз."_s
                                      << u"Wrong or expired code. Try again."_s;
        // Shares its text with invalid_code: the person is not told which of the two happened.
        QTest::addRow("too_many_attempts") << u"too_many_attempts"_s
                                           << u"Неверный или устаревший код. Попробуйте ещё раз."_s
                                           << u"Wrong or expired code. Try again."_s;
        QTest::addRow("transfer_ownership_required")
            << u"transfer_ownership_required"_s << u"В бизнесе есть сотрудники. Сначала передайте его в разделе «Команда»."_s
            << u"Your business has staff. Transfer it in Team first."_s;
        QTest::addRow("offline") << u"offline"_s << u"Не удалось удалить аккаунт. Проверьте интернет."_s
                                 << u"Could not delete the account. Check your connection."_s;
        // A code without a text of its own gets the same message as offline.
        QTest::addRow("another code") << u"forbidden"_s << u"Не удалось удалить аккаунт. Проверьте интернет."_s
                                      << u"Could not delete the account. Check your connection."_s;
    }
    void deletionTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QCOMPARE(profile::deletionErrorText(code, true), ru);
        QCOMPARE(profile::deletionErrorText(code, false), en);
    }

    void deletionMessage()
    {
        QCOMPARE(profile::deletionMessage(SalonRole::director, true),
                 u"Удалятся ваш профиль и ваш салон со всеми записями, сотрудниками и отчётами."_s);
        QCOMPARE(profile::deletionMessage(SalonRole::director, false),
                 u"Your profile and your salon with all its data will be deleted."_s);
        // Only a director's deletion takes the salon along. The other roles, and no role at all,
        // share the message about the profile and the sign-in.
        for (const std::optional<SalonRole> role : {std::optional<SalonRole>(SalonRole::admin),
                                                    std::optional<SalonRole>(SalonRole::master),
                                                    std::optional<SalonRole>()}) {
            QCOMPARE(profile::deletionMessage(role, true),
                     u"Удалятся ваш профиль и вход. В записях салонов останется «Удалённый аккаунт»."_s);
            QCOMPARE(profile::deletionMessage(role, false), u"Your profile and sign-in will be deleted."_s);
        }
    }

    void profileLine_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // For a deleted profile the restore date comes first, then the reason, then the creation
        // date. All three are given here and only the first is shown.
        QTest::addRow("deleted with a restore date")
            << QByteArray(R"({"status":"deleted","restoreUntil":"2025-04-01T08:00:00Z","reason":"x","createdAt":"2025-01-01T08:00:00Z"})")
            << u"Можно восстановить до 1 апреля"_s << u"Can be restored until April 1"_s;
        // A restore date that is present but cannot be parsed shows as a dash; it does not fall
        // through to the next choice.
        QTest::addRow("deleted with an unreadable restore date")
            << QByteArray(R"({"status":"deleted","restoreUntil":"soon"})") << u"Можно восстановить до —"_s
            << u"Can be restored until —"_s;
        QTest::addRow("deleted without a restore date falls back to the reason")
            << QByteArray(R"({"status":"deleted","reason":"Дубликат","createdAt":"2025-01-01T08:00:00Z"})")
            << u"Причина: Дубликат"_s << u"Reason: Дубликат"_s;
        QTest::addRow("deleted without either falls back to the creation")
            << QByteArray(R"({"status":"deleted","createdAt":"2025-01-01T08:00:00Z"})") << u"Создан 1 января"_s
            << u"Created January 1"_s;
        // The reason is passed over for an approved profile, so the line moves on to the creation
        // date.
        QTest::addRow("an approved profile hides its reason")
            << QByteArray(R"({"status":"approved","reason":"ок","createdAt":"2025-02-03T08:00:00Z"})")
            << u"Создан 3 февраля"_s << u"Created February 3"_s;
        // Only the label is translated; the reason is shown as it was written, in both languages.
        QTest::addRow("rejected with a reason") << QByteArray(R"({"status":"rejected","reason":"Нет фото"})")
                                                << u"Причина: Нет фото"_s << u"Reason: Нет фото"_s;
        QTest::addRow("nothing to say") << QByteArray(R"({"status":"pending"})") << QString() << QString();
    }
    void profileLine()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QCOMPARE(profile::profileLine(obj(profile), true), ru);
        QCOMPARE(profile::profileLine(obj(profile), false), en);
    }

    void deletionPreviewText_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("restoreDays");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // The 3 members are ignored for a master's profile: the team sentence belongs to a
        // business.
        QTest::addRow("master") << QByteArray(R"({"type":"master"})") << 3 << 30
                                << u"Профиль пропадёт из поиска мастеров вместе с портфолио. Места работы и аккаунт "
                                   u"останутся. Восстановить можно в течение 30 дней."_s
                                << u"The profile leaves the search with its portfolio. Your workplaces and account stay. "
                                   u"You can restore it within 30 days."_s;
        // A business text carries the title, in guillemets in Russian and bare in English, and the
        // number of members who lose access. The Russian for 14 days is "дней".
        QTest::addRow("business with a team") << QByteArray(R"({"type":"salon","title":"Айсулуу"})") << 4 << 14
                                              << u"«Айсулуу» закроется для клиентов. История записей, отзывы и расчёты "
                                                 u"сохранятся. Сотрудники (4) потеряют доступ к рабочему месту. "
                                                 u"Восстановить можно в течение 14 дней."_s
                                              << u"Айсулуу closes for clients. Visits, reviews and payouts are kept. The team "
                                                 u"(4) loses the workplace. You can restore it within 14 days."_s;
        // Despite the row's name the value is 21 days. It covers the Russian ending: a number
        // ending in 1, other than 11, takes "дня" after "в течение", where 14 and 30 take "дней".
        QTest::addRow("a day left") << QByteArray(R"({"type":"master"})") << 0 << 21
                                    << u"Профиль пропадёт из поиска мастеров вместе с портфолио. Места работы и аккаунт "
                                       u"останутся. Восстановить можно в течение 21 дня."_s
                                    << u"The profile leaves the search with its portfolio. Your workplaces and account stay. "
                                       u"You can restore it within 21 days."_s;
        // With 0 members the whole team sentence is dropped instead of showing "(0)".
        QTest::addRow("business without a team") << QByteArray(R"({"type":"salon","title":"Айсулуу"})") << 0 << 30
                                                 << u"«Айсулуу» закроется для клиентов. История записей, отзывы и расчёты "
                                                    u"сохранятся. Восстановить можно в течение 30 дней."_s
                                                 << u"Айсулуу closes for clients. Visits, reviews and payouts are kept. You "
                                                    u"can restore it within 30 days."_s;
    }
    void deletionPreviewText()
    {
        QFETCH(QByteArray, profile);
        QFETCH(int, members);
        QFETCH(int, restoreDays);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        DeletionPreview p;
        p.members = members;
        p.restoreDays = restoreDays;
        QCOMPARE(profile::deletionPreviewText(p, obj(profile), true), ru);
        QCOMPARE(profile::deletionPreviewText(p, obj(profile), false), en);
    }

    void formatAverage_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("ru");
        QTest::addColumn<QString>("en");
        // Rounded to one decimal, with a comma in Russian and a point in English: 4.66 becomes 4,7
        // and 4.7.
        QTest::addRow("4.66") << 4.66 << u"4,7"_s << u"4.7"_s;
        // The decimal is kept for whole values, so 4 reads 4,0.
        QTest::addRow("4") << 4.0 << u"4,0"_s << u"4.0"_s;
        QTest::addRow("0") << 0.0 << u"0,0"_s << u"0.0"_s;
        QTest::addRow("4.94") << 4.94 << u"4,9"_s << u"4.9"_s;
        // Rounding may carry into the next whole number: 4.96 gives 5,0, while 4.94 stays at 4,9.
        QTest::addRow("4.96") << 4.96 << u"5,0"_s << u"5.0"_s;
    }
    void formatAverage()
    {
        QFETCH(double, value);
        QFETCH(QString, ru);
        QFETCH(QString, en);
        QCOMPARE(profile::formatAverage(value, true), ru);
        QCOMPARE(profile::formatAverage(value, false), en);
    }

    // Which states may be sent for a check, and the note each state gets.
    void masterProfileStates_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("sendable");
        QTest::addColumn<QString>("note");
        QTest::addRow("draft") << u"draft"_s << true
                               << u"Fill in the profile and send it for a check; once approved it shows up in search."_s;
        QTest::addRow("needs_correction") << u"needs_correction"_s << true
                                          << u"The admin asks for corrections. Fix the profile and send it again."_s;
        QTest::addRow("rejected") << u"rejected"_s << true
                                  << u"The application was rejected. You can fix the profile and send it again."_s;
        QTest::addRow("pending") << u"pending"_s << false << u"The profile is being checked. Clients do not see it yet."_s;
        QTest::addRow("approved") << u"approved"_s << false << u"The profile is approved."_s;
        QTest::addRow("suspended") << u"suspended"_s << false
                                   << u"The profile is suspended by the admin and hidden from clients."_s;
        QTest::addRow("deleted") << u"deleted"_s << false << u"The profile is deleted. Restore it in My profiles."_s;
        // An unrecognised status borrows the draft's note but, unlike a draft, cannot be sent.
        QTest::addRow("unknown") << u"archived"_s << false
                                 << u"Fill in the profile and send it for a check; once approved it shows up in search."_s;
    }
    void masterProfileStates()
    {
        QFETCH(QString, status);
        QFETCH(bool, sendable);
        QFETCH(QString, note);
        QCOMPARE(profile::canSend(status), sendable);
        QCOMPARE(profile::statusNote(status, false), note);
        // The Russian notes are only checked for being there; a change in their wording does not
        // fail this test.
        QVERIFY(!profile::statusNote(status, true).isEmpty());
    }

    void masterProfileChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("error");
        // A plain save asks for the name alone; specialities and city are required only when send
        // is true.
        QTest::addRow("saving needs only the name") << u"Айгуль"_s << QString() << QString() << false << QString();
        // Blanks do not count as a name, and the name is required on a plain save too.
        QTest::addRow("an empty name") << u"  "_s << u"Стрижка"_s << u"Бишкек"_s << false << u"Enter the name for clients."_s;
        // The text is not empty, but splitting " , ," at the commas leaves only blanks, which
        // categoriesOf() drops, so the check sees no speciality at all.
        QTest::addRow("sending with only commas and blanks") << u"Айгуль"_s << u" , ,"_s << u"Бишкек"_s << true
                                                             << u"Add at least one speciality."_s;
        QTest::addRow("sending without a city") << u"Айгуль"_s << u"Стрижка"_s << u" "_s << true << u"Enter the city."_s;
        QTest::addRow("sending all of it") << u"Айгуль"_s << u"Стрижка, окрашивание"_s << u"Ош"_s << true << QString();
    }
    void masterProfileChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, categories);
        QFETCH(QString, city);
        QFETCH(bool, send);
        QFETCH(QString, error);
        // The raw text passes through categoriesOf() first, as the check takes a list. No error
        // comes back as an absent value, which value_or maps to the empty cells of the table.
        QCOMPARE(profile::professionalError(name, profile::categoriesOf(categories), city, send, false).value_or(QString()),
                 error);
    }

    void categoriesOf()
    {
        // Parts are trimmed, empty ones are dropped and the order is kept: five pieces between the
        // commas come down to two.
        QCOMPARE(profile::categoriesOf(u" Стрижка ,, окрашивание,  "_s), (QStringList{u"Стрижка"_s, u"окрашивание"_s}));
        QVERIFY(profile::categoriesOf(QString()).isEmpty());
    }

    void editable_data()
    {
        QTest::addColumn<QString>("status"); // "-": no application, "none": no status
        QTest::addColumn<bool>("editable");
        // States in which the application is still in the applicant's hands. The literals go
        // through "%s" because addRow takes a printf-style format.
        for (const char* s : {"draft", "needs_correction", "rejected", "not_submitted"})
            QTest::addRow("%s", s) << QString::fromLatin1(s) << true;
        for (const char* s : {"pending_review", "under_review", "suspended", "approved"})
            QTest::addRow("%s", s) << QString::fromLatin1(s) << false;
        // An application without a status and no application at all are different inputs with the
        // same answer: both may be edited.
        QTest::addRow("no status") << u"none"_s << true;
        QTest::addRow("no application") << u"-"_s << true;
    }
    void editable()
    {
        QFETCH(QString, status);
        QFETCH(bool, editable);
        std::optional<VerificationApplication> app;
        // "-" leaves the optional empty; "none" creates an application but leaves its status
        // unset.
        if (status != u"-") {
            app = VerificationApplication{};
            if (status != u"none")
                app->status = status;
        }
        QCOMPARE(profile::editable(app), editable);
    }

    void reviewLines()
    {
        OwnReview mine;
        mine.targetType = u"master"_s;
        QCOMPARE(profile::ownReviewLine(mine, true), u"о мастере"_s);
        mine.targetType = u"provider"_s;
        // The parts are joined in a fixed order: target, then anonymity, then the moderation
        // state. The line above shows that absent parts leave no separator behind.
        mine.anonymous = true;
        mine.status = u"hidden"_s;
        QCOMPARE(profile::ownReviewLine(mine, true), u"о салоне · анонимно · скрыт модератором"_s);
        QCOMPARE(profile::ownReviewLine(mine, false), u"about the salon · anonymous · hidden by moderation"_s);
        // The starting stars are clamped to 1..5: 0 and -3 give 1, 9 gives 5, and 3 and 5 pass
        // unchanged. The first pair spells out its type so that the bare braces after it can take
        // it over.
        for (const auto& [given, start] : {std::pair{0, 1}, {-3, 1}, {3, 3}, {5, 5}, {9, 5}})
            QCOMPARE(profile::editStartStars(given), start);

        // A review with no date and no names still yields a dash, so the line is never blank.
        WorkReview r;
        QCOMPARE(profile::workReviewLine(r, true), u"—"_s);
        r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0));
        r.workerName = u"Айгуль"_s;
        // An empty branch name drops its part together with the separator; once set, it comes
        // last, after the date and the master.
        r.branchName = QString();
        QCOMPARE(profile::workReviewLine(r, true), u"1 марта · мастер: Айгуль"_s);
        r.branchName = u"Центр"_s;
        QCOMPARE(profile::workReviewLine(r, false), u"March 1 · master: Айгуль · Центр"_s);

        // With no reviews of one's own, mineCount is 0, so there is neither a line nor a filter,
        // although the salon has 3 reviews.
        WorkReviews all;
        all.count = 3;
        QCOMPARE(profile::aboutMeLine(all, true), QString());
        QVERIFY(!profile::offersMineFilter(all));
        all.mineCount = 2;
        all.mineAverage = 4.5;
        QCOMPARE(profile::aboutMeLine(all, true), u"Обо мне: 4,5 · 2"_s);
        QVERIFY(profile::offersMineFilter(all));
        // The filter is offered only when it would narrow the list: 2 of 3 reviews qualifies, 3 of
        // 3 does not, since both views would be the same.
        all.mineCount = 3;
        QVERIFY(!profile::offersMineFilter(all));
    }
};

// Supplies main() and runs the class. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestProfileLogic)
#include "test_profile_logic.moc"
