/*
 * Checks the rules behind the safety menu as plain functions, with no page, store or server: which
 * entries the settings yield, what the three builders fill in, how a typed reason is trimmed and
 * how the block question is worded. labelsOf() joins the entries with their labels, so order and
 * wording are compared in one list. The texts follow the global isRussian, which cleanup() sets
 * back after each test.
 */
#include "screens/common/safety.h"
#include "screens/common/safety_texts.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

Service service(const QString& id, const QString& title)
{
    Service s;
    s.id = id;
    s.title = title;
    return s;
}

QStringList labelsOf(const SafetyMenuSettings& settings)
{
    QStringList out;
    for (SafetyEntry e : safetyEntries(settings))
        out << safetyEntryLabel(e, settings);
    return out;
}

} // namespace

class TestSafetyRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { isRussian = true; }

    // Services and a block target each add one entry, independently of the other. With both, the
    // service entry stands between the plain report and the block.
    void entries_data()
    {
        QTest::addColumn<bool>("blockTarget");
        QTest::addColumn<bool>("services");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("report only") << false << false << QStringList{u"Пожаловаться"_s};
        QTest::addRow("with services") << false << true
                                       << QStringList{u"Пожаловаться"_s, u"Пожаловаться на услугу"_s};
        QTest::addRow("with a block target") << true << false << QStringList{u"Пожаловаться"_s, u"Спрятать"_s};
        QTest::addRow("everything") << true << true
                                    << QStringList{u"Пожаловаться"_s, u"Пожаловаться на услугу"_s, u"Спрятать"_s};
    }

    void entries()
    {
        QFETCH(bool, blockTarget);
        QFETCH(bool, services);
        QFETCH(QStringList, labels);
        SafetyMenuSettings s;
        s.reportTarget = {u"provider"_s, u"p1"_s};
        if (blockTarget)
            s.blockTarget = SafetyTarget{u"provider"_s, u"p1"_s};
        // Set in each row, so the rows without a block target show that a label alone brings no
        // entry. The word differs from those of the builders, which proves that the text is taken
        // from the settings.
        s.blockLabel = u"Спрятать"_s;
        if (services)
            s.services = {service(u"s1"_s, u"Стрижка"_s)};
        QCOMPARE(labelsOf(s), labels);
    }

    void builders()
    {
        Salon salon;
        salon.id = u"p/1"_s;
        salon.services = {service(u"s1"_s, u"Стрижка"_s), service(u"s2"_s, u"Маникюр"_s)};
        SafetyMenuSettings s = placeSafety(salon);
        QCOMPARE(s.reportTarget.type, u"provider"_s);
        QCOMPARE(s.reportTarget.id, u"p/1"_s);
        QVERIFY(s.blockTarget && s.blockTarget->type == u"provider" && s.blockTarget->id == u"p/1");
        QCOMPARE(s.providerId, std::optional<QString>(u"p/1"_s));
        QCOMPARE(s.iconColor, std::optional<QColor>(QColor(Qt::white)));
        QCOMPARE(s.services.size(), 2);
        QCOMPARE(labelsOf(s), (QStringList{u"Пожаловаться"_s, u"Пожаловаться на услугу"_s, u"Заблокировать"_s}));

        Worker w;
        w.id = u"w1"_s;
        s = masterSafety(w);
        QCOMPARE(s.reportTarget.type, u"worker"_s);
        QCOMPARE(s.reportTarget.id, u"w1"_s);
        QVERIFY(!s.blockTarget && !s.providerId && !s.iconColor);
        QCOMPARE(labelsOf(s), QStringList{u"Пожаловаться"_s});

        // Switched before reviewSafety() runs, because the settings carry the block label as
        // finished text; a later switch would leave that label in Russian.
        isRussian = false;
        Review r;
        r.id = u"r9"_s;
        // Filled in on purpose: with an empty place, the check that providerId stays unset would
        // prove nothing.
        r.providerId = u"p1"_s;
        s = reviewSafety(r);
        QCOMPARE(s.reportTarget.type, u"review"_s);
        QCOMPARE(s.reportTarget.id, u"r9"_s);
        QVERIFY(s.blockTarget && s.blockTarget->type == u"review" && s.blockTarget->id == u"r9");
        // The review's place is not sent.
        QVERIFY(!s.providerId);
        QCOMPARE(labelsOf(s), (QStringList{u"Report"_s, u"Hide this author's reviews"_s}));
    }

    void reasons_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "-" for nothing sent
        QTest::addRow("trimmed") << "  Грубит \n" << "Грубит";
        QTest::addRow("inner blanks stay") << "спам  и  реклама" << "спам  и  реклама";
        QTest::addRow("spaces only") << "    " << "-";
        QTest::addRow("line breaks and tabs") << "\n\t " << "-";
        QTest::addRow("empty") << "" << "-";
    }

    void reasons()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(reportReason(typed).value_or(u"-"_s), sent);
    }

    // The title is the entry's own label with a question mark added, so the caller has to pass a
    // label already in the right language.
    void blockQuestion()
    {
        QCOMPARE(txt::safety::blockTitle(u"Скрыть отзывы автора"_s), u"Скрыть отзывы автора?"_s);
        QCOMPARE(txt::safety::blockMessage(),
                 u"Вы больше не увидите друг друга здесь. Снять блокировку можно в Профиле."_s);
        isRussian = false;
        QCOMPARE(txt::safety::blockTitle(u"Block"_s), u"Block?"_s);
        QCOMPARE(txt::safety::blockMessage(), u"You can undo this in Profile."_s);
    }
};

QTEST_MAIN(TestSafetyRules)
#include "test_safety_rules.moc"
