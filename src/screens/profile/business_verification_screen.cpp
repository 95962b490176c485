/*
 * Shows an organisation's verification state and edits its application through one guarded path.
 * saveDraft(), submit(), upload() and deleteDocument() each pack their request into an Action for
 * run(), which admits one at a time, reloads after success and refreshes the widgets. load() fills
 * m_org and the form fields, and refresh() derives visibility, texts and handlers from that state.
 * Requirement cards are rebuilt only when their content changes, while their buttons are switched
 * on and off separately through m_idleControls.
 */
#include "screens/profile/business_verification_screen.h"

#include "core/app_store.h"
#include "core/ops_organization.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/pictures/photo_picking.h"
#include "screens/common/platform_errors.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_logic.h"
#include "screens/profile/profile_texts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

namespace {

// The longest side of a document photo as it is sent.
constexpr int documentSide = 2400;

// Saves the form, uploads the document, then tries to send the application for review; a refused
// send (other documents still missing, typically) is no failure of the upload.
QCoro::Task<std::optional<CallError>> uploadSteps(AppStore& store, QString organizationId, VerificationForm form,
                                                  QString requirementId, QString photo,
                                                  std::shared_ptr<bool> submitted)
{
    // The parameters are values, except the store, because this coroutine goes on after its
    // caller's locals may be gone. The form is saved first, and a failed save or upload ends the
    // chain before submission.
    OrganizationOps ops = store.organizationOps();
    if (std::optional<CallError> e = co_await ops.saveApplication(organizationId, form))
        co_return e;
    if (std::optional<CallError> e = co_await ops.uploadDocument(organizationId, requirementId, photo))
        co_return e;
    *submitted = !(co_await ops.submitApplication(organizationId));
    // The outcome of the submission travels in the shared flag, since the returned optional stands
    // for the save and the upload. If both succeed and the submission is refused, the result is no
    // error with *submitted false.
    co_return std::nullopt;
}

QCoro::Task<std::optional<CallError>> saveAndSubmit(AppStore& store, QString organizationId, VerificationForm form)
{
    OrganizationOps ops = store.organizationOps();
    if (std::optional<CallError> e = co_await ops.saveApplication(organizationId, form))
        co_return e;
    // Here a refused submission is returned as the error, unlike in uploadSteps(), because sending
    // is what the user asked for.
    co_return co_await ops.submitApplication(organizationId);
}

} // namespace

BusinessVerificationScreen::BusinessVerificationScreen(AppStore& store, QString organizationId, QWidget* parent)
    : QWidget(parent), m_store(store), m_organizationId(std::move(organizationId))
{
    setObjectName(u"BusinessVerificationScreen"_s);
    const AccountFrame frame = accountFrame(this, nullptr, [this] { load(); });
    m_bar = frame.bar;
    m_errorLine = frame.error;
    m_loaded = new QWidget;
    QVBoxLayout* col = ui::column(m_loaded, DS::Space::block);
    col->addWidget(buildHeader());
    col->addWidget(buildApplication());
    frame.page->addBlock(m_loaded);
    // Must come after both build methods, as refresh() writes to the widgets they create. With no
    // m_org yet it sets the title and the error line, hides m_loaded and returns.
    refresh();
}

QWidget* BusinessVerificationScreen::buildHeader()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::s);
    QHBoxLayout* row = ui::row(DS::Space::m);
    m_name = new DSText(QString(), T::title, w);
    m_name->setObjectName(u"organizationName"_s);
    m_name->setWordWrap(true);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    m_badge = new DSBadge(QString(), DS::orange(), w);
    m_badge->setObjectName(u"verificationBadge"_s);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    col->addLayout(row);
    m_sentence = ui::wrappedText(T::callout, w);
    col->addWidget(m_sentence);
    m_note = new DSText(QString(), T::caption, w);
    m_note->setObjectName(u"reviewerNote"_s);
    m_note->setWordWrap(true);
    m_note->setColorFn([] { return DS::orange(); });
    col->addWidget(m_note);
    return w;
}

