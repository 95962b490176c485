#pragma once

// "Master profile": the master's own public profile (name for clients, about, specialities, city),
// saved as a draft or sent for a check, its visibility once approved, and the portfolio of work
// photos (add one with a caption and the client's consent, delete one).

#include "core/call_error.h"
#include "core/platform_records.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppStore;
class DSAppBar;
class DSBadge;
class DSButton;
class DSField;
class DSInlineError;
class DSText;
class DSToggleRow;
class DSWrap;

class ProfessionalProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfessionalProfileScreen(AppStore& store, QWidget* parent = nullptr);
    static void push(QWidget* context, AppStore& store);

    QString status() const { return m_status; }
    bool isBusy() const { return m_running > 0; }
    QString errorText() const { return m_error; }
    bool clientInPhoto() const { return m_clientInPhoto; }
    bool clientAgreed() const { return m_clientAgreed; }
    const QList<PortfolioWork>& portfolio() const { return m_portfolio; }

    QCoro::Task<> load();
    // Saves the profile, or (send) sends it for a check.
    QCoro::Task<> save(bool send);
    QCoro::Task<> addWork();
    QCoro::Task<> deleteWork(QString workId);

public Q_SLOTS:
    // State → widgets; no I/O.
    void refresh();

private:
    using Action = std::function<QCoro::Task<std::optional<CallError>>()>;
    // Runs one change with the busy flag; on success a toast, `done` and a reload.
    QCoro::Task<> run(Action action, QString successText, std::function<void()> done = {});
    QWidget* buildStatus();
    QWidget* buildFields();
    QWidget* buildActions();
    QWidget* buildPortfolio();
    void renderPortfolio();

    AppStore& m_store;
    // Actions under way: the photos' deletions may run beside another one.
    int m_running = 0;
    QString m_status = QStringLiteral("draft");
    std::optional<QString> m_reason;
    bool m_published = false;
    bool m_clientInPhoto = false;
    bool m_clientAgreed = false;
    QList<PortfolioWork> m_portfolio;
    QList<PortfolioWork> m_shownPortfolio;
    bool m_shownRussian = true;
    QString m_error;

    DSAppBar* m_bar;
    DSBadge* m_badge = nullptr;
    DSText* m_note = nullptr;
    DSText* m_reasonLine = nullptr;
    DSText* m_ownership = nullptr;
    DSField* m_name = nullptr;
    DSField* m_about = nullptr;
    DSField* m_speciality = nullptr;
    DSField* m_city = nullptr;
    DSToggleRow* m_publish = nullptr;
    DSButton* m_send = nullptr;
    DSButton* m_save = nullptr;
    DSInlineError* m_errorLine = nullptr;
    DSText* m_portfolioHeader = nullptr;
    DSWrap* m_photos = nullptr;
    DSField* m_caption = nullptr;
    DSToggleRow* m_showsClient = nullptr;
    DSToggleRow* m_consent = nullptr;
    DSButton* m_add = nullptr;
};
