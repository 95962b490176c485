// The chats tab and the conversation on a large place.
//   chats           2,000 clients with 50,000 messages; a conversation of 10,000; best of rounds
//   chats --quick   one round (a smoke run)
//
// What a store change costs the chats tab (the threads built again and the list told), what
// opening a long conversation costs until its first picture, how many widgets that makes, and
// what a new message at its end costs.

#include "goal_line.h"
#include "core/store_fixture.h"
#include "kit/ds.h"
#include "kit/list/ds_list.h"
#include "kit/overlays/navigator.h"
#include "screens/chats/chat_screen.h"
#include "screens/chats/chats_screen.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr double frameMs = 1000.0 / 60.0;
constexpr int clients = 2000;
constexpr int placeMessages = 50000;
constexpr int conversationMessages = 10000;
// Every so many messages carries a photo: those bubbles hold a widget while in view.
constexpr int photoEvery = 10;

const char* const director = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})";

QString phoneOf(int client) { return u"+996 700 %1"_s.arg(client, 6, 10, QChar(u'0')); }

QString textOf(int i)
{
    static const QStringList words{u"Здравствуйте"_s, u"можно"_s,   u"завтра"_s, u"перенести"_s, u"запись"_s,
                                   u"на"_s,           u"час"_s,     u"позже"_s,  u"спасибо"_s,   u"хорошо"_s,
                                   u"ждём"_s,         u"вас"_s,     u"маникюр"_s, u"свободна"_s, u"в"_s};
    QStringList out;
    const int n = 2 + (i * 7) % 30;
    for (int w = 0; w < n; ++w)
        out << words.at((i + w * 3) % words.size());
    return out.join(u' ');
}

QJsonObject message(int i, int client, const QDateTime& time, bool photo)
{
    QJsonObject m{{u"id"_s, u"m%1"_s.arg(i)},
                  {u"senderRole"_s, i % 3 == 0 ? u"provider"_s : u"client"_s},
                  {u"clientPhone"_s, phoneOf(client)},
                  {u"clientName"_s, u"Клиент %1"_s.arg(client)},
                  {u"text"_s, textOf(i)},
                  {u"time"_s, time.toUTC().toString(Qt::ISODateWithMs)}};
    if (photo)
        m.insert(u"photo"_s, u"/uploads/photo-%1.jpg"_s.arg(i));
    return m;
}