QWidget* BusinessVerificationScreen::buildApplication()
{
    m_application = new QWidget;
    QVBoxLayout* col = ui::column(m_application, DS::Space::l);
    m_applicationHeader = ui::wrappedText(T::title, m_application);
    m_applicationHeader->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_applicationHeader);
    m_type = new DSPickerField<QString>(QString(), std::nullopt, {}, {}, m_application);
    m_type->setObjectName(u"profileType"_s);
    col->addWidget(m_type);
    m_legalName = new DSField(QString(), 1, m_application);
    m_legalName->setObjectName(u"legalName"_s);
    col->addWidget(m_legalName);
    m_taxId = new DSField(QString(), 1, m_application);
    m_taxId->setObjectName(u"taxId"_s);
    col->addWidget(m_taxId);
    auto* requirements = new QWidget;
    m_requirements = ui::column(requirements, DS::Space::m);
    col->addWidget(requirements);
    m_documentsNote = ui::secondaryText(T::micro, m_application);
    col->addWidget(m_documentsNote);
    m_doneLine = new DSText(QString(), T::callout, m_application);
    m_doneLine->setObjectName(u"done"_s);
    m_doneLine->setWordWrap(true);
    m_doneLine->setColorFn([] { return DS::green(); });
    col->addWidget(m_doneLine);
    m_buttons = new QWidget;
    QHBoxLayout* buttons = ui::row(m_buttons, DS::Space::s);
    m_save = new DSButton(QString(), DS::st::secondary);
    m_save->setObjectName(u"saveApplication"_s);
    buttons->addWidget(m_save, 1);
    m_submit = new DSButton(QString(), DS::st::primary);
    m_submit->setObjectName(u"submitApplication"_s);
    buttons->addWidget(m_submit, 1);
    col->addWidget(m_buttons);
    return m_application;
}

bool BusinessVerificationScreen::isEditable() const
{
    // Before the first answer, or without an application, profile::editable() receives nullopt and
    // makes the decision.
    return profile::editable(m_org ? m_org->application : std::nullopt);
}

VerificationForm BusinessVerificationScreen::form() const
{
    // A snapshot of the fields at the moment of the call. The type comes from m_profileType, not
    // from the picker, which refresh() merely sets to match.
    return {m_profileType, m_legalName->text(), m_taxId->text()};
}

void BusinessVerificationScreen::refresh()
{
    const bool ru = isRussian;
    const bool busy = m_running.busy();
    m_bar->setTitle(t::verificationTitle());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_loaded->setVisible(m_org.has_value());
    // What follows reads m_org, and renderRequirements() dereferences it without a check of its
    // own, so this return must stay ahead of both.
    if (!m_org)
        return;
    // A missing status is passed on as the text "null", so it gets a title from
    // verificationTitle() and counts as not approved.
    const QString status = m_org->verificationStatus.value_or(u"null"_s);
    const bool approved = status == u"approved";
    const bool editable = isEditable();
    m_name->setPlain(m_org->name);
    m_badge->setText(verificationTitle(status, ru));
    m_badge->setColor(approved ? DS::green() : DS::orange());
    m_sentence->setPlain(approved ? t::verified() : t::notVerified());
    const std::optional<QString> reason = m_org->application ? m_org->application->reason : std::nullopt;
    m_note->setPlain(reason ? t::reviewerNote(*reason) : QString());
    m_note->setVisible(reason.has_value());

    // An approved organisation keeps only the header; the whole form, with its cards and buttons,
    // is hidden.
    m_application->setVisible(!approved);
    m_applicationHeader->setPlain(t::application());
    m_type->setLabel(t::businessType());
    // The first string of each pair is the value that reaches m_profileType and the saved form;
    // the second is only its label, set again on each refresh so that it follows the language.
    m_type->setItems({{u"legal_entity"_s, t::legalEntity()},
                      {u"individual_entrepreneur"_s, t::entrepreneur()},
                      {u"independent_master"_s, t::independentMaster()}});
    m_type->setValue(m_profileType.isEmpty() ? std::nullopt : std::optional<QString>(m_profileType));
    // Changed only while the application may be, and never while a change runs.
    m_type->setOnChanged(editable && !busy ? std::function<void(const QString&)>(
                                                 [this](const QString& type) { chooseType(type); })
                                           : std::function<void(const QString&)>());
    m_legalName->setLabel(t::legalName());
    // The text fields depend on editability alone and stay open during a request. Text typed
    // meanwhile is not part of that request, which carries an earlier form() snapshot, but load()
    // leaves it in place.
    m_legalName->setEnabled(editable);
    m_taxId->setLabel(t::taxId());
    m_taxId->setEnabled(editable);
    renderRequirements();
    const bool anyRequirement = m_org->application && !m_org->application->requirements.isEmpty();
    m_documentsNote->setPlain(t::documentsNote());
    m_documentsNote->setVisible(anyRequirement);
    m_doneLine->setPlain(m_done);
    m_doneLine->setVisible(!m_done.isEmpty());
    m_buttons->setVisible(editable);
    m_save->setLabel(t::save());
    m_save->setOnPressed(busy ? std::function<void()>() : std::function<void()>([this] { saveDraft(); }));
    m_submit->setLabel(t::submit());
    m_submit->setLoading(busy);
    // Without a chosen type there is no handler, matching the check in submit(). The handler is
    // not removed while busy: the button shows loading, and run() turns down a second call.
    m_submit->setOnPressed(m_profileType.isEmpty() ? std::function<void()>()
                                                   : std::function<void()>([this] { submit(); }));
}

