#include "screens/client/client_screens.h"

#include "screens/client/explore_screen.h"
#include "screens/client/map_screen.h"
#include "screens/client/salon_cards.h"
#include "ui/navigator.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

void addClientScreens(ShellScreens& screens)
{
    ExploreScreen::setMapOpener([](QWidget* context, const QList<Salon>& salons) {
        if (UlvoApp* app = UlvoApp::of(context))
            MapScreen::push(app->store(), context, salons);
    });
    screens.explore = [](UlvoApp& app) -> QWidget* {
        auto* w = new ExploreScreen(app.store());
        ui::refreshOn(app, w, Change::catalogue | Change::session, &ExploreScreen::refresh);
        return w;
    };
    screens.openSalon = [](UlvoApp& app, const Salon& salon) { openSalon(app.store(), app.navigator(), salon); };
}
