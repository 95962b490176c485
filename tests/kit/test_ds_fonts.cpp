// The bundled fonts registered on another thread while this one goes on, as the app starts.

#include "kit/ds.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

class TestDsFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
};

QTEST_MAIN(TestDsFonts)
#include "test_ds_fonts.moc"