void BusinessVerificationScreen::renderRequirements()
{
    const bool editable = isEditable();
    const std::optional<VerificationApplication>& app = m_org->application;
    // A value copy of what the cards depend on. Language is included because the titles and labels
    // are fixed when a card is built, and editability because it decides which buttons exist.
    // Anything new drawn on a card must be added here, or a change in it will not cause a rebuild.
    ShownRequirements shown{editable, isRussian, {}, {}};
    if (app) {
        for (const VerificationRequirement& r : app->requirements)
            shown.requirements.append({r.id, r.title, r.required});
        for (const VerificationDocument& d : app->documents)
            shown.documents.append({d.id, d.requirement, d.name});
    }
    if (m_shown.changed(shown)) {
        // The setters belong to the buttons about to be cleared, so they go first and the loop
        // below collects new ones.
        m_idleControls.clear();
        ui::clearLayout(m_requirements);
        // app may be empty, in which case the loop runs over an empty list and the app-> uses in
        // its body are not reached.
        for (const VerificationRequirement& r : app ? app->requirements : QList<VerificationRequirement>()) {
            auto* body = new QWidget;
            QVBoxLayout* col = ui::column(body, DS::Space::s);
            col->addWidget(ui::wrappedText(T::headline, body, r.required ? r.title : r.title + t::optionalRequirement()));
            bool hasDocument = false;
            for (const VerificationDocument& d : app->documents) {
                // Documents are matched to their requirement by id. With requirements r1 and r2
                // and one document for r1, the r1 card shows a file row and the r2 card an upload
                // button.
                if (d.requirement != r.id)
                    continue;
                hasDocument = true;
                QHBoxLayout* row = ui::row(DS::Space::s);
                row->addWidget(new DSIconView(u"description_outlined"_s, 20, [] { return DS::palette().inkSecondary; },
                                              body),
                               0, Qt::AlignVCenter);
                row->addWidget(new DSText(d.name, T::callout, body), 1, Qt::AlignVCenter);
                if (editable) {
                    const QString id = d.id;
                    auto* remove = new DSIconButton(u"delete_outline"_s, {}, body);
                    remove->setObjectName(u"deleteDocument_"_s + id);
                    remove->setPlain(true);
                    remove->setTooltip(t::deleteDocument(d.name));
                    row->addWidget(remove, 0, Qt::AlignVCenter);
                    const QPointer<DSIconButton> b(remove);
                    // The button is made without a handler; this setter installs or removes it as
                    // the busy state changes, with no rebuild. The QPointer makes the call
                    // harmless once the button is gone.
                    m_idleControls.append([this, b, id](bool idle) {
                        if (b)
                            b->setOnTap(idle ? std::function<void()>([this, id] { deleteDocument(id); })
                                             : std::function<void()>());
                    });
                }
                col->addLayout(row);
            }
            // Upload is offered only while the requirement has no document, so replacing a photo
            // means deleting the old one first.
            if (editable && !hasDocument) {
                const QString id = r.id;
                auto* add = new DSButton(t::addDocumentPhoto(), DS::st::compact);
                add->setObjectName(u"upload_"_s + id);
                add->setIcon(u"photo_camera_outlined"_s);
                col->addWidget(add);
                const QPointer<DSButton> b(add);
                m_idleControls.append([this, b, id](bool idle) {
                    if (b)
                        b->setOnPressed(idle ? std::function<void()>([this, id] { upload(id); })
                                             : std::function<void()>());
                });
            }
            auto* card = new DSCard(body);
            card->setObjectName(u"requirement_"_s + r.id);
            m_requirements->addWidget(card);
        }
    }
    // Runs on each refresh, also when no card was rebuilt. This is what gives new buttons their
    // first handler and takes handlers away once run() has started.
    const bool idle = !m_running.busy();
    for (const auto& setIdle : std::as_const(m_idleControls))
        setIdle(idle);
}

