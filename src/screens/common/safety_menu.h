#pragma once

// The report-and-block menu: a "more" button whose list offers reporting the content, reporting
// one of a place's services and blocking the other party, as its settings allow (safety.h). The
// two operations behind it also work on their own.
//
//     auto* menu = new SafetyMenu(store, reviewSafety(review), this);

#include "kit/controls/ds_button.h"
#include "kit/latest.h"
#include "kit/overlays/ds_menu.h"
#include "screens/common/safety.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

class AppStore;

class SafetyMenu : public DSIconButton {
    Q_OBJECT
public:
    SafetyMenu(AppStore& store, SafetyMenuSettings settings, QWidget* parent = nullptr);

    void setSettings(SafetyMenuSettings settings);
    const SafetyMenuSettings& settings() const { return m_settings; }
    // Texts and icon colour in the language and theme in force.
    void render();

    // Opens the list; the open one (nullptr when closed).
    void openMenu();
    DSMenu* menu() const { return m_menu; }
    // What choosing an entry does; nothing while an earlier choice is still under way.
    void choose(SafetyEntry entry);
    // Whether a report or block started here is still under way (the button is disabled).
    bool isBusy() const { return m_running.busy(); }

    bool isInteractive() const override;

private:
    QCoro::Task<> run(SafetyEntry entry);
    QCoro::Task<> reportService();

    AppStore& m_store;
    SafetyMenuSettings m_settings;
    QPointer<DSMenu> m_menu;
    ui::Latest m_running;
};

// Asks for a reason ("Что не так?") and reports the target with it; a blank reason sends nothing.
// The outcome is a toast on `context`, shown only while the context is there.
QCoro::Task<> reportContent(QWidget* context, AppStore& store, QString targetType, QString targetId,
                            std::optional<QString> providerId);
// Asks to confirm with `label`, blocks the target and synchronises; toasts as reportContent.
QCoro::Task<> blockContent(QWidget* context, AppStore& store, QString targetType, QString targetId, QString label,
                           std::optional<QString> providerId);
