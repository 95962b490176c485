/*
 * Turns the store's count of unsent work into a warning and runs the sign-out as a coroutine
 * around a confirmation sheet. An empty warning doubles as the sign that nothing waits, which lets
 * askToSignOut skip the question.
 */
#include "ui/shell/sign_out.h"

#include "core/app_store.h"
#include "kit/ds.h"
#include "kit/overlays/confirm_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

QString signOutWarning(const AppStore& store)
{
    const AppStore::UnsentWork work = store.unsentWork();
    if (work.total() == 0)
        return {};
    return tr2(u"Ещё не отправлено: "_s, u"Not sent yet: "_s) + AppStore::unsentWorkText(work, isRussian) +
           tr2(u". После выхода это не отправится."_s, u". Once you sign out, it will not be sent."_s);
}

QCoro::Task<> askToSignOut(QWidget* context, AppStore& store, bool alwaysAsk)
{
    const QPointer<QWidget> self(context);
    try {
        const QString warning = signOutWarning(store);
        if (alwaysAsk || !warning.isEmpty()) {
            QCoro::Task<bool> asking = confirmAction(context, tr2(u"Выйти"_s, u"Sign out"_s),
                                                     tr2(u"Выйти из аккаунта?"_s, u"Sign out?"_s), warning);
            const bool sure = co_await std::move(asking);
            // The context may be destroyed while the sheet is open; that counts as a refusal, and
            // the store is left alone.
            if (!self || !sure)
                co_return;
        }
        store.signOut();
    } catch (...) {
    }
}
