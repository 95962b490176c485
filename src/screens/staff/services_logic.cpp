/*
 * Works out which stepper directions are open and turns raw field text into digits, a number or
 * JSON members.
 */
#include "screens/staff/services_logic.h"

#include <QtCore/QJsonValue>

using namespace Qt::StringLiterals;

namespace services {

Stepper stepper(int value, int largest)
{
    // Both tests are strict: with 300 as the largest, 15 allows only plus and 300 only minus.
    return Stepper{value, value > leastMinutes, value < largest};
}

QString digitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9' && out.size() < maxDigits)
            out.append(c);
    }
    return out;
}

qint64 numberOf(const QString& text)
{
    const QString digits = digitsOnly(text);
    // At most twelve digits arrive here, so the conversion can't overflow a qint64.
    return digits.isEmpty() ? 0 : digits.toLongLong();
}

QJsonObject rentalFields(bool hourly, int minimum, int step, const QString& maximum)
{
    if (!hourly)
        return QJsonObject{{u"hourly"_s, false}};
    const QString digits = digitsOnly(maximum);
    // An empty maximum is null, while "0" stays the number 0.
    return QJsonObject{{u"hourly"_s, true},
                       {u"minMinutes"_s, minimum},
                       {u"stepMinutes"_s, step},
                       {u"maxMinutes"_s, digits.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(digits.toLongLong())}};
}

} // namespace services
