#pragma once

// Completes the profile of an account the server asks more of: the user's full name. It never
// navigates: once the server no longer asks for a profile, the root switch moves on.

#include "kit/latest.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

class AppStore;

class DSAppBar;
class DSButton;
class DSField;
class DSText;

class SignUpScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignUpScreen(AppStore& store, QWidget* parent = nullptr);

    bool busy() const { return m_saving.busy(); }
    // Texts, the error and the busy state as they stand; no requests.
    void render();

public Q_SLOTS:
    // The store has changed: an empty name field takes the account's name again.
    void refresh();

private:
    DSField* buildName();
    void save();
    QCoro::Task<> runSave(QString name);

    AppStore& m_store;
    ui::Latest m_saving;
    QString m_error;

    DSAppBar* m_bar;
    DSText* m_line;
    DSField* m_name;
    DSButton* m_done;
};