QJsonObject state(const QJsonArray& messages, const QJsonArray& bookings)
{
    return QJsonObject{
        {u"services"_s, QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"title"_s, u"Маникюр"_s}, {u"price"_s, 1500}}}},
        {u"providers"_s, QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"name"_s, u"Большой салон"_s},
                                                {u"serviceIds"_s, QJsonArray{u"s1"_s}}}}},
        {u"bookings"_s, bookings},
        {u"chats"_s, QJsonObject{{u"p1"_s, messages}}}};
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The chats tab of a place with many clients: a sync that brings a new message, then the tab's
// render; and a render with the same messages (a read mark, a keystroke of the search).
bool threadsBench(int rounds)
{
    StoreFixture f;
    const QDateTime now = f.clock.now();
    QJsonArray messages;
    for (int i = 0; i < placeMessages; ++i)
        messages.append(message(i, i % clients, now.addSecs(-(placeMessages - i) * 30), false));
    QJsonArray bookings;
    for (int c = 0; c < clients; ++c) {
        bookings.append(QJsonObject{{u"id"_s, u"b%1"_s.arg(c)},   {u"providerId"_s, u"p1"_s},
                                    {u"clientPhone"_s, phoneOf(c)}, {u"clientName"_s, u"Клиент %1"_s.arg(c)},
                                    {u"serviceIds"_s, QJsonArray{u"s1"_s}},
                                    {u"startAt"_s, now.addDays(1 + c % 20).toUTC().toString(Qt::ISODateWithMs)}});
    }
    f.state = state(messages, bookings);
    if (!f.load())
        return false;
    f.signIn(director);
    auto* screen = new ChatsScreen(*f.store);
    screen->resize(1280, 820);
    screen->show();
    QApplication::processEvents();
    if (screen->threadKeys().size() != clients) {
        std::fprintf(stderr, "threads: %lld\n", (long long)screen->threadKeys().size());
        return false;
    }
    double changed = 1e300;
    double same = 1e300;
    double paint = 1e300;
    for (int r = 0; r < rounds; ++r) {
        messages.append(message(placeMessages + r, r % clients, now, false));
        f.state = state(messages, bookings);
        f.sync();
        changed = std::min(changed, timed([&] { screen->refresh(); }));
        paint = std::min(paint, timed([&] { screen->list()->viewport()->repaint(); }));
        same = std::min(same, timed([&] { screen->refresh(); }));
    }
    // Where the time goes: the threads from fresh lists (the first render of the tab) and with
    // the grouping of the messages kept (a read mark, a keystroke of the search).
    const double fresh = timed([&] { (void)chats::buildThreads(chats::threadSourceOf(*f.store), now, QString()); });
    std::printf("place: %d clients, %d messages\n", clients, int(messages.size()));
    std::printf("  the tab's first threads %.2f ms; rendered again on the same messages %.2f ms; the rows in view "
                "painted %.2f ms\n",
                fresh, same, paint);
    goal("chats tab after a new message (threads built again, list told)", changed, "ms", frameMs / 2);
    delete screen;
    return true;
}

// A conversation of many messages: from the screen's making to its first picture, the widgets
// that made, and a new message at its end.
bool conversationBench(int rounds)
{
    StoreFixture f;
    const QDateTime now = f.clock.now();
    QJsonArray messages;
    for (int i = 0; i < conversationMessages; ++i)
        messages.append(message(i, 1, now.addSecs(-(conversationMessages - i) * 300), i % photoEvery == 0));
    f.state = state(messages, {});
    if (!f.load())
        return false;
    f.signIn(director);
    const Salon salon = *f.store->salonById(u"p1"_s);
    double open = 1e300;
    double append = 1e300;
    int widgets = 0;
    int rows = 0;
    for (int r = 0; r < rounds; ++r) {
        Navigator nav;
        nav.setHome(new QWidget);
        nav.resize(420, 820);
        nav.show();
        QApplication::processEvents();
        ChatScreen* screen = nullptr;
        open = std::min(open, timed([&] {
            screen = new ChatScreen(*f.store, salon, std::nullopt, phoneOf(1), std::nullopt);
            nav.push(screen);
            QApplication::processEvents();
            screen->repaint();
        }));
        rows = screen->list()->count();
        widgets = std::max(widgets, screen->list()->pooledWidgetCount());
        messages.append(message(conversationMessages + r, 1, now.addSecs(r), false));
        f.state = state(messages, {});
        f.sync();
        append = std::min(append, timed([&] {
            screen->refresh();
            screen->repaint();
        }));
        if (screen->list()->count() != rows + 1 && screen->list()->count() != rows + 2) {
            std::fprintf(stderr, "rows after the new message: %d (was %d)\n", screen->list()->count(), rows);
            return false;
        }
    }
    std::printf("conversation: %d messages, %d rows, a photo every %d\n", conversationMessages, rows, photoEvery);
    goal("conversation opened, to its first picture", open, "ms", 3 * frameMs);
    goal("conversation widgets made (photos in view and one view ahead)", widgets, "widgets", 40);
    goal("a new message at the end of the conversation", append, "ms", frameMs / 2);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DS::loadFonts();
    DS::setReduceMotion(true);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const int rounds = quick ? 1 : 5;
    if (!threadsBench(rounds) || !conversationBench(rounds)) {
        std::fprintf(stderr, "the bench could not run\n");
        return 1;
    }
    return 0;
}
