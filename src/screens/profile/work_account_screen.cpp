/*
 * Shows the store's invitations, profiles and workplaces as cards, and sends the changes a user
 * makes there through the store's account operations. Data flows one way: refresh reads the store,
 * remakes the cards when their data or the language differs from the last build, and then sets the
 * controls to the idle or busy state. The changes go through run, which holds m_running, reports
 * an error in m_error and otherwise reloads the access. Deleting a profile takes several requests
 * and sheets before it reaches run, so m_deleting marks that longer flow. The coroutines can
 * outlive the widget, so they hold a QPointer to it and test it after waiting.
 */
#include "screens/profile/work_account_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/ops_account.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/common/platform_errors.h"
#include "screens/profile/account_page.h"
#include "screens/profile/deletion_code.h"
#include "screens/profile/professional_profile_screen.h"
#include "screens/profile/profile_logic.h"
#include "screens/profile/profile_openers.h"
#include "screens/profile/profile_texts.h"
#include "ui/launch.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

namespace {

// The name of a profile in the objects' names: type and id.
QString profileName(const QJsonObject& profile)
{
    const ProfileRef ref = ProfileRef::of(profile);
    return ref.type + u'_' + ref.id;
}

// Turns a store list into a JSON value, so that refresh can put it into the one object it compares
// with the previous build.
QJsonArray arrayOf(const QList<QJsonObject>& list)
{
    QJsonArray out;
    for (const QJsonObject& o : list)
        out.append(o);
    return out;
}

// The name goes to the card and not to the body inside it, so a lookup by object name finds the
// whole card.
QWidget* card(QWidget* body, const QString& name)
{
    auto* c = new DSCard(body);
    c->setObjectName(name);
    return c;
}

} // namespace

// Builds the parts that stay for the screen's lifetime and leaves the cards to refresh, which the
// last line calls for the first fill.
WorkAccountScreen::WorkAccountScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"WorkAccountScreen"_s);
    m_skeletons = new QWidget;
    QVBoxLayout* skeletons = ui::column(m_skeletons, DS::Space::s);
    for (QWidget* row : skeletonRows(3))
        skeletons->addWidget(row);
    // The callback handed to the frame asks the store to load the platform profile again.
    const AccountFrame frame = accountFrame(this, m_skeletons, [this] { m_store.loadPlatformMe(); });
    m_bar = frame.bar;
    m_errorLine = frame.error;
    auto* body = new QWidget;
    // This layout is what rebuild empties and fills. The note is a separate block of the page, so
    // it survives a rebuild.
    m_body = ui::column(body, DS::Space::block);
    frame.page->addBlock(body);
    m_note = ui::secondaryText(T::caption);
    frame.page->addBlock(m_note);
    refresh();
}

void WorkAccountScreen::push(QWidget* context, AppStore& store)
{
    pushAccountPage<WorkAccountScreen>(context, store, Change::rights | Change::session);
}

// May be called at any moment and as often as needed: texts and visibility are simply set again,
// while the costly part, the cards, depends on the comparison below.
void WorkAccountScreen::refresh()
{
    m_bar->setTitle(t::workAccountTitle());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    // The placeholder rows give way once the store has a platform profile, even when its lists are
    // empty.
    m_skeletons->setVisible(!m_store.platformMe());
    m_note->setPlain(t::oneAccount());
    // A value that decides what the cards show belongs in this object, or its change would not
    // remake them. "me" is here because empty lists look alike before and after loading, yet the
    // card about having no workplace appears only after it. "ru" is here because the cards get
    // their translated texts when they are built.
    const QJsonObject lists{{u"i"_s, arrayOf(m_store.invitations())},
                            {u"p"_s, arrayOf(m_store.profiles())},
                            {u"w"_s, arrayOf(m_store.workplaces())},
                            {u"me"_s, bool(m_store.platformMe())},
                            {u"ru"_s, isRussian}};
    if (m_shown.changed(lists)) {
        rebuild();
    }
    // Needed even without a rebuild, since the busy and deleting flags are not in the compared
    // object. After a rebuild it also gives the new controls their first state: the accept and
    // decline buttons have no press handler until this call.
    renderIdle();
}

