/*
 * Checks the plain rules behind the app shell: which root screen a state leads to, which sections
 * a set of rights and a window width give, and what labels and badges those sections carry. Each
 * slot ending in _data fills a table, and the slot of the same base name runs once per row. Inputs
 * and results are packed into short texts, so that one comparison covers content and order
 * together. The language flag isRussian is shared state that the last test switches as it goes.
 */
#include "core/industry.h"
#include "kit/ds.h"
#include "ui/shell/root_key.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Joins the ids in list order and marks secondary sections with a star, so one string comparison
// checks presence, order and grouping. A primary "chats" followed by a secondary "team" gives
// "chats team*".
QString idsOf(const QList<SectionInfo>& list)
{
    QStringList ids;
    for (const SectionInfo& s : list)
        ids << s.id + (s.secondary ? u"*"_s : QString());
    return ids.join(u' ');
}

} // namespace

class TestShellRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rootKey_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("needsProfile");
        QTest::addColumn<bool>("role");
        QTest::addColumn<QString>("access"); // "-" for none
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("screen");
        const int signIn = int(RootScreen::signIn), signUp = int(RootScreen::signUp), locked = int(RootScreen::locked),
                  gate = int(RootScreen::gate), tabs = int(RootScreen::tabs);
        QTest::newRow("no account") << false << false << false << u"-"_s << u"login"_s << signIn;
        // The missing account is decided first: the other flags and an active access are set here,
        // yet the answer is still the sign-in screen.
        QTest::newRow("no account, any flags") << false << true << true << u"active"_s << u"login"_s << signIn;
        // An unfinished profile outranks the lock. With needsProfile false, the same role and
        // access give "locked-pending_review" further down.
        QTest::newRow("needs profile, with role") << true << true << true << u"pending_review"_s << u"signup"_s << signUp;
        QTest::newRow("no role: gate") << true << false << false << u"-"_s << u"app-false"_s << gate;
        QTest::newRow("no role, access ignored") << true << false << false << u"pending_review"_s << u"app-false"_s << gate;
        QTest::newRow("role, active") << true << false << true << u"active"_s << u"app-true"_s << tabs;
        QTest::newRow("role, no access") << true << false << true << u"-"_s << u"app-true"_s << tabs;
        QTest::newRow("role, pending") << true << false << true << u"pending_review"_s << u"locked-pending_review"_s << locked;
        // With a role, only "active" or no access at all opens the tabs. Any other state locks,
        // even an unfamiliar one, and its text becomes part of the key.
        QTest::newRow("role, unknown state") << true << false << true << u"odd"_s << u"locked-odd"_s << locked;
    }

    void rootKey()
    {
        QFETCH(bool, account);
        QFETCH(bool, needsProfile);
        QFETCH(bool, role);
        QFETCH(QString, access);
        QFETCH(QString, key);
        QFETCH(int, screen);
        RootState s;
        s.hasAccount = account;
        s.needsProfile = needsProfile;
        s.hasRole = role;
        // On the desktop work mode is on exactly when the account has a role.
        s.workMode = account && role;
        s.isDesktop = true;
        // The dash leaves workAccess untouched, which keeps "no access given" apart from a real
        // state text.
        if (access != u"-")
            s.workAccess = access;
        const RootChoice c = chooseRoot(s);
        QCOMPARE(c.key, key);
        QCOMPARE(int(c.screen), screen);
    }

    void rootKeyWithoutDesktopFlag()
    {
        RootState s;
        s.hasAccount = true;
        s.isDesktop = false;
        // A client without a role gets the tabs; client mode is never locked.
        s.workAccess = u"suspended"_s;
        QCOMPARE(int(chooseRoot(s).screen), int(RootScreen::tabs));
        // The gate has the key "app-false" too, so the key alone cannot tell the two screens apart
        // and both values are compared.
        QCOMPARE(chooseRoot(s).key, u"app-false"_s);
    }

    void sections_data()
    {
        QTest::addColumn<QString>("rights"); // letters: w work, c clients, r reports, p payroll, s services, t team, o solo, m worker
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("ids");
        // 900 is the first width that shows payroll and the secondary sections; the next row, one
        // pixel narrower, loses all three.
        QTest::newRow("work, all rights, 900 wide")
            << u"wcrpst"_s << 900 << u"schedule clients reports payroll chats profile services* team*"_s;
        QTest::newRow("work, all rights, 899 wide") << u"wcrpst"_s << 899 << u"schedule clients reports chats profile"_s;
        QTest::newRow("no clients or reports: three tabs") << u"w"_s << 420 << u"schedule chats profile"_s;
        QTest::newRow("no rights, wide") << u"w"_s << 1280 << u"schedule chats profile"_s;
        QTest::newRow("solo hides payroll and team") << u"wcrpsto"_s << 1280
                                                     << u"schedule clients reports chats profile services*"_s;
        // A worker sees payroll without the p letter, but the solo flag in the next row takes it
        // away again.
        QTest::newRow("worker without payroll right") << u"wm"_s << 1280 << u"schedule payroll chats profile"_s;
        QTest::newRow("solo worker") << u"wmo"_s << 1280 << u"schedule chats profile"_s;
        QTest::newRow("services alone") << u"ws"_s << 1280 << u"schedule chats profile services*"_s;
        QTest::newRow("team alone") << u"wt"_s << 1280 << u"schedule chats profile team*"_s;
        QTest::newRow("client, narrow") << u""_s << 420 << u"explore bookings chats profile"_s;
        // Without w the rights and the width change nothing: the client list stays the same four
        // sections.
        QTest::newRow("client, wide") << u"cr"_s << 1280 << u"explore bookings chats profile"_s;
    }

    void sections()
    {
        QFETCH(QString, rights);
        QFETCH(int, width);
        QFETCH(QString, ids);
        SectionRules r;
        r.workMode = rights.contains(u'w');
        r.canClients = rights.contains(u'c');
        r.canReports = rights.contains(u'r');
        r.canPayroll = rights.contains(u'p');
        r.canServices = rights.contains(u's');
        r.canTeam = rights.contains(u't');
        r.solo = rights.contains(u'o');
        r.isWorker = rights.contains(u'm');
        QCOMPARE(idsOf(sectionsFor(r, width)), ids);
    }

    void selection()
    {
        // Losing a tab keeps the remembered index where it still exists, else the last tab.
        QCOMPARE(clampedTab(2, 3), 2);
        QCOMPARE(clampedTab(4, 3), 2);
        QCOMPARE(clampedTab(-1, 3), 0);
        SectionRules r;
        r.workMode = true;
        // A section that is not in the list gives index 0, not -1. Once the right is granted, the
        // same lookup gives 1.
        QCOMPARE(sectionIndex(sideSections(r), u"reports"_s), 0);
        r.canReports = true;
        QCOMPARE(sectionIndex(sideSections(r), u"reports"_s), 1);
    }

    void labelsAndBadges()
    {
        isRussian = true;
        Industry dental = Industry::dental();
        QCOMPARE(sectionLabel(u"clients"_s, true, dental), dental.clients);
        QCOMPARE(sectionLabel(u"bookings"_s, false, dental), u"Записи"_s);
        QCOMPARE(sectionLabel(u"bookings"_s, true, dental), u"Мои записи"_s);
        QCOMPARE(secondaryGroupHeader(true, dental), u"Моя работа"_s);
        QCOMPARE(secondaryGroupHeader(false, dental), dental.myPlace);
        isRussian = false;
        // The industry was built while the language was Russian, yet the label follows the flag at
        // the time of the call.
        QCOMPARE(sectionLabel(u"clients"_s, true, dental), u"Clients"_s);
        QCOMPARE(secondaryGroupHeader(false, dental), u"My business"_s);
        isRussian = true;
        // The two counts differ, so a mix-up between schedule and chats would show.
        QCOMPARE(sectionBadge(u"schedule"_s, 3, 2), 3);
        QCOMPARE(sectionBadge(u"chats"_s, 3, 2), 2);
        QCOMPARE(sectionBadge(u"profile"_s, 3, 2), 0);
    }
};

QTEST_GUILESS_MAIN(TestShellRules)
#include "test_shell_rules.moc"
