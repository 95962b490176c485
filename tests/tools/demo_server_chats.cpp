// The demo server's calls for chats and the team chat, and the conversations it starts with: the
// seeded client's, two more clients', one with a payment receipt waiting for the place, and the
// team's own chat.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace demo;

namespace {

// Counted per organisation: postTeamMessage drops the oldest posts beyond it.
constexpr qsizetype maxTeamPosts = 500;
// In UTF-16 units, as QString counts them, after trimming; an emoji such as 👍 takes two.
constexpr qsizetype maxTeamText = 2000;

// A photo of a payment receipt, as the app sends one: a JPEG data text.
QString receiptPhoto()
{
    // Only shapes are drawn. Text would need a QGuiApplication for its fonts, and the demo
    // server's main creates just a QCoreApplication.
    QImage image(360, 520, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 360, 70), QColor(0x2B, 0x7A, 0x6B));
    p.setPen(Qt::NoPen);
    // Nine bars stand in for lines of print, 38 pixels apart: the first at y = 110, the last at
    // 110 + 8 * 38 = 414, clear of the box at 460. Every third bar (i = 2, 5, 8) is short, 180
    // wide instead of 296.
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(0xC9, 0xC4, 0xB8));
        p.drawRoundedRect(QRect(32, 110 + i * 38, i % 3 == 2 ? 180 : 296, 14), 6, 6);
    }
    p.setBrush(QColor(0x2B, 0x7A, 0x6B));
    p.drawRoundedRect(QRect(32, 460, 140, 24), 8, 8);
    // Painting has to finish before the image is read for encoding.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 80);
    return u"data:image/jpeg;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Without a signed-in account this gives no reply at all, so, unlike bookingsRoute, it leaves the
// answer to an anonymous call to its caller. Past this check both handlers can rely on an account.
std::optional<FakeReply> DemoServer::chatsRoute(const Call& call)
{
    if (!call.v2 || !call.me)
        return std::nullopt;
    if (call.is("GET", {"organizations", "*", "team-messages"}))
        return teamMessages(*call.me, call.path.at(1));
    if (call.is("POST", {"organizations", "*", "team-messages"}))
        return postTeamMessage(*call.me, call.path.at(1), call.body);
    return std::nullopt;
}

FakeReply DemoServer::teamMessages(const Account& me, const QString& organizationId) const
{
    // Being signed in is not enough: the id in the path must be the organisation of the caller's
    // own workplace. An account with none is refused whatever id it sends.
    if (organizationOf(me).isEmpty() || organizationOf(me) != organizationId)
        return fail(403, "forbidden");
    QJsonArray out;
    // value() gives an empty list for an organisation without posts and adds no entry, so the
    // reply is then an empty array.
    for (const TeamPost& post : m_teamPosts.value(organizationId)) {
        // Authorship is decided by phone digits, so two colleagues with the same name don't see
        // each other's posts as their own.
        out.append(QJsonObject{{u"mine"_s, post.digits == me.digits},
                               {u"name"_s, textOrNull(post.name)},
                               {u"text"_s, post.text}});
    }
    return ok(out);
}

FakeReply DemoServer::postTeamMessage(const Account& me, const QString& organizationId, const QJsonObject& body)
{
    if (organizationOf(me).isEmpty() || organizationOf(me) != organizationId)
        return fail(403, "forbidden");
    // Trimmed before both checks, so a text of spaces counts as empty and surrounding blanks don't
    // count towards the limit. A missing text also ends as empty_message, while a number or a list
    // throws invalid_text.
    const QString text = textOf(body, "text"_L1, "invalid_text").trimmed();
    if (text.isEmpty())
        return fail(400, "empty_message");
    if (text.size() > maxTeamText)
        return fail(400, "message_too_long");
    // Creates the organisation's list on its first post.
    QList<TeamPost>& posts = m_teamPosts[organizationId];
    posts.append({me.digits, me.name, text});
    // The new post is already in, so a full list goes from 501 back to 500 by losing its oldest.
    while (posts.size() > maxTeamPosts)
        posts.removeFirst();
    return FakeReply::json(201, QJsonObject{{u"ok"_s, true}});
}

// Needs m_organizationId set beforehand: the team's posts are stored under it, and teamMessages
// looks them up by the same id. Message times count back from m_now, so the conversations look
// recent at each start.
void DemoServer::seedChats()
{
    const QDateTime now = m_now();
    const QString place = QString::fromLatin1(salonId);
    const QString client = QString::fromLatin1(clientPhone);
    auto message = [&](const QString& id, bool fromClient, const QString& phone, const QString& name, const QString& text,
                       const QDateTime& time, const QJsonObject& extra = {}) {
        // The phone and name are the client's even when the place writes, as in m-9; senderRole
        // alone tells the direction.
        QJsonObject m{{u"id"_s, id},
                      {u"senderRole"_s, fromClient ? u"client"_s : u"provider"_s},
                      {u"clientPhone"_s, phone},
                      {u"clientName"_s, name},
                      {u"text"_s, text},
                      {u"time"_s, iso(time)}};
        // Added last, so a key in extra would replace a basic field of the same name.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.insert(it.key(), it.value());
        m_chats[place].append(m);
    };
    // The seeded client pays tomorrow's pedicure in advance; the place has not looked yet.
    message(u"m-6"_s, true, client, u"Айпери Садыкова"_s, u"Отправила предоплату за завтра"_s, now.addSecs(-50 * 60));
    message(u"m-7"_s, true, client, u"Айпери Садыкова"_s, u"Чек об оплате"_s, now.addSecs(-49 * 60),
            {{u"photo"_s, receiptPhoto()},
             {u"receipt"_s, QJsonObject{{u"bookingId"_s, u"b-tomorrow-1"_s}, {u"amount"_s, 500}, {u"status"_s, u"pending"_s}}}});
    // Two more clients: one asks, the place answers; one message waits for an answer.
    message(u"m-8"_s, true, u"+996 700 333 444"_s, u"Мээрим Турсунова"_s,
            u"Добрый день! Сколько по времени занимает коррекция бровей?"_s, now.addSecs(-26 * 3600));
    message(u"m-9"_s, false, u"+996 700 333 444"_s, u"Мээрим Турсунова"_s,
            u"Здравствуйте! Около 40 минут, с окрашиванием — час."_s, now.addSecs(-25 * 3600),
            {{u"pinnedAt"_s, iso(now.addSecs(-25 * 3600))}});
    message(u"m-10"_s, true, u"+996 702 555 666"_s, u"Тимур Бекмуратов"_s,
            u"Можно прийти на 15 минут раньше?"_s, now.addSecs(-15 * 60));

    // The team's own chat.
    m_teamPosts[m_organizationId] = {
        {digitsOf(u"+996 555 000 011"_s), u"Айгерим Токтогулова"_s, u"Доброе утро! Кто сегодня открывает?"_s},
        {digitsOf(QString::fromLatin1(ownerPhone)), u"Алия Касымова"_s, u"Я открою в 9. В 12 привезут лаки — примите, пожалуйста."_s},
        {digitsOf(u"+996 555 000 012"_s), u"Бермет Асанова"_s, u"Приму 👍"_s},
    };
}
