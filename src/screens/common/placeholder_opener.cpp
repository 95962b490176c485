/*
 * Pushes a placeholder page, named after the screen, onto the navigator found from the given
 * widget; without a navigator it does nothing.
 */
#include "screens/common/placeholder_opener.h"

#include "kit/ds.h"
#include "kit/overlays/navigator.h"
#include "ui/shell/ulvo_app.h"

void pushPlaceholder(QWidget* context, const QString& screenName, QString titleRu, QString titleEn)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    PlaceholderPage* page = PlaceholderPage::page([ru = std::move(titleRu), en = std::move(titleEn)] { return tr2(ru, en); });
    page->setObjectName(screenName);
    nav->push(page);
}
