#pragma once

// The sign-out the user asks for. Work waiting in the offline queues goes with the account, so
// the question says first what will not be sent.

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class AppStore;
class QWidget;

// "Ещё не отправлено: 1 запись, 2 сообщения. После выхода это не отправится."; empty when
// nothing waits.
QString signOutWarning(const AppStore& store);

// Asks "Выйти из аккаунта?" (always, or only when work waits) and signs out when the user
// confirms. Never throws.
QCoro::Task<> askToSignOut(QWidget* context, AppStore& store, bool alwaysAsk);