// Only stores the callback. The first call comes from renderIdle at the end of the same refresh,
// so registering outside a rebuild would leave the control unset until the next refresh.
void WorkAccountScreen::whileIdle(std::function<void(bool)> setIdle)
{
    m_idleControls.append(std::move(setIdle));
}

// Passes on m_running alone. The callbacks of the restore and delete controls also read m_deleting
// themselves, because that flag concerns just the profiles.
void WorkAccountScreen::renderIdle()
{
    const bool idle = !m_running.busy();
    // as_const keeps the loop from detaching the shared Qt list, which would copy the callbacks.
    for (const auto& setIdle : std::as_const(m_idleControls))
        setIdle(idle);
}

// Drops the callbacks before the cards they belong to, then adds the sections in the order they
// appear on screen. It leaves the new controls without a state, so renderIdle must follow.
void WorkAccountScreen::rebuild()
{
    m_idleControls.clear();
    ui::clearLayout(m_body);
    buildInvitations(m_body);
    buildProfiles(m_body);
    buildWorkplaces(m_body);
}

// Without invitations the section is left out altogether, heading included.
void WorkAccountScreen::buildInvitations(QVBoxLayout* into)
{
    const QList<QJsonObject> invitations = m_store.invitations();
    if (invitations.isEmpty())
        return;
    const bool ru = isRussian;
    auto* section = new QWidget;
    QVBoxLayout* col = ui::column(section, DS::Space::m);
    col->addWidget(new DSSectionHeader(t::invitations()));
    for (const QJsonObject& inv : invitations) {
        const QString id = jr::idText(inv, "id"_L1);
        auto* body = new QWidget;
        QVBoxLayout* lines = ui::column(body, DS::Space::xs);
        lines->addWidget(ui::wrappedText(T::headline, body, jr::idText(inv, "organizationName"_L1)));
        // A missing role is looked up under the key "null", so roleTitle still supplies the first
        // part. With two branches the line reads "role · branch one · branch two".
        QStringList role{roleTitle(jr::idText(inv, "role"_L1).isEmpty() ? u"null"_s : jr::idText(inv, "role"_L1), ru)};
        for (const QJsonValue& b : inv.value("branchNames"_L1).toArray()) {
            // Entries that are not strings are skipped, so they leave no empty part between the
            // dots.
            if (b.isString())
                role << b.toString();
        }
        lines->addWidget(ui::secondaryText(T::caption, body, role.join(u" · "_s)));
        lines->addWidget(ui::secondaryText(T::caption, body, t::validUntil(profile::platformDate(inv.value("expiresAt"_L1), ru))));
        lines->addSpacing(DS::Space::xs);
        QHBoxLayout* buttons = ui::row(DS::Space::s);
        auto* accept = new DSButton(t::accept(), DS::st::primary);
        accept->setObjectName(u"accept_"_s + id);
        auto* decline = new DSButton(t::decline(), DS::st::secondary);
        decline->setObjectName(u"decline_"_s + id);
        buttons->addWidget(accept, 1);
        buttons->addWidget(decline, 1);
        lines->addLayout(buttons);
        // The callback is kept in m_idleControls, apart from the buttons' own lifetime, so it
        // holds guarded pointers and does nothing for a button that is gone.
        const QPointer<DSButton> a(accept), d(decline);
        // The press handler itself is the switch: while a request runs it is replaced by an empty
        // function, and it is put back when idle. The id is captured by value because the
        // invitation list may have changed by the time of the press.
        whileIdle([this, a, d, id](bool idle) {
            if (a)
                a->setOnPressed(idle ? std::function<void()>([this, id] {
                    run([this, id] { return m_store.accountOps().acceptInvitation(id); });
                })
                                     : std::function<void()>());
            if (d)
                d->setOnPressed(idle ? std::function<void()>([this, id] {
                    run([this, id] { return m_store.accountOps().declineInvitation(id); });
                })
                                     : std::function<void()>());
        });
        col->addWidget(card(body, u"invitation_"_s + id));
    }
    into->addWidget(section);
}

