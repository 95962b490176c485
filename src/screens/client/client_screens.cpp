#include "screens/client/client_screens.h"

#include "kit/overlays/navigator.h"
#include "screens/client/booking_screen.h"
#include "screens/client/explore_screen.h"
#include "screens/client/map_screen.h"
#include "screens/client/master_screen.h"
#include "screens/client/review_tile.h"
#include "screens/client/salon_cards.h"
#include "screens/client/salon_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"
#include "ui/travel/travel.h"

namespace {

// The drive from the device to the point, for the wizard's late-arrival check: none without a
// position. Neither step throws.
QCoro::Task<std::optional<booking::DriveEstimate>> driveFromHere(double latitude, double longitude)
{
    const std::optional<GeoPoint> here = co_await currentPosition();
    if (!here)
        co_return std::nullopt;
    const TravelEstimate e = co_await carTravel(here->latitude, here->longitude, latitude, longitude);
    co_return booking::DriveEstimate{e.seconds, e.tooFar};
}

// What the place page opens; the chat and the page editor are not part of the client screens.
PlaceOpeners placeOpenersOfClientScreens()
{
    PlaceOpeners o;
    o.openBooking = [](QWidget* context, AppStore& store, const Salon& salon, std::optional<Service> preselected) {
        BookingArgs args;
        args.preselected = std::move(preselected);
        openBooking(context, store, salon, std::move(args));
    };
    o.openMaster = [](QWidget* context, AppStore& store, const Worker& worker, const Salon& salon, bool canBook) {
        pushMasterScreen(store, context, worker, salon, {}, canBook);
    };
    o.reviewTile = [](AppStore& store, const Review& review) -> QWidget* { return new ReviewTile(store, review); };
    return o;
}

} // namespace

void addClientScreens(ShellScreens& screens)
{
    ExploreScreen::setMapOpener([](QWidget* context, const QList<Salon>& salons) {
        if (UlvoApp* app = UlvoApp::of(context))
            MapScreen::push(app->store(), context, salons);
    });
    setPlaceOpeners(placeOpenersOfClientScreens());
    setBookingTravelSource(&driveFromHere);
    screens.explore = [](UlvoApp& app) -> QWidget* {
        auto* w = new ExploreScreen(app.store());
        // The greeting follows the clock.
        ui::refreshOn(app, w, Change::catalogue | Change::session | Change::timePassed, &ExploreScreen::refresh);
        return w;
    };
    screens.openSalon = [](UlvoApp& app, const Salon& salon) { openSalon(app.store(), app.navigator(), salon); };
}
