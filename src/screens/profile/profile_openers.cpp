/*
 * Opens the business verification page on the navigator found from the context widget, tying the
 * page's refresh to the store before pushing it; without a navigator nothing is created.
 */
#include "screens/profile/profile_openers.h"

#include "kit/overlays/navigator.h"
#include "screens/profile/business_verification_screen.h"
#include "ui/refresh_on.h"

void pushBusinessVerificationScreen(QWidget* context, AppStore& store, QString organizationId)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    auto* page = new BusinessVerificationScreen(store, std::move(organizationId));
    ui::refreshOn(context, store, page, {}, &BusinessVerificationScreen::refresh);
    nav->push(page);
}
