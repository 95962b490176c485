#pragma once

// "Notifications": the server's notices to the user about their visits, as the store holds them,
// reloaded after the first frame and on a pull-down.

#include "core/client_notice.h"

#include <QtWidgets/QWidget>

class AppStore;
class DSAppBar;
class DSPage;
class EmptyState;
class QVBoxLayout;

class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(AppStore& store, QWidget* parent = nullptr);
    static void push(QWidget* context, AppStore& store);

    DSPage* page() const { return m_page; }
    // The icon and colour of a notice's kind.
    static QString iconOf(const QString& kind);
    static QColor colorOf(const QString& kind);

public Q_SLOTS:
    // Store → widgets; no I/O.
    void refresh();

private:
    QWidget* buildCard(const ClientNotice& notice) const;

    AppStore& m_store;
    DSAppBar* m_bar;
    DSPage* m_page;
    EmptyState* m_empty;
    QVBoxLayout* m_cards;
    QList<ClientNotice> m_shown;
    bool m_shownRussian = true;
};
