#include "screens/schedule/schedule_openers.h"

#include "screens/common/placeholder_opener.h"

using namespace Qt::StringLiterals;

void pushBranchesScreen(QWidget* context, AppStore& store)
{
    (void)store;
    pushPlaceholder(context, u"BranchesScreen"_s, u"Филиалы"_s, u"Branches"_s);
}
