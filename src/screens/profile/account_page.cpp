/*
 * Lays out the common frames of the account screens and turns a thrown failure of an action into
 * an ordinary error value.
 */
#include "screens/profile/account_page.h"

#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_page.h"
#include "kit/list/ds_list.h"
#include "ui/launch.h"

#include <QtWidgets/QBoxLayout>

QCoro::Task<std::optional<CallError>> attemptAction(AccountAction action)
{
    try {
        // Awaited inside the try, so an exception thrown after the action has suspended is caught
        // too.
        co_return co_await action();
    } catch (...) {
        ui::reportCaught("attemptAction");
    }
    co_return CallError::noConnection();
}

AccountFrame accountFrame(QWidget* screen, QWidget* skeleton, std::function<void()> load)
{
    const ui::BarPage bp = ui::pageWithBar(screen);
    auto* error = new DSInlineError(QString());
    error->setObjectName(QStringLiteral("error"));
    bp.page->addBlock(error);
    if (skeleton)
        bp.page->addBlock(skeleton);
    // The load waits for the screen to be shown, so the caller has the returned pointers before it
    // runs.
    afterFirstFrame(screen, std::move(load));
    return {bp.bar, bp.page, error};
}

DSList* listWithBar(QWidget* screen, DSAppBar** bar)
{
    QVBoxLayout* col = ui::column(screen);
    *bar = new DSAppBar(screen);
    col->addWidget(*bar);
    auto* backdrop = new DSBackdrop;
    QVBoxLayout* inner = ui::column(backdrop);
    auto* list = new DSList;
    inner->addWidget(list);
    col->addWidget(backdrop, 1);
    return list;
}
