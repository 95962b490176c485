#pragma once

// A store wired to a fake server, a manual clock, in-memory preferences and a fake key store.

#include "core/app_store.h"
#include "core/store_keys.h"
#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "support/manual_clock.h"
#include "support/test_util.h"

#include <QtTest/QTest>

#include <functional>

// The titles of the notices posted so far, oldest first.
inline QStringList noticeTitles(const AppStore& store)
{
    QStringList out;
    for (const AppNotice& n : store.notices())
        out << n.title();
    return out;
}

class StoreFixture {
public:
    FakeServer server;
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    MemoryPrefs* prefs = nullptr;
    FakeSecureStore* secure = nullptr;
    std::unique_ptr<AppStore> store;
    // Served on GET /state; tests change it between passes.
    QJsonObject state;
    // Served on GET /me: the access of the signed-in account.
    QJsonObject me = testutil::obj(R"({"salonRole":"director","providerId":"p1"})");
    int changes = 0;
    // When set before load(), the store keeps its preferences here (`prefs` stays null and no
    // seed runs); otherwise in memory.
    std::unique_ptr<Prefs> ownPrefs;

    using Seed = std::function<void(MemoryPrefs&, FakeSecureStore&)>;

    // Work in flight would never resume once the store is gone: let it end first.
    ~StoreFixture()
    {
        if (store)
            (void)QTest::qWaitFor([this] { return store->isIdle(); }, 3000);
    }

    // Starts the server with the routes of a healthy signed-in pass and loads the store.
    bool load(const Seed& seed = {})
    {
        if (!server.start())
            return false;
        server.on("GET", "/state").handle([this](const RecordedRequest&) { return FakeReply::json(state); });
        server.on("GET", "/me").handle([this](const RecordedRequest&) { return FakeReply::json(me); });
        server.on("GET", "/v2/me").always(FakeReply::json(testutil::obj(R"({"workplaces":[]})")));
        server.on("GET", "/v2/me/notices").always(FakeReply::json(testutil::json("[]")));
        server.on("GET", "/v2/me/hidden-chats").always(FakeReply::json(testutil::json("[]")));

        auto s = std::make_unique<FakeSecureStore>();
        secure = s.get();
        AppStoreDeps deps;
        if (ownPrefs) {
            deps.prefs = std::move(ownPrefs);
        } else {
            auto p = std::make_unique<MemoryPrefs>();
            prefs = p.get();
            if (seed)
                seed(*p, *s);
            deps.prefs = std::move(p);
        }
        deps.secure = std::move(s);
        deps.clock = &clock;
        deps.apiBase = server.baseUrl();
        store = testutil::await(AppStore::load(std::move(deps)));
        QObject::connect(store.get(), &AppStore::changed, [this] { ++changes; });
        return store != nullptr;
    }

    void sync() { testutil::await(store->sync()); }

    // Signs in as a director of place p1 (phone 0555 123 456) and lets the first pass finish.
    void signIn(const char* user = R"({"phone":"0555123456","name":"Айгуль","salonRole":"director","providerId":"p1"})",
                const QString& token = QStringLiteral("tok"))
    {
        QJsonObject reply{{QStringLiteral("token"), token}, {QStringLiteral("user"), testutil::obj(user)}};
        store->applySession(reply, QString());
        sync();
    }

    // Waits until the key store has nothing left to do.
    void settle() { QTRY_VERIFY(secure->running() == 0); }

    QList<RecordedRequest> sent(const QByteArray& method, const QByteArray& path) const
    {
        return server.requestsTo(method, path);
    }

    // A reply written as a table cell: "drop" (no connection), "html <status>" (a non-JSON error
    // page), "<status>" (an empty body) or "<status> <json>".
    static FakeReply scripted(const QByteArray& script)
    {
        if (script == "drop")
            return FakeReply::dropConnection();
        if (script.startsWith("html "))
            return FakeReply::raw(script.mid(5).toInt(), "<html>busy</html>");
        const qsizetype space = script.indexOf(' ');
        if (space < 0)
            return FakeReply::empty(script.toInt());
        return FakeReply::json(script.left(space).toInt(), testutil::json(script.mid(space + 1)));
    }

    // Every request to the route gets the scripted reply.
    void answer(const QByteArray& method, const QByteArray& path, const QByteArray& script)
    {
        server.on(method, path).always(scripted(script));
    }

    // The state served from now on, and a pass to apply it.
    void serve(const char* stateJson)
    {
        state = testutil::obj(stateJson);
        sync();
    }
};
