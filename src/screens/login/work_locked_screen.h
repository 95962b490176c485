#pragma once

// The workspace while its access is not open: the moderation state, the set-up rows the user's
// rights allow while the application is under review, and a synchronisation every 30 seconds, so
// that the root switch replaces the screen as soon as the server opens the access.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class AppStore;
class Clock;
class ClockTimer;
class DSButton;
class DSGroup;
class DSIconTile;
class DSPage;
class DSText;
class QVBoxLayout;
class TextAction;

class WorkLockedScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshMs = 30000;

    // workAccess: the moderation state as the server names it ("pending_review", "needs_correction",
    // "rejected", "suspended"; anything else shows the least access).
    WorkLockedScreen(AppStore& store, Clock& clock, const QString& workAccess, QWidget* parent = nullptr);
    ~WorkLockedScreen() override;

    QString workAccess() const { return m_workAccess; }
    void setWorkAccess(const QString& workAccess);

    // The keys of the set-up rows shown, in order: "services", "page", "hours", "team", "branches",
    // "verification".
    QStringList setupRows() const { return m_rowKeys; }
    bool refreshTimerRunning() const;

    // The heading and rows for the access, the rights and the role as the store holds them; no
    // requests.
    void render();

public Q_SLOTS:
    // The store has changed: rows follow the rights, the role, the organisation and the own place,
    // and the state follows the store's access when it holds a locked one.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool showsSetup() const;
    void buildHeading(QVBoxLayout* col);
    QWidget* buildSetup();
    void rebuildRows(const QStringList& keys);
    void openSection(const QString& key);

    AppStore& m_store;
    Clock& m_clock;
    QString m_workAccess;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    QStringList m_rowKeys;
    bool m_rowsBuilt = false;

    DSPage* m_page;
    QWidget* m_topSpace;
    DSIconTile* m_tile;
    DSText* m_title;
    DSText* m_text;
    QWidget* m_setup;
    QVBoxLayout* m_setupColumn;
    DSGroup* m_group = nullptr;
    DSText* m_setupCaption;
    DSButton* m_verification;
    TextAction* m_clientMode;
};