// A profile gets one action at most: restore when it is deleted, delete when it is of a type other
// than client, and none for a client profile that is not deleted.
void WorkAccountScreen::buildProfiles(QVBoxLayout* into)
{
    const QList<QJsonObject> profiles = m_store.profiles();
    if (profiles.isEmpty())
        return;
    const bool ru = isRussian;
    auto* section = new QWidget;
    QVBoxLayout* col = ui::column(section, DS::Space::m);
    col->addWidget(new DSSectionHeader(t::myProfiles()));
    bool hasMaster = false;
    for (const QJsonObject& p : profiles) {
        const QString type = jr::idText(p, "type"_L1);
        const QString status = jr::idText(p, "status"_L1);
        // The status is not asked, so a deleted master profile counts too. The user is then
        // offered its restore action and not the button that creates another one.
        hasMaster = hasMaster || type == u"master";
        auto* body = new QWidget;
        QHBoxLayout* row = ui::row(body, DS::Space::m);
        QVBoxLayout* lines = ui::column(DS::Space::xxs);
        lines->addWidget(ui::wrappedText(T::headline, body, profile::profileTitle(p, ru)));
        const QString line = profile::profileLine(p, ru);
        auto* lineLabel = ui::secondaryText(T::caption, body, line);
        lineLabel->setObjectName(u"profileLine"_s);
        // A hidden label takes no room in the layout, so a profile without a second line keeps its
        // title centred. The label already has its parent here; showing a parentless widget would
        // open it as a window.
        lineLabel->setVisible(!line.isEmpty());
        lines->addWidget(lineLabel);
        row->addLayout(lines, 1);
        const QString shownStatus = status.isEmpty() ? u"null"_s : status;
        row->addWidget(new DSBadge(profileStatusTitle(shownStatus, ru), profileStatusColor(shownStatus), body), 0,
                       Qt::AlignVCenter);
        const QString name = profileName(p);
        if (status == u"deleted") {
            auto* restore = new TextAction(t::restore(), [this, p] { restoreProfile(p); }, body);
            restore->setObjectName(u"restore_"_s + name);
            row->addWidget(restore, 0, Qt::AlignVCenter);
            const QPointer<TextAction> r(restore);
            whileIdle([this, r](bool idle) {
                // Here the handler stays and just the active flag changes. It is off during a
                // deletion as well, including the time its sheets are open and m_running is still
                // free.
                if (r)
                    r->setActive(idle && !m_deleting);
            });
        } else if (type != u"client") {
            auto* remove = new DSIconButton(u"delete_outline"_s, {}, body);
            remove->setObjectName(u"deleteProfile_"_s + name);
            remove->setPlain(true);
            // Types other than master share the business wording.
            remove->setTooltip(type == u"master" ? t::deleteMasterProfile() : t::deleteBusiness());
            row->addWidget(remove, 0, Qt::AlignVCenter);
            const QPointer<DSIconButton> r(remove);
            // The whole profile is captured, not just its id, because the deletion needs it again
            // for the text of the confirmation.
            whileIdle([this, r, p](bool idle) {
                if (r)
                    r->setOnTap(idle && !m_deleting ? std::function<void()>([this, p] { deleteProfile(p); })
                                                    : std::function<void()>());
            });
        }
        col->addWidget(card(body, u"profile_"_s + name));
    }
    // Not registered with whileIdle: the button opens another screen and sends no request from
    // here, so it stays usable while a change runs.
    if (!hasMaster) {
        auto* create = new DSButton(t::createMasterProfile(), DS::st::secondary,
                                    [this] { ProfessionalProfileScreen::push(this, m_store); });
        create->setObjectName(u"createMasterProfile"_s);
        create->setIcon(u"badge_outlined"_s);
        col->addWidget(create);
    }
    into->addWidget(section);
}

