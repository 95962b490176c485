#pragma once

// A director's work area for the benches that drive the shell: a local server with a state, a
// store signed in as the director of the state's first place and synchronised, and the shell shown
// in a wide window. The maps draw no tiles: nothing leaves the machine.

#include "support/fake_secure_store.h"
#include "support/fake_server.h"
#include "support/test_util.h"

#include "core/app_store.h"
#include "core/prefs.h"
#include "screens/feature_screens.h"
#include "ui/map/map_settings.h"
#include "ui/shell/root_tabs.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonObject>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

struct DirectorShell {
    FakeServer server;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<UlvoApp> frame;
    RootTabs* tabs = nullptr;

    // Serves `state`, signs in and shows the shell; false (with a message on the error stream)
    // when any step fails. `prepare` sees the store's prefs before it opens.
    bool open(const QByteArray& state, const std::function<void(Prefs&)>& prepare = {})
    {
        MapSettings local = MapSettings::current();
        local.tileTemplate.clear();
        local.routingBase.clear();
        MapSettings::use(local);
        if (!server.start())
            return failed("the server did not start");
        server.on("GET", "/state").always(FakeReply::raw(200, state, "application/json"));
        server.on("GET", "/v2/me/notices").always(FakeReply::json(testutil::json("[]")));
        server.on("GET", "/v2/me/hidden-chats").always(FakeReply::json(testutil::json("[]")));
        server.setFallback(FakeReply::json(QJsonObject()));
        auto me = std::make_shared<QJsonObject>();
        server.on("GET", "/me").handle([me](const RecordedRequest&) { return FakeReply::json(*me); });
        AppStoreDeps deps;
        deps.secure = std::make_unique<FakeSecureStore>();
        deps.apiBase = server.baseUrl();
        deps.prefs = std::make_unique<MemoryPrefs>();
        if (prepare)
            prepare(*deps.prefs);
        store = testutil::await(AppStore::load(std::move(deps)));
        store->applySession(QJsonObject{{u"token"_s, u"tok"_s},
                                        {u"user"_s, QJsonObject{{u"phone"_s, u"0700000001"_s}, {u"name"_s, u"Director"_s}}}},
                            QString());
        testutil::await(store->sync());
        if (store->salons().isEmpty())
            return failed("the state holds no place");
        *me = QJsonObject{{u"salonRole"_s, u"director"_s}, {u"providerId"_s, store->salons().first().id},
                          {u"name"_s, u"Director"_s}};
        testutil::await(store->sync());

        ShellScreens screens;
        addFeatureScreens(screens);
        frame = std::make_unique<UlvoApp>(*store, screens);
        frame->resize(1280, 820);
        frame->show();
        QCoreApplication::processEvents();
        frame->finishAnimations();
        QCoreApplication::processEvents();
        tabs = qobject_cast<RootTabs*>(frame->root());
        if (!tabs)
            return failed(qPrintable(u"the shell is not shown: "_s + frame->rootKey()));
        return true;
    }

    // The frame goes, then whatever the store still has under way ends.
    void close()
    {
        tabs = nullptr;
        frame.reset();
        while (store && !store->isIdle())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    static bool failed(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        return false;
    }
};
