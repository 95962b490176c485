#include "screens/profile/profile_openers.h"

#include "screens/common/placeholder_opener.h"

using namespace Qt::StringLiterals;

void pushBusinessVerificationScreen(QWidget* context, AppStore& store, QString organizationId)
{
    (void)store;
    (void)organizationId;
    pushPlaceholder(context, u"BusinessVerificationScreen"_s, u"Проверка бизнеса"_s, u"Business verification"_s);
}
