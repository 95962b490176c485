/*
 * Joins the place pages to the shell and to the features that open them. The editor is pushed
 * straight onto the navigator around the caller, while the two tabs are handed over as factories
 * that run when called. On creation a page is tied by ui::refreshOn to the kinds of change it must
 * follow.
 */
#include "screens/place/place_openers.h"

#include "core/app_store.h"
#include "kit/overlays/navigator.h"
#include "screens/client/salon_screen.h"
#include "screens/place/clients_screen.h"
#include "screens/place/reports_screen.h"
#include "screens/place/salon_edit_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

void pushSalonEditScreen(QWidget* context, AppStore& store, QString placeId)
{
    // Looked up before the page is made, so a context outside a navigator does not leave a page
    // without an owner.
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    auto* page = new SalonEditScreen(store, placeId);
    // The form is filled once: only the language and the look follow.
    ui::refreshOn(context, store, page, Change::settings, &SalonEditScreen::refresh);
    nav->push(page);
}

void addPlaceScreens(ShellScreens& screens)
{
    screens.clients = [](UlvoApp& app) -> QWidget* {
        auto* w = new SalonClientsScreen(app.store());
        ui::refreshOn(app, w, Change::bookings | Change::catalogue | Change::staff | Change::rights,
                      &SalonClientsScreen::refresh);
        // A client's next visit passes with the clock.
        ui::refreshOn(app, w, Change::timePassed, &SalonClientsScreen::clockMoved);
        return w;
    };
    screens.reports = [](UlvoApp& app) -> QWidget* {
        auto* w = new ReportsScreen(app.store());
        ui::refreshOn(app, w, Change::bookings | Change::catalogue, &ReportsScreen::refresh);
        // The branch, the own-bookings limit and the periods, which end now.
        ui::refreshOn(app, w, Change::staff | Change::rights | Change::timePassed, &ReportsScreen::render);
        return w;
    };
    // The current set is read, changed in one place and stored back, so openers already set are
    // kept.
    PlaceOpeners openers = placeOpeners();
    openers.editPage = [](QWidget* context, AppStore& store, const Salon& salon) {
        pushSalonEditScreen(context, store, salon.id);
    };
    setPlaceOpeners(openers);
}
