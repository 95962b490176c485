/*
 * Pins the kit's shared functions to fixed results: the hash of a text with its tone and gradient,
 * icons found by words, motion times, fonts, palettes, and the Memo that skips equal states. Many
 * tests are tables, where a _data() slot fills the rows and the slot of the same name runs once
 * for each. Theme, language and reduced motion are global and setUpKit() runs only once, so a test
 * that switches one of them sets what it needs first and puts a fixed value back at its end.
 */
#include "kit/controls/ds_skeleton.h"
#include "kit/ds.h"
#include "kit/memo.h"
#include "support/ui_test_util.h"

#include "core/industry.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QRawFont>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <tuple>

using namespace Qt::StringLiterals;

class TestDs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { setUpKit(&m_haptics); }

    void seedHashAndTone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<QString>("tone");
        // An empty text folds in no byte, so its hash is the bare start value: 2166136261 is
        // 0x811C9DC5, the number seedHashFoldsUtf8Bytes() starts from.
        QTest::addRow("empty") << QString() << 2166136261u << QStringLiteral("#3b5b92");
        QTest::addRow("a") << QStringLiteral("a") << 3826002220u << QStringLiteral("#6b4e8c");
        QTest::addRow("abc") << QStringLiteral("abc") << 440920331u << QStringLiteral("#4a5568");
    }
    void seedHashAndTone()
    {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        QFETCH(QString, tone);
        QCOMPARE(DS::seedHash(text), hash);
        QCOMPARE(DS::toneFor(text).name(), tone);
    }

    // A Cyrillic letter folds its two UTF-8 bytes in turn.
    void seedHashFoldsUtf8Bytes()
    {
        // Works the hash out by hand: XOR with a byte, then multiply, with quint32 wrapping around
        // on overflow. The order of the two steps matters, as swapping them gives another value.
        quint32 h = 0x811C9DC5u;
        for (const quint8 byte : {quint8(0xD0), quint8(0x96)}) { // "Ж"
            h ^= byte;
            h *= 0x01000193u;
        }
        QCOMPARE(DS::seedHash(QStringLiteral(u"Ж")), h);
        // The second text is the one character U+00D0, which is C3 90 in UTF-8 and not the lone
        // byte D0.
        QVERIFY(DS::seedHash(QStringLiteral(u"Ж")) != DS::seedHash(QStringLiteral("\xD0")));
    }

    // The gradient takes the same index as the tone, and starts at the tone's colour.
    void gradientFollowsTheToneIndex_data()
    {
        QTest::addColumn<QString>("text");
        // The names are UTF-8 bytes, so fromUtf8() is needed for the Cyrillic one. The empty name
        // covers a text with nothing to hash.
        for (const char* name : {"", "a", "abc", "salon-17", "Анна"})
            QTest::addRow("%s", name) << QString::fromUtf8(name);
    }
    void gradientFollowsTheToneIndex()
    {
        QFETCH(QString, text);
        QCOMPARE(DS::gradientFor(text).from, DS::toneFor(text));
        QVERIFY(DS::gradientFor(text).to != DS::gradientFor(text).from);
    }

    void iconFor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addRow("manicure") << QStringLiteral(u"Маникюр и педикюр") << QStringLiteral("back_hand_outlined");
        QTest::addRow("nails") << QStringLiteral(u"Дизайн ногтей") << QStringLiteral("back_hand_outlined");
        QTest::addRow("english nails") << QStringLiteral("Gel Nails") << QStringLiteral("back_hand_outlined");
        QTest::addRow("brows") << QStringLiteral(u"Брови и ресницы") << QStringLiteral("visibility_outlined");
        QTest::addRow("lashes") << QStringLiteral(u"Наращивание ресниц") << QStringLiteral("visibility_outlined");
        // The other rows use small letters inside their words, so this one shows that case is
        // ignored for Cyrillic too.
        QTest::addRow("capitals") << QStringLiteral(u"МАССАЖ") << QStringLiteral("spa_outlined");
        QTest::addRow("barber") << QStringLiteral(u"Барбершоп") << QStringLiteral("face_retouching_natural");
        // The second word alone gives content_cut in a later row, so the first word must be tried
        // before it.
        QTest::addRow("earlier row wins") << QStringLiteral(u"Мужская стрижка")
                                          << QStringLiteral("face_retouching_natural");
        QTest::addRow("make-up") << QStringLiteral(u"Вечерний макияж") << QStringLiteral("brush_outlined");
        QTest::addRow("haircut") << QStringLiteral(u"Стрижка") << QStringLiteral("content_cut");
        QTest::addRow("hair") << QStringLiteral(u"Окрашивание волос") << QStringLiteral("content_cut");
        QTest::addRow("depilation") << QStringLiteral(u"Депиляция") << QStringLiteral("water_drop_outlined");
        // The English word for a haircut has no match, unlike the one for nails, and ends at the
        // same fallback icon as an empty text.
        QTest::addRow("english haircut") << QStringLiteral("Haircut") << QStringLiteral("auto_awesome");
        QTest::addRow("empty") << QString() << QStringLiteral("auto_awesome");
    }
    void iconFor()
    {
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QCOMPARE(DS::iconFor(text), icon);
        // A name that is not bundled draws nothing, so the chosen name must also exist.
        QVERIFY2(DS::hasIcon(icon), qPrintable(icon));
    }

    // Every icon the core can name for an industry, and those of the notices, are bundled.
    void bundledIcons_data()
    {
        QTest::addColumn<QString>("name");
        // The last key is one no industry has, so the fallback icon is checked along with the
        // rest.
        for (const char* key : {"sparkles", "dental", "medical", "spa", "fitness", "education", "psychology", "auto",
                                "pets", "tattoo", "photo", "home", "legal", "unknown-key"}) {
            Industry industry;
            industry.iconKey = QString::fromLatin1(key);
            QTest::addRow("industry %s", key) << industry.icon();
        }
        for (const char* name : {"event_busy", "event_available", "schedule", "update", "cloud_done", "cloud_off",
                                 "check_circle", "error", "info", "error_outline", "chevron_right"})
            QTest::addRow("%s", name) << QString::fromLatin1(name);
    }
    void bundledIcons()
    {
        QFETCH(QString, name);
        QVERIFY2(DS::hasIcon(name), qPrintable(name));
        // A known name could still have an empty glyph. The icon is drawn and searched for one
        // pixel that is not fully transparent, and both loops stop at the first.
        const QImage image = DS::iconPixmap(name, 24, Qt::red).toImage();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(inked, qPrintable(name));
    }

    void unknownIconDrawsNothing()
    {
        QVERIFY(!DS::hasIcon(QStringLiteral("no_such_icon")));
        QVERIFY(DS::iconPixmap(QStringLiteral("no_such_icon"), 24, Qt::red).isNull());
    }

    void motionFollowsReduceRequest_data()
    {
        // An invalid QVariant stands for a platform that reports nothing; the test turns it into
        // nullopt, which must act like false.
        QTest::addColumn<QVariant>("request");
        QTest::addColumn<int>("nominal");
        QTest::addColumn<int>("expected");
        // Both 320 and 120 come out as 100, so the reduced time is not a share of the nominal one.
        QTest::addRow("reduced") << QVariant(true) << 320 << 100;
        QTest::addRow("reduced short") << QVariant(true) << 120 << 100;
        QTest::addRow("not reduced") << QVariant(false) << 320 << 320;
        QTest::addRow("not reported") << QVariant() << 320 << 320;
    }
    void motionFollowsReduceRequest()
    {
        QFETCH(QVariant, request);
        QFETCH(int, nominal);
        QFETCH(int, expected);
        DS::setReduceMotion(request.isValid() ? std::optional<bool>(request.toBool()) : std::nullopt);
        QCOMPARE(DS::motion(nominal), expected);
        QCOMPARE(DS::reduceMotion(), request.isValid() && request.toBool());
        // The setting is global, so it is put back for the tests that follow.
        DS::setReduceMotion(false);
    }

    void skeletonStandsStillUnderReducedMotion()
    {
        // Set before the box is built, so it must stand still from the start and not only after a
        // change.
        DS::setReduceMotion(true);
        DSSkeleton box(100, 20, 6);
        box.show();
        QVERIFY(!box.isPulsing());
        QCOMPARE(box.opacity(), 0.675);
        DS::setReduceMotion(false); // switching the request off starts the pulse
        QVERIFY(box.isPulsing());
        // The pulse may have moved the opacity by now; stopping has to bring it back to the
        // resting value, not freeze it midway.
        DS::setReduceMotion(true);
        QVERIFY(!box.isPulsing());
        QCOMPARE(box.opacity(), 0.675);
        DS::setReduceMotion(false);
        // Motion is allowed again here, so hiding alone must stop the pulse.
        box.hide();
        QVERIFY(!box.isPulsing());
    }

    void skeletonIsReadAsLoading()
    {
        DSSkeleton box(10, 10, 2);
        isRussian = true;
        // One box gives both texts, so the language is looked up at the time of the call and not
        // kept from construction.
        QCOMPARE(box.accessibleText(), QStringLiteral(u"Загрузка"));
        isRussian = false;
        QCOMPARE(box.accessibleText(), QStringLiteral("Loading"));
        isRussian = true;
    }

    void tr2PicksTheLanguage()
    {
        isRussian = false;
        // The Russian text comes first and the English second; swapped arguments would fail in
        // both halves.
        QCOMPARE(tr2(QStringLiteral(u"Да"), QStringLiteral("Yes")), QStringLiteral("Yes"));
        isRussian = true;
        QCOMPARE(tr2(QStringLiteral(u"Да"), QStringLiteral("Yes")), QStringLiteral(u"Да"));
    }

    // The bundled family: real 600 and 800 faces, Cyrillic, and figures of one width in numeric styles.
    void fontFacesAreBundled()
    {
        QVERIFY(QFontDatabase::families().contains(DS::fontFamily()));
        QVERIFY(QFontDatabase::families().contains(DS::numericFontFamily()));
        for (int weight : {400, 500, 600, 700, 800}) {
            QFont f(DS::fontFamily());
            f.setPixelSize(22);
            f.setWeight(QFont::Weight(weight));
            // A QFont keeps the family and weight it was asked for, while the raw font reports the
            // face really loaded. A missing 800 face replaced by the 700 one would therefore show
            // here.
            const QRawFont raw = QRawFont::fromFont(f);
            QCOMPARE(raw.familyName(), DS::fontFamily());
            QCOMPARE(int(raw.weight()), weight);
            QVERIFY(raw.supportsCharacter(QChar(0x0416))); // Ж
            QVERIFY(raw.supportsCharacter(QChar(0x044F))); // я
        }
    }

    void numericStylesHaveTabularFigures_data()
    {
        QTest::addColumn<int>("style");
        // The row carries an index into styles[] in the test below, so this bound must equal the
        // length of that array.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("style %d", i) << i;
    }
    void numericStylesHaveTabularFigures()
    {
        QFETCH(int, style);
        const TextStyle styles[] = {T::largeTitle(), T::title(),   T::headline(),    T::body(),
                                    T::callout(),    T::caption(), T::captionBold(), T::micro()};
        const QFontMetricsF plain(styles[style].font);
        const QFontMetricsF numeric(T::numeric(styles[style]).font);
        const qreal zero = numeric.horizontalAdvance(QLatin1Char('0'));
        // The start values lie outside any real width, so the first figure replaces both.
        qreal plainMin = 1e9, plainMax = 0;
        for (char d = '0'; d <= '9'; ++d) {
            // Each figure may differ from the zero by 1% of its width, which leaves room for
            // rounding.
            QVERIFY2(qAbs(numeric.horizontalAdvance(QLatin1Char(d)) - zero) <= zero * 0.01, QByteArray(1, d).constData());
            plainMin = qMin(plainMin, plain.horizontalAdvance(QLatin1Char(d)));
            plainMax = qMax(plainMax, plain.horizontalAdvance(QLatin1Char(d)));
        }
        // The plain style's figures are proportional, so the check above is not vacuous.
        QVERIFY(plainMax - plainMin > zero * 0.1);
        // QFontInfo names the font really used, so a substitute whose figures happen to be equally
        // wide does not pass.
        QCOMPARE(QFontInfo(T::numeric(styles[style]).font).family(), DS::numericFontFamily());
    }

    void themeSwitchUpdatesTheWidgetPalette()
    {
        // The flag and the palette are both read straight after the call, so applyTheme() must
        // have updated them before it returns.
        DS::applyTheme(true);
        QVERIFY(isDark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Palette::dark().background);
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), Palette::dark().ink);
        DS::applyTheme(false);
        QVERIFY(!isDark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Palette::light().background);
    }

    // Two states that a key joined from their fields made one are told apart, an equal state is
    // not rendered twice, and a reset renders again.
    void memoComparesFieldByField()
    {
        using State = std::tuple<QString, QString, int>;
        ui::Memo<State> memo;
        // Nothing is stored yet, so the first state counts as changed.
        QVERIFY(memo.changed(State{u"ab"_s, u"c"_s, 1}));
        QVERIFY(!memo.changed(State{u"ab"_s, u"c"_s, 1}));
        // Joined into one key, this state and the one before would both read "abc1".
        QVERIFY(memo.changed(State{u"a"_s, u"bc"_s, 1}));
        QVERIFY(memo.changed(State{u"a"_s, u"bc"_s, 11}));
        memo.reset();
        // The same state as before the reset counts as changed, because the stored one is gone.
        QVERIFY(memo.changed(State{u"a"_s, u"bc"_s, 11}));

        struct Header {
            QString title;
            bool today = false;
            // Memo needs a comparison from its state type. The default one covers both fields, so
            // a change of today alone is noticed below.
            bool operator==(const Header&) const = default;
        };
        ui::Memo<Header> header;
        QVERIFY(header.changed({u"Сегодня"_s, true}));
        QVERIFY(!header.changed({u"Сегодня"_s, true}));
        QVERIFY(header.changed({u"Сегодня"_s, false}));
    }

    // No test here sets a base address, so the starting value is what is read; one that did would
    // have to put it back.
    void imageBaseIsEmptyUntilReplaced() { QCOMPARE(imageBaseUrl(), QString()); }

private:
    RecordingHaptics m_haptics;
};

QTEST_MAIN(TestDs)
#include "test_ds.moc"
