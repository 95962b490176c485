/*
 * Supplies the JSON state of one salon and the lookups that chat screen tests use on an open
 * frame. placeState() puts the whole state together from booking() and message(), with times
 * counted from the clock value passed in. The sheet helpers start from openSheet(), which searches
 * the frame's navigation for a sheet that has not finished, and they give null or an empty list
 * when there is none. Nothing is kept between calls: the builders return new values, and the
 * lookups read the widgets that exist at that moment.
 */
#pragma once

// A place with conversations for the chat screens' tests and pictures: "Салон Айгуль" (p1) with
// services, its clients' bookings and messages, and the accounts that see them.

#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/overlays/action_sheet.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "kit/pictures/photo_picking.h"
#include "screens/screen_fixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace chatfix {

using namespace Qt::StringLiterals;

// The place's director (work mode) and a client with a booking (client mode).
inline constexpr const char* director = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})";
inline constexpr const char* client = R"({"phone":"0700000001","name":"Нурлан"})";
// The same number as in the client's account above, 0700000001, but in the spaced international
// form. Code that compares the two has to reduce them to one form first.
inline constexpr const char* clientPhone = "+996 700 000 001";

// An empty phone or name is written as JSON null, not as an empty text, which is how a guest's
// message is made. The role comes from fromClient; the phone names the client of the conversation
// even when the place is the sender.
inline QJsonObject message(const QString& id, bool fromClient, const QString& phone, const QString& name,
                           const QString& text, const QDateTime& time, const QJsonObject& extra = {})
{
    QJsonObject m{{u"id"_s, id},
                  {u"senderRole"_s, fromClient ? u"client"_s : u"provider"_s},
                  {u"clientPhone"_s, phone.isEmpty() ? QJsonValue() : QJsonValue(phone)},
                  {u"clientName"_s, name.isEmpty() ? QJsonValue() : QJsonValue(name)},
                  {u"text"_s, text},
                  {u"time"_s, toUtcIso(time)}};
    // The extra keys are laid over the finished object, so they can add a field such as "pinnedAt"
    // or replace one set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// The phone is stored exactly as given, without being brought to one form. The service s1 and the
// worker are fixed; the status and the place can be changed by the caller.
inline QJsonObject booking(const QString& id, const QString& phone, const QString& name, const QDateTime& start,
                           const QString& status = u"booked"_s, const QString& place = u"p1"_s)
{
    return QJsonObject{{u"id"_s, id},         {u"providerId"_s, place},          {u"clientPhone"_s, phone},
                       {u"clientName"_s, name}, {u"serviceIds"_s, QJsonArray{u"s1"_s}}, {u"startAt"_s, toUtcIso(start)},
                       {u"status"_s, status},  {u"worker"_s, u"Анна Ким"_s}};
}

// A picture file's bytes: a gradient as PNG.
inline QByteArray photoBytes(QColor from, QColor to)
{
    // A new QImage has undefined pixels, so the gradient is filled over its whole rectangle.
    QImage image(480, 560, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 480, 560);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(image.rect(), g);
    // Painting is ended before the image is encoded.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The same as the picker's picture text.
inline QString photoText(QColor from, QColor to)
{
    // A picture that cannot be converted gives an empty text here, so a test sees an empty value
    // instead of a failed access.
    return photo::jpegDataText(photoBytes(from, to), 1280).value_or(QString());
}

// The place, its services and bookings, and the chats of three clients and one message without a
// phone; `now` is the fixture clock's.
inline QJsonObject placeState(const QDateTime& now, const QJsonArray& extraMessages = {})
{
    const QJsonArray services{
        QJsonObject{{u"id"_s, u"s1"_s}, {u"title"_s, u"Маникюр с покрытием"_s}, {u"duration"_s, 60}, {u"price"_s, 1500}},
        QJsonObject{{u"id"_s, u"s2"_s}, {u"title"_s, u"Стрижка"_s}, {u"duration"_s, 45}, {u"price"_s, 900}}};
    const QJsonArray providers{QJsonObject{{u"id"_s, u"p1"_s},
                                           {u"name"_s, u"Салон Айгуль"_s},
                                           {u"phone"_s, u"+996 555 000 100"_s},
                                           {u"city"_s, u"Бишкек"_s},
                                           {u"serviceIds"_s, QJsonArray{u"s1"_s, u"s2"_s}}}};
    // b1 and b2 belong to clients who also have messages below. b3's client has none, so that
    // conversation rests on the booking alone.
    const QJsonArray bookings{booking(u"b1"_s, QString::fromLatin1(clientPhone), u"Нурлан"_s, now.addDays(1)),
                              booking(u"b2"_s, u"+996 700 222 333"_s, u"Жылдыз Абдыкадырова"_s, now.addDays(3)),
                              booking(u"b3"_s, u"+996 555 777 888"_s, u"Айпери"_s, now.addDays(5))};
    // The messages are not in time order as a whole: m6 is four days old and stands last. The
    // newest is m5, 40 minutes before `now`; m4 was sent five minutes after m3 and edited 100
    // seconds later.
    QJsonArray messages{
        message(u"m1"_s, true, QString::fromLatin1(clientPhone), u"Нурлан"_s,
                u"Здравствуйте! Можно завтра перенести маникюр на час позже?"_s, now.addDays(-1).addSecs(-3600)),
        message(u"m2"_s, false, QString::fromLatin1(clientPhone), u"Нурлан"_s,
                u"Здравствуйте, Нурлан! В 12:00 Анна занята, но свободна в 15:00. Подойдёт?"_s,
                now.addDays(-1).addSecs(-3000)),
        message(u"m3"_s, true, QString::fromLatin1(clientPhone), u"Нурлан"_s, u"Тогда оставим как есть, спасибо!"_s,
                now.addSecs(-2 * 3600), {{u"pinnedAt"_s, toUtcIso(now.addSecs(-3600))}}),
        message(u"m4"_s, false, QString::fromLatin1(clientPhone), u"Нурлан"_s, u"Хорошо, ждём вас завтра."_s,
                now.addSecs(-2 * 3600 + 300), {{u"editedAt"_s, toUtcIso(now.addSecs(-2 * 3600 + 400))}}),
        message(u"m5"_s, true, u"+996 700 222 333"_s, u"Жылдыз Абдыкадырова"_s,
                u"Спасибо за стрижку, очень понравилось!"_s, now.addSecs(-40 * 60)),
        message(u"m6"_s, true, QString(), u"Гость"_s, u"Вы работаете в воскресенье?"_s, now.addDays(-4)),
    };
    // Extra messages go after m6 whatever their time, and they join the same place's list.
    for (const QJsonValue& m : extraMessages)
        messages.append(m);
    return QJsonObject{{u"services"_s, services},
                       {u"providers"_s, providers},
                       {u"bookings"_s, bookings},
                       {u"chats"_s, QJsonObject{{u"p1"_s, messages}}}};
}

// The sheet open over the frame (none when all are closed or closing).
inline BottomSheet* openSheet(const ScreenFrame& s)
{
    // A dismissed sheet can still be a child of the navigation while it closes, so finished ones
    // are passed over.
    for (auto* sheet : s.nav->findChildren<BottomSheet*>())
        if (!sheet->isFinished())
            return sheet;
    return nullptr;
}

// A button of the open sheet by its label.
inline DSButton* sheetButton(const ScreenFrame& s, const QString& label)
{
    BottomSheet* sheet = openSheet(s);
    if (!sheet)
        return nullptr;
    // The label must match exactly, and a hidden button with the same label is skipped.
    for (auto* b : sheet->findChildren<DSButton*>())
        if (b->label() == label && b->isVisible())
            return b;
    return nullptr;
}

// The labels of the open sheet's buttons, or of its action rows, in order.
inline QStringList sheetChoices(const ScreenFrame& s)
{
    QStringList out;
    BottomSheet* sheet = openSheet(s);
    if (!sheet)
        return out;
    // Unlike sheetButton(), this does not leave out hidden buttons. Buttons come first, then
    // action rows, and a row is given by its object name.
    for (auto* b : sheet->findChildren<DSButton*>())
        out << b->label();
    for (auto* row : sheet->findChildren<ActionSheetRow*>())
        out << row->objectName();
    return out;
}

// The messages of the toast bars that still exist under the navigation, in the order findChildren
// gives them; empty when there are none.
inline QStringList toasts(const ScreenFrame& s)
{
    QStringList out;
    for (auto* t : s.nav->findChildren<ToastBar*>())
        out << t->message();
    return out;
}

} // namespace chatfix