QCoro::Task<> BusinessVerificationScreen::load()
{
    const QPointer<BusinessVerificationScreen> self(this);
    const CallResult<OrganizationVerification> reply = co_await m_store.organizationOps().verification(m_organizationId);
    if (!self)
        co_return;
    if (!reply.ok()) {
        // A failed load keeps m_org, so a form that was already on screen stays there below the
        // error.
        m_error = platformErrorText(reply.error, isRussian);
        refresh();
        co_return;
    }
    m_org = *reply.value;
    if (const std::optional<VerificationApplication>& app = m_org->application) {
        // A type stored on the server replaces the local one, whereas the two text fields take the
        // saved value only when empty. If the server has no type, the local choice stands.
        if (app->profileType)
            m_profileType = *app->profileType;
        // Typed text is never replaced.
        if (m_legalName->text().isEmpty())
            m_legalName->setText(app->legalName);
        if (m_taxId->text().isEmpty())
            m_taxId->setText(app->taxId);
    }
    m_error.clear();
    refresh();
}

QCoro::Task<bool> BusinessVerificationScreen::run(Action action)
{
    // The single gate for changes: a call made while another runs returns false at once, leaves
    // m_error alone and sends nothing.
    if (m_running.busy())
        co_return false;
    const QPointer<BusinessVerificationScreen> self(this);
    const quint64 ticket = m_running.begin();
    // Shows the busy state before the request starts, so the save, picker and card handlers are
    // already gone during the await.
    refresh();
    const std::optional<CallError> error = co_await attemptAction(std::move(action));
    if (!self)
        co_return false;
    if (error) {
        m_error = platformErrorText(*error, isRussian);
    } else {
        // The reload happens while still busy, so no other change can start from the old data. If
        // it fails, m_error is set but run() still returns true, because the change itself was
        // accepted.
        co_await load();
        if (!self)
            co_return false;
    }
    // Needed even after load() has refreshed, as that refresh still saw the busy state. After a
    // failed action it is also the call that puts the error on screen.
    if (m_running.end(ticket))
        refresh();
    co_return !error;
}

void BusinessVerificationScreen::chooseType(const QString& type)
{
    // Set before saving, because form() reads this member. It keeps the new choice if the save
    // fails.
    m_profileType = type;
    // A new kind of business saves the whole form at once.
    saveDraft();
}

QCoro::Task<> BusinessVerificationScreen::saveDraft()
{
    // Read before the first suspension and captured by value, so later typing does not alter what
    // is sent. Unlike submit(), a draft may be saved with no type chosen.
    const VerificationForm f = form();
    // Named, not a temporary in the awaited call: GCC 12 would destroy such a temporary twice.
    Action save = [this, f] { return m_store.organizationOps().saveApplication(m_organizationId, f); };
    co_await run(std::move(save));
}

QCoro::Task<> BusinessVerificationScreen::submit()
{
    if (m_profileType.isEmpty())
        co_return;
    const VerificationForm f = form();
    // The lambda is not a coroutine itself; it returns the task of saveAndSubmit(), whose by-value
    // parameters keep the id and the form alive in its own frame.
    Action send = [this, f] { return saveAndSubmit(m_store, m_organizationId, f); };
    co_await run(std::move(send));
}

QCoro::Task<> BusinessVerificationScreen::upload(QString requirementId)
{
    // Checked before the picker opens, so the user does not choose a photo that could not be sent.
    // run() checks again, since another change may start while the picker is open.
    if (m_running.busy())
        co_return;
    const QPointer<BusinessVerificationScreen> self(this);
    const QStringList picked = co_await pickPhotos(1, documentSide);
    if (!self || picked.isEmpty())
        co_return;
    auto submitted = std::make_shared<bool>(false);
    // Read after the picker closes, so that edits made up to then are saved along with the
    // document.
    const VerificationForm f = form();
    const QString photo = picked.first();
    Action steps = [this, f, requirementId, photo, submitted] {
        return uploadSteps(m_store, m_organizationId, f, requirementId, photo, submitted);
    };
    const bool ok = co_await run(std::move(steps));
    // self comes first because the screen may have gone during run(). When the upload succeeds but
    // the submission is refused, ok is true and *submitted false: the new document appears with
    // neither an error nor the done line.
    if (self && ok && *submitted) {
        m_done = t::allDocumentsIn();
        refresh();
        m_store.sync();
    }
}

QCoro::Task<> BusinessVerificationScreen::deleteDocument(QString documentId)
{
    // After the reload the requirement has lost this document, so its card is rebuilt and, if none
    // is left and editing is allowed, offers the upload button again.
    Action remove = [this, documentId] { return m_store.organizationOps().deleteDocument(m_organizationId, documentId); };
    co_await run(std::move(remove));
}
