#include "screens/profile/account_page.h"

#include "kit/layout/ds_compose.h"
#include "kit/list/ds_list.h"

#include <QtWidgets/QBoxLayout>

QCoro::Task<std::optional<CallError>> attemptAction(AccountAction action)
{
    try {
        co_return co_await action();
    } catch (...) {
    }
    co_return CallError::noConnection();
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