// Unlike the other two sections this one is added even when the list is empty, so its heading is
// always there.
void WorkAccountScreen::buildWorkplaces(QVBoxLayout* into)
{
    const bool ru = isRussian;
    auto* section = new QWidget;
    QVBoxLayout* col = ui::column(section, DS::Space::m);
    col->addWidget(new DSSectionHeader(t::whereIWork()));
    const QList<QJsonObject> workplaces = m_store.workplaces();
    // An empty list means "no workplace" only once the platform profile is loaded; before that it
    // just means that nothing is known yet.
    if (m_store.platformMe() && workplaces.isEmpty()) {
        const std::optional<Account>& account = m_store.account();
        auto* text = ui::secondaryText(T::callout, nullptr, t::noWorkplace(account ? phoneText(account->phone) : QString()));
        col->addWidget(card(text, u"noWorkplace"_s));
    }
    for (const QJsonObject& w : workplaces) {
        const QString org = jr::idText(w, "organizationId"_L1);
        const QString role = jr::idText(w, "role"_L1);
        const bool current = w.value("current"_L1).toBool();
        auto* body = new QWidget;
        QHBoxLayout* row = ui::row(body, DS::Space::m);
        QVBoxLayout* lines = ui::column(DS::Space::xxs);
        lines->addWidget(ui::wrappedText(T::headline, body, jr::idText(w, "name"_L1)));
        const QString status = jr::idText(w, "verificationStatus"_L1);
        // Role and verification state both fall back to the key "null", so the line has two parts
        // even when the data lacks one.
        lines->addWidget(ui::secondaryText(T::caption, body,
                                           roleTitle(role.isEmpty() ? u"null"_s : role, ru) + u" · "_s +
                                               verificationTitle(status.isEmpty() ? u"null"_s : status, ru)));
        row->addLayout(lines, 1);
        // The current workplace carries a badge in the place where the others have the action that
        // switches to them.
        if (current) {
            row->addWidget(new DSBadge(t::current(), DS::green(), body), 0, Qt::AlignVCenter);
        } else {
            auto* go = new TextAction(t::switchTo(), [this, org] {
                run([this, org] { return m_store.accountOps().switchWorkplace(org); });
            }, body);
            go->setObjectName(u"switch_"_s + org);
            row->addWidget(go, 0, Qt::AlignVCenter);
            const QPointer<TextAction> g(go);
            whileIdle([g](bool idle) {
                if (g)
                    g->setActive(idle);
            });
        }
        col->addWidget(card(body, u"workplace_"_s + org));
        // Both conditions must hold: an owner sees the button under the current workplace, but
        // must switch first to get it for another one. Like the create button it opens a screen,
        // so it is not tied to the idle state.
        if (current && (role == u"owner" || role == u"manager")) {
            auto* verify = new DSButton(t::verificationButton(), DS::st::secondary,
                                        [this, org] { pushBusinessVerificationScreen(this, m_store, org); });
            verify->setObjectName(u"verification_"_s + org);
            verify->setIcon(u"verified_user_outlined"_s);
            col->addWidget(verify);
        }
    }
    into->addWidget(section);
}

// Lets one change through at a time. A call made while another runs returns false at once and
// leaves the error text and the running change alone.
QCoro::Task<bool> WorkAccountScreen::run(Action action)
{
    if (m_running.busy())
        co_return false;
    const QPointer<WorkAccountScreen> self(this);
    const quint64 ticket = m_running.begin();
    m_error.clear();
    // Shows the busy state and clears the old error line before the request starts.
    refresh();
    const std::optional<CallError> error = co_await attemptAction(std::move(action));
    if (!self)
        co_return false;
    if (error) {
        m_error = platformErrorText(*error, isRussian);
    } else {
        // Awaited before the ticket ends, so the controls stay off until the lists reflect the
        // change. Otherwise a user could press accept again on an invitation already taken.
        co_await m_store.accountOps().refreshAccess();
        if (!self)
            co_return false;
    }
    // The ticket ties the end to this run: the widgets are updated only if m_running still accepts
    // it.
    if (m_running.end(ticket))
        refresh();
    // Tells whether the change itself was accepted; the access reload after it has no part in the
    // result.
    co_return !error;
}

