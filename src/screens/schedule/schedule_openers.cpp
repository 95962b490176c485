/*
 * Shows the branches page through the context's navigator and has it refreshed when the catalogue,
 * staff, rights or session change.
 */
#include "screens/schedule/schedule_openers.h"

#include "core/changes.h"
#include "kit/overlays/navigator.h"
#include "screens/schedule/branches_screen.h"
#include "ui/refresh_on.h"

void pushBranchesScreen(QWidget* context, AppStore& store)
{
    Navigator* nav = Navigator::of(context);
    // Checked before the page is made, so none is left without a navigator.
    if (!nav)
        return;
    auto* page = new BranchesScreen(store);
    ui::refreshOn(context, store, page, Change::catalogue | Change::staff | Change::rights | Change::session,
                  &BranchesScreen::refresh);
    nav->push(page);
}
