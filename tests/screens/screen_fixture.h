#pragma once

// A screen under test: a store on the fake server, a navigator frame with a toast host, and the
// root frame's fan-out (language and theme flags first, then the screen's refresh) on every store
// change.

#include "core/store_fixture.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_field.h"
#include "kit/ds.h"
#include "kit/ds_pressable.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "ui/map/map_settings.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <memory>

class ScreenFrame {
public:
    StoreFixture f;
    std::unique_ptr<Navigator> nav;
    bool dark = false;

    // Maps draw no tiles and drives are estimated without a router: nothing leaves the machine.
    static void keepMapsLocal()
    {
        MapSettings local = MapSettings::current();
        local.tileTemplate.clear();
        local.routingBase.clear();
        MapSettings::use(local);
    }

    bool load(const StoreFixture::Seed& seed = {})
    {
        if (!f.load(seed))
            return false;
        keepMapsLocal();
        nav = std::make_unique<Navigator>();
        ToastHost::install(nav.get());
        return true;
    }

    // Makes the screen the frame's home and shows it at the given size.
    template <typename Screen>
    Screen* show(Screen* screen, QSize size = QSize(420, 820))
    {
        isRussian = f.store->isRussian();
        DS::applyTheme(dark);
        nav->setHome(screen);
        QObject::connect(f.store.get(), &AppStore::changed, screen, [this, screen] {
            isRussian = f.store->isRussian();
            screen->refresh();
        });
        screen->refresh();
        nav->resize(size);
        nav->show();
        return screen;
    }

    template <typename W = QWidget>
    W* find(const QString& name) const
    {
        return nav->findChild<W*>(name);
    }

    DSField* field(const QString& name) const { return find<DSField>(name); }
    DSButton* button(const QString& name) const { return find<DSButton>(name); }

    // Taps a control by name; false when it is missing or does not react.
    bool tap(const QString& name) const
    {
        auto* p = find<DSPressable>(name);
        if (!p || !p->isInteractive())
            return false;
        p->activate();
        return true;
    }

    // Types into a one-line field as a user does (edit signals fire).
    void type(const QString& name, const QString& text) const
    {
        QLineEdit* edit = field(name)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }
};
