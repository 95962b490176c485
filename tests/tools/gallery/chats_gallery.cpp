// The screen gallery's sets of the chats feature: the list (work mode with the team choice, and a
// client without conversations), a conversation with a pin, a photo and the booking card, payment
// receipts as staff decide them and as a client sends one, a read-only conversation, the team chat.

#include "tools/gallery/gallery.h"

#include "kit/controls/ds_message_field.h"
#include "kit/pictures/photo_picking.h"
#include "screens/chats/chat_screen.h"
#include "screens/chats/chats_screen.h"
#include "screens/chats/receipt_form.h"
#include "screens/chats/chat_fixture.h"
#include "screens/chats/team_chat.h"
#include "support/fake_platform.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using gallery::prepare;
using gallery::save;

namespace {

// The answer to GET /v2/me for a director. Its organization id, org-1, is the one in the path
// teamSet answers for the team's messages, so the two have to change together.
const char* const teamWorkplace =
    R"({"workplaces":[{"role":"owner","current":true,"name":"Салон Айгуль","organizationId":"org-1","teamChat":true}]})";

// A frame signed in as the place's director (or as the client), serving the fixture's state.
void signedIn(ScreenFrame& s, bool dark, bool russian, const QJsonArray& extra = {}, bool asClient = false)
{
    // The order matters: the state and the answer for /v2/me are in place before signIn, so
    // whatever the sign-in asks for finds them. The extra messages go into the state through
    // placeState.
    s.load();
    prepare(s, dark, russian);
    s.f.state = chatfix::placeState(s.f.clock.now(), extra);
    s.f.server.on("GET", "/v2/me").always(FakeReply::json(testutil::obj(asClient ? "{}" : teamWorkplace)));
    // A client has no workplaces, so both the /v2/me answer and the fixture's own access object
    // are empty before the client signs in.
    if (asClient) {
        s.f.me = testutil::obj("{}");
        s.f.signIn(chatfix::client);
    } else {
        s.f.signIn(chatfix::director);
    }
}

// Gives an empty optional when the store has no such booking. ChatScreen takes the optional as it
// is, so a missing booking reaches the screen as "no booking" instead of stopping the set.
std::optional<Booking> bookingOf(ScreenFrame& s, const QString& id)
{
    return s.f.store->bookingById(id);
}

void chatsSet(bool dark, bool russian, int width)
{
    {
        ScreenFrame s;
        signedIn(s, dark, russian);
        // Marked before the screen is built, so the list is drawn with the conversation of p1
        // already read.
        s.f.store->markRead(u"p1"_s);
        s.show(new ChatsScreen(*s.f.store), QSize(width, 820));
        save(s, u"chats"_s, dark, russian, width);
    }
    {
        // Set up by hand because signedIn has no way to take parts out of the state. The chats key
        // is removed and the bookings become an empty array before the sign-in, which leaves this
        // client nothing to build a conversation from.
        ScreenFrame s;
        s.load();
        prepare(s, dark, russian);
        s.f.state = chatfix::placeState(s.f.clock.now());
        s.f.state.remove(u"chats"_s);
        s.f.state.insert(u"bookings"_s, QJsonArray{});
        s.f.me = testutil::obj("{}");
        s.f.signIn(R"({"phone":"0700999999","name":"Алия"})");
        s.show(new ChatsScreen(*s.f.store), QSize(width, 820));
        save(s, u"chats_empty"_s, dark, russian, width);
    }
}

void chatSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    // The extra messages are timed from this fixed moment, while signedIn builds the rest from the
    // frame's clock. Moving one without the other shifts them against each other. With 10:00 here,
    // m7 falls at 09:40 and m8 at 09:41, so the photo comes just before its caption.
    const QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    const QJsonArray extra{chatfix::message(u"m7"_s, false, QString::fromLatin1(chatfix::clientPhone), u"Нурлан"_s,
                                            QString(), now.addSecs(-20 * 60),
                                            {{u"photo"_s, chatfix::photoText(QColor(0xF3, 0xC6, 0xD4), QColor(0x8C, 0x5A, 0x2B))}}),
                           chatfix::message(u"m8"_s, false, QString::fromLatin1(chatfix::clientPhone), u"Нурлан"_s,
                                            u"Так выглядит покрытие, которое вы выбрали 💅"_s, now.addSecs(-19 * 60))};
    signedIn(s, dark, russian, extra);
    auto* screen = new ChatScreen(*s.f.store, *s.f.store->salonById(u"p1"_s), bookingOf(s, u"b1"_s),
                                  QString::fromLatin1(chatfix::clientPhone), u"Нурлан"_s);
    s.show(screen, QSize(width, 820));
    // The text is only put into the field and not sent, so the picture shows a draft under the
    // conversation.
    screen->composer()->setText(russian ? u"До завтра!"_s : u"See you tomorrow!"_s);
    save(s, u"chat"_s, dark, russian, width);

    // A client with a booking and no messages yet: the booking card over the empty state.
    auto* start = new ChatScreen(*s.f.store, *s.f.store->salonById(u"p1"_s), bookingOf(s, u"b3"_s));
    // The second screen goes into the same frame, so it uses the same sign-in and state. Only its
    // booking differs, and no client phone or name is passed.
    s.show(start, QSize(width, 820));
    save(s, u"chat_start"_s, dark, russian, width);
}