// Takes the profile by value, because a reference could dangle once the coroutine is suspended and
// its caller has returned.
QCoro::Task<> WorkAccountScreen::restoreProfile(QJsonObject profile)
{
    const QPointer<WorkAccountScreen> self(this);
    const ProfileRef ref = ProfileRef::of(profile);
    // Named, not a temporary in the awaited call: GCC 12 would destroy such a temporary twice.
    Action restore = [this, ref] { return m_store.accountOps().restoreProfile(ref); };
    const bool ok = co_await run(std::move(restore));
    if (self && ok && m_error.isEmpty())
        showToast(this, t::restored());
}

// Goes through preview, confirmation, code and deletion, and stops at the first step that fails or
// is declined. Until the last step run is not involved, so m_deleting alone keeps a second
// deletion from starting.
QCoro::Task<> WorkAccountScreen::deleteProfile(QJsonObject profile)
{
    if (m_deleting || m_running.busy())
        co_return;
    const QPointer<WorkAccountScreen> self(this);
    // Set before the first wait, so that a second tap meets the guard above.
    m_deleting = true;
    refresh();
    const ProfileRef ref = ProfileRef::of(profile);
    // An exception must not skip the end of the function, or m_deleting would stay true and the
    // profile actions would remain off.
    try {
        const CallResult<DeletionPreview> preview = co_await m_store.accountOps().profileDeletionPreview(ref);
        if (!self)
            co_return;
        if (!preview.ok()) {
            // Stored only; the refresh at the end of the flow puts it on screen.
            m_error = platformErrorText(preview.error, isRussian);
        } else if (preview.value->blockers.contains(u"has_future_bookings"_s)) {
            // Future bookings end the flow before the user is asked to confirm. This is told in a
            // toast with their number, so the error line is not used.
            showToast(this, t::visitsAhead(preview.value->futureBookings), ToastKind::error);
        } else if (co_await confirmAction(this, t::deleteAction(), t::deleteProfileTitle(),
                                          profile::deletionPreviewText(*preview.value, profile, isRussian)) &&
                   self) {
            // The code is requested only after the confirmation, so declining the sheet sends no
            // message.
            const DeletionCodeResult asked = co_await m_store.accountOps().requestDeletionCode();
            if (!self)
                co_return;
            // Holds a value when the deletion may go on: the text from the code sheet, or an empty
            // text when the answer says that no code is needed. Without a value the flow ends here
            // without deleting.
            std::optional<QString> code;
            if (asked.sent)
                code = co_await askDeletionCode(this, t::profileCodeMessage(), t::deleteAction(), asked.debugCode);
            else if (asked.noCode)
                code = QString();
            else
                showToast(this, t::checkConnection(), ToastKind::error);
            if (!self)
                co_return;
            if (code) {
                const int days = preview.value->restoreDays;
                const QString typed = *code;
                Action remove = [this, ref, typed] { return m_store.accountOps().deleteProfile(ref, typed); };
                // run checks m_running anew, so if another change was started while the sheets
                // were open, this returns false and nothing is deleted.
                const bool ok = co_await run(std::move(remove));
                if (!self)
                    co_return;
                if (ok && m_error.isEmpty())
                    showToast(this, t::deletedRestoreWithin(days));
            }
        }
    } catch (...) {
        ui::reportCaught("WorkAccountScreen::deleteProfile");
    }
    // Covers the path where the screen went away during the confirmation; touching m_deleting then
    // would write to a destroyed object.
    if (!self)
        co_return;
    m_deleting = false;
    refresh();
}
