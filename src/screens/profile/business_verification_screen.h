#pragma once

// "Verification" of one organisation: its state and the reviewer's note, and, until it is
// approved, the application (the kind of business, the legal name, the tax id), a card per
// document the service asks for with the photos uploaded, saving the form and sending it for
// review. Uploading the last missing document sends it by itself.

#include "core/call_error.h"
#include "core/ops_verification.h"
#include "kit/latest.h"
#include "kit/memo.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class AppStore;
class DSAppBar;
class DSBadge;
class DSButton;
class DSField;
class DSInlineError;
class DSText;
class QVBoxLayout;
template <typename V>
class DSPickerField;

class BusinessVerificationScreen : public QWidget {
    Q_OBJECT
public:
    BusinessVerificationScreen(AppStore& store, QString organizationId, QWidget* parent = nullptr);

    QString organizationId() const { return m_organizationId; }
    const std::optional<OrganizationVerification>& organization() const { return m_org; }
    QString profileType() const { return m_profileType; }
    bool isBusy() const { return m_running.busy(); }
    bool isEditable() const;
    QString errorText() const { return m_error; }
    QString doneText() const { return m_done; }

    QCoro::Task<> load();
    QCoro::Task<> saveDraft();
    QCoro::Task<> submit();
    // Picks a photo of the document and uploads it (then tries to send the application).
    QCoro::Task<> upload(QString requirementId);
    QCoro::Task<> deleteDocument(QString documentId);

public Q_SLOTS:
    // State → widgets; no I/O.
    void refresh();

private:
    using Action = std::function<QCoro::Task<std::optional<CallError>>()>;
    // Runs one change with the busy flag, then reloads; true when the change was accepted.
    QCoro::Task<bool> run(Action action);
    VerificationForm form() const;
    QWidget* buildHeader();
    QWidget* buildApplication();
    void renderRequirements();
    void chooseType(const QString& type);

    AppStore& m_store;
    QString m_organizationId;
    std::optional<OrganizationVerification> m_org;
    QString m_profileType;
    QString m_error;
    QString m_done;
    ui::Latest m_running;

    DSAppBar* m_bar;
    DSInlineError* m_errorLine;
    QWidget* m_loaded;
    DSText* m_name;
    DSBadge* m_badge;
    DSText* m_sentence;
    DSText* m_note;
    QWidget* m_application;
    DSText* m_applicationHeader;
    DSPickerField<QString>* m_type;
    DSField* m_legalName;
    DSField* m_taxId;
    QVBoxLayout* m_requirements;
    DSText* m_documentsNote;
    DSText* m_doneLine;
    QWidget* m_buttons;
    DSButton* m_save;
    DSButton* m_submit;
    // What the requirement cards were made from; their buttons by what they do.
    // What the requirements were last built from: editability, language, each requirement's id,
    // title and need, and each document's id, requirement and name.
    struct ShownRequirements {
        bool editable = false;
        bool ru = false;
        QList<std::tuple<QString, QString, bool>> requirements;
        QList<std::tuple<QString, QString, QString>> documents;
        bool operator==(const ShownRequirements&) const = default;
    };
    ui::Memo<ShownRequirements> m_shown;
    QList<std::function<void(bool idle)>> m_idleControls;
};