void receiptSet(bool dark, bool russian, int width)
{
    const QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    const QString phone = QString::fromLatin1(chatfix::clientPhone);
    // Both receipts belong to booking b1 and show the two stages: r1, a day old, is accepted for
    // 500, and r2, sent at 09:50, is still pending for 1500. The same messages serve the staff
    // picture and the client ones.
    const QJsonArray extra{
        chatfix::message(u"r1"_s, true, phone, u"Нурлан"_s, u"Чек об оплате"_s, now.addDays(-1),
                         {{u"photo"_s, chatfix::photoText(QColor(0xE9, 0xEC, 0xEF), QColor(0x86, 0x8E, 0x96))},
                          {u"receipt"_s, QJsonObject{{u"bookingId"_s, u"b1"_s}, {u"amount"_s, 500}, {u"status"_s, u"accepted"_s}}}}),
        chatfix::message(u"r2"_s, true, phone, u"Нурлан"_s, u"Чек об оплате"_s, now.addSecs(-600),
                         {{u"photo"_s, chatfix::photoText(QColor(0xD3, 0xF9, 0xD8), QColor(0x2B, 0x7A, 0x6B))},
                          {u"receipt"_s, QJsonObject{{u"bookingId"_s, u"b1"_s}, {u"amount"_s, 1500}, {u"status"_s, u"pending"_s}}}})};
    {
        ScreenFrame s;
        signedIn(s, dark, russian, extra);
        auto* screen = new ChatScreen(*s.f.store, *s.f.store->salonById(u"p1"_s), std::nullopt, phone, u"Нурлан"_s);
        s.show(screen, QSize(width, 820));
        save(s, u"chat_receipt"_s, dark, russian, width);
    }
    {
        // The client sends one: the form over the conversation.
        ScreenFrame s;
        signedIn(s, dark, russian, extra, true);
        // The picker is a local object that photo:: holds by pointer, so it has to live until the
        // form has been pictured. The setPicker(nullptr) at the end of the block drops the pointer
        // before the object goes out of scope.
        FakePhotoPicker picker;
        // The next pick answers with this one generated file, so attaching needs no system dialog.
        picker.next = {PickedFile{u"check.png"_s, chatfix::photoBytes(QColor(0xE9, 0xEC, 0xEF), QColor(0x86, 0x8E, 0x96))}};
        photo::setPicker(&picker);
        auto* screen = new ChatScreen(*s.f.store, *s.f.store->salonById(u"p1"_s));
        s.show(screen, QSize(width, 820));
        save(s, u"chat_receipt_client"_s, dark, russian, width);
        // The form opens some time after the call, so the set waits for it to appear. The search
        // starts at the window because the form lies over the conversation and need not be a child
        // of the screen. The result of the wait is dropped: if it runs out, the picture is taken
        // anyway.
        screen->attachPhoto(true);
        (void)QTest::qWaitFor([screen] { return screen->window()->findChild<ReceiptForm*>() != nullptr; });
        save(s, u"chat_receipt_form"_s, dark, russian, width);
        photo::setPicker(nullptr);
    }
}

void readOnlySet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    signedIn(s, dark, russian);
    // Neither a booking nor a client phone is passed, only a name to show. That is the whole
    // difference from the conversation in receiptSet.
    auto* screen = new ChatScreen(*s.f.store, *s.f.store->salonById(u"p1"_s), std::nullopt, std::nullopt, u"Гость"_s);
    s.show(screen, QSize(width, 820));
    save(s, u"chat_readonly"_s, dark, russian, width);
}

void teamSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    s.load();
    prepare(s, dark, russian);
    // The string holds the HTTP status and then the body. One message is the user's own, two come
    // from named colleagues, and the last has no name, so the picture also covers a message
    // without an author.
    s.f.answer("GET", "/v2/organizations/org-1/team-messages", R"(200 [
        {"mine": false, "name": "Анна Ким", "text": "Кто сегодня закрывает салон?"},
        {"mine": true, "name": "Айгуль", "text": "Я, до 21:00. Завтра в 9 приходит поставка лаков — примите, пожалуйста."},
        {"mine": false, "name": "Бермет", "text": "Приму 👍"},
        {"mine": false, "text": "Напоминание: в пятницу обучение по новой технике окрашивания."}])");
    s.f.state = chatfix::placeState(s.f.clock.now());
    s.f.server.on("GET", "/v2/me").always(FakeReply::json(testutil::obj(teamWorkplace)));
    s.f.signIn(chatfix::director);
    auto* screen = s.show(new ChatsScreen(*s.f.store), QSize(width, 820));
    // The team chat is created and filled after the switch, so the wait first checks that it
    // exists and then that it has messages. Without it the picture could show an empty chat.
    screen->chooseTeam(true);
    (void)QTest::qWaitFor([screen] { return screen->teamChat() && !screen->teamChat()->messages().isEmpty(); });
    save(s, u"team_chat"_s, dark, russian, width);
}

} // namespace

QList<gallery::Set> chatsGallery()
{
    // The set names are not the picture names: "chats" also saves chats_empty, "chat" also saves
    // chat_start, and "chat_receipt" saves three pictures.
    return {
        {"chats", chatsSet},
        {"chat", chatSet},
        {"chat_receipt", receiptSet},
        {"chat_readonly", readOnlySet},
        {"team_chat", teamSet},
    };
}
