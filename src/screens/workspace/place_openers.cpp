/*
 * The opener pushes a placeholder page with a Russian and an English title; addPlaceScreens()
 * leaves the shell's screens unchanged.
 */
#include "screens/workspace/place_openers.h"

#include "screens/common/placeholder_opener.h"

using namespace Qt::StringLiterals;

void pushSalonEditScreen(QWidget* context, AppStore& store, QString placeId)
{
    (void)store;
    (void)placeId;
    pushPlaceholder(context, u"SalonEditScreen"_s, u"Страница салона"_s, u"Salon page"_s);
}

void addPlaceScreens(ShellScreens& screens)
{
    (void)screens;
}
