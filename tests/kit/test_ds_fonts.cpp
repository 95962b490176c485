// The bundled fonts registered on another thread while this one goes on, as the app starts: the
// first frame's faces before it, the others after it or when a style first needs them.

#include "kit/ds.h"
#include "kit/ds_fonts.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

class TestDsFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabularFacesComeAfterTheFirstFrame()
    {
        DS::startLoadingFonts();
        QVERIFY(DS::loadFonts());
        QCOMPARE(QFontDatabase::styles(DS::fontFamily()).size(), 5);
        QVERIFY(!QFontDatabase::families().contains(DS::numericFontFamily()));
        QVERIFY(!DS::laterFontsLoaded());
        // A style in a face not registered yet waits for it: its digits are never measured in a stand-in.
        const TextStyle code = T::codeEntry();
        QVERIFY(DS::laterFontsLoaded());
        QCOMPARE(QFontInfo(code.font).family(), DS::numericFontFamily());
        // After the first frame: a no-op once they are in; every face is there.
        DS::loadLaterFonts();
        DS::finishFontWork();
        QCOMPARE(QFontDatabase::styles(DS::numericFontFamily()).size(), 5);
        for (const int weight : {400, 500, 600, 700, 800}) {
            const QFont font = T::numeric(T::body().withWeight(weight)).font;
            QCOMPARE(QFontInfo(font).family(), DS::numericFontFamily());
            QCOMPARE(QFontInfo(font).weight(), weight);
        }
    }

    void registeredOnAnotherThreadServeThisOne()
    {
        DS::startLoadingFonts();
        QVERIFY(DS::loadFonts());
        for (const TextStyle& style : {T::body(), T::title(), T::captionBold(), T::numeric(T::headline())}) {
            const QString family = style.font.families().constFirst();
            QCOMPARE(QFontInfo(style.font).family(), family);
            QVERIFY(QFontMetricsF(style.font).horizontalAdvance(QStringLiteral(u"Запись 12:30")) > 0);
        }
        // Text outside the kit's styles is in the caption style.
        QCOMPARE(QApplication::font(), T::caption().font);
        QLineEdit plain;
        QCOMPARE(QFontInfo(plain.font()).family(), DS::fontFamily());
        DS::finishFontWork();
    }

    // An emoji in the kit's text falls back to the system's colour emoji family, the letters beside
    // it stay in the bundled one, in the plain and the tabular styles alike.
    void emojiFallBackToTheColourFamily_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        DS::startLoadingFonts();
        QVERIFY(DS::loadFonts());
        QTest::addRow("body") << T::body().font << QStringLiteral(u"Приму 👍");
        QTest::addRow("bold caption") << T::captionBold().font << QStringLiteral(u"💅 Маникюр");
        QTest::addRow("tabular") << T::numeric(T::caption()).font << QStringLiteral(u"12:30 🙂");
    }
    void emojiFallBackToTheColourFamily()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        // scripts/setup installs it (Debian's fonts-noto-color-emoji); without it emoji are boxes.
        const QString emoji = QStringLiteral("Noto Color Emoji");
        QVERIFY2(QFontDatabase::families().contains(emoji), "the colour emoji font is not installed");
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun& run : layout.glyphRuns())
            families << run.rawFont().familyName();
        QVERIFY2(families.contains(emoji), qPrintable(families.join(u", ")));
        QVERIFY2(families.contains(font.families().constFirst()), qPrintable(families.join(u", ")));
        DS::finishFontWork();
    }
};

QTEST_MAIN(TestDsFonts)
#include "test_ds_fonts.moc"
