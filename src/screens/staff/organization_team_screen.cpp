/*
 * Shows an organisation's members as editable cards, its pending invitations and an invite form,
 * all drawn from the last replies the screen keeps. A change goes from a card's callback through a
 * method such as changeRole into run, which awaits the server call, refreshes the account's access
 * and loads the data again; refresh then rebinds the widgets. m_busy admits one load or action at
 * a time and turns controls off meanwhile. The coroutines hold a QPointer to the screen and test
 * it after their waits, since the screen may be destroyed in between.
 */
#include "screens/staff/organization_team_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/ops_account.h"
#include "core/ops_organization.h"
#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/controls/text_action.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_page.h"
#include "kit/layout/ds_wrap.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/navigator.h"
#include "screens/common/platform_errors.h"
#include "screens/staff/staff_texts.h"
#include "ui/launch.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {

QList<DSPickerField<QString>::Item> roleItems(const QStringList& roles, bool ru)
{
    QList<DSPickerField<QString>::Item> items;
    // The item's value is the role key itself and the title is just its label, so handlers receive
    // "staff" in either language.
    for (const QString& r : roles)
        items.append({r, roleTitle(r, ru)});
    return items;
}

QList<DSPickerField<QString>::Item> branchItems(const QList<std::pair<QString, QString>>& branches)
{
    QList<DSPickerField<QString>::Item> items;
    for (const auto& [id, name] : branches)
        items.append({id, name});
    return items;
}

} // namespace

// ---- a member's card ----

MemberCard::MemberCard(Actions actions, QWidget* parent) : DSCard(nullptr, parent), m_actions(std::move(actions))
{
    // The widgets are built once with empty texts, and bind fills them in. The button callbacks
    // ask memberId() at the moment of the press, so they name the member that was bound last.
    setObjectName(u"memberCard"_s);
    auto* body = new QWidget;
    auto* col = ui::column(body, DS::Space::m);
    auto* top = ui::row(DS::Space::s);
    m_title = new DSText(QString(), T::headline, body);
    m_title->setObjectName(u"memberTitle"_s);
    m_title->setWordWrap(true);
    top->addWidget(m_title, 1);
    m_blocked = new DSBadge(QString(), DS::red(), body);
    m_blocked->setObjectName(u"memberBlocked"_s);
    top->addWidget(m_blocked, 0, Qt::AlignVCenter);
    col->addLayout(top);
    m_roleLine = ui::secondaryText(T::caption, body);
    m_roleLine->setObjectName(u"memberRole"_s);
    col->addWidget(m_roleLine);
    m_role = new DSPickerField<QString>(QString(), std::nullopt, {}, {}, body);
    m_role->setObjectName(u"memberRolePicker"_s);
    col->addWidget(m_role);
    m_branch = new DSPickerField<QString>(QString(), std::nullopt, {}, {}, body);
    m_branch->setObjectName(u"memberBranchPicker"_s);
    col->addWidget(m_branch);
    m_accessHeader = new DSRow(u"lock_outlined"_s, QString(), QString(), nullptr, [this] {
        if (m_actions.expand)
            m_actions.expand(memberId());
    }, body);
    m_accessHeader->setObjectName(u"memberAccess"_s);
    col->addWidget(m_accessHeader);
    m_accessBox = new QWidget(body);
    auto* access = ui::column(m_accessBox);
    // Rows are made in the order of the accessSwitches table. bind pairs row i with entry i, so
    // the two loops must keep the same order.
    for (const txt::team::AccessSwitch& s : txt::team::accessSwitches) {
        const QString key = QString::fromLatin1(s.key);
        auto* row = new DSToggleRow(QString(), false, {}, m_accessBox);
        row->setObjectName(u"access:"_s + key);
        access->addWidget(row);
        m_accessRows.append(row);
    }
    col->addWidget(m_accessBox);
    // The buttons wrap on a narrow card.
    auto* buttons = new DSWrap(DS::Space::xs, body);
    // bind casts m_buttons back with a static_cast, so the object stored here has to stay a
    // DSWrap.
    m_buttons = buttons;
    m_status = new TextAction(QString(), [this] {
        if (m_actions.toggleStatus)
            m_actions.toggleStatus(memberId());
    }, m_buttons);
    m_status->setObjectName(u"memberStatus"_s);
    m_makeOwner = new TextAction(QString(), [this] {
        if (m_actions.makeOwner)
            m_actions.makeOwner(memberId());
    }, m_buttons);
    m_makeOwner->setObjectName(u"memberMakeOwner"_s);
    m_dismiss = new TextAction(QString(), [this] {
        if (m_actions.dismiss)
            m_actions.dismiss(memberId());
    }, m_buttons);
    m_dismiss->setObjectName(u"memberDismiss"_s);
    m_dismiss->setColor([] { return DS::red(); });
    col->addWidget(m_buttons);
    // The base class was constructed without a child; it gets the body here, once the body is
    // complete.
    setChild(body);
}

QString MemberCard::memberId() const
{
    return jr::idText(m_data.member, "id"_L1);
}

void MemberCard::bind(const Data& data)
{
    // Stored before anything else, because memberId() and the references below read from m_data.
    m_data = data;
    const bool ru = isRussian;
    const QJsonObject& m = m_data.member;
    const org::Controls& c = m_data.controls;
    const QString role = jr::idText(m, "role"_L1);
    const bool suspended = m.value("status"_L1) == u"suspended"_s;
    m_title->setPlain(org::memberTitle(m));
    m_blocked->setText(txt::team::blocked(ru));
    m_blocked->setColor(DS::red());
    m_blocked->setVisible(suspended);
    m_roleLine->setPlain(roleTitle(role, ru));
    // The line and the drop-down exclude each other: controlsFor does not set roleShown together
    // with ownerCard or roleLine.
    m_roleLine->setVisible(c.ownerCard || c.roleLine);

    // The handlers below capture this copy, because they outlive the call and the next bind
    // overwrites m_data.
    const QString id = memberId();
    m_role->setVisible(c.roleShown);
    m_role->setLabel(txt::team::role(ru));
    m_role->setItems(roleItems(c.roles, ru));
    m_role->setValue(role);
    // The handler is replaced on every bind. Setting an empty one while busy, or when the role may
    // not be changed, keeps a callback from an earlier bind from starting a request.
    if (c.roleEnabled && !m_data.busy)
        m_role->setOnChanged([this, id](const QString& r) {
            if (m_actions.role)
                m_actions.role(id, r);
        });
    else
        m_role->setOnChanged({});

    m_branch->setVisible(c.branchShown);
    m_branch->setLabel(txt::team::branch(ru));
    m_branch->setItems(branchItems(m_data.branches));
    // The reply may list several branches, but the drop-down shows the first one. With none listed
    // the value is empty.
    const QJsonArray branchIds = m.value("branchIds"_L1).toArray();
    const QString first = branchIds.isEmpty() ? QString() : branchIds.first().toString();
    m_branch->setValue(first);
    if (c.branchShown && !m_data.busy)
        m_branch->setOnChanged([this, id](const QString& b) {
            if (m_actions.branch)
                m_actions.branch(id, b);
        });
    else
        m_branch->setOnChanged({});

    m_accessHeader->setVisible(c.accessShown);
    m_accessHeader->setTitle(txt::team::accessAtWork(ru));
    // The switches need both the permission and an opened header. The opened state comes from the
    // screen with the data, so it outlasts a redraw.
    m_accessBox->setVisible(c.accessShown && m_data.expanded);
    const QJsonObject access = m.value("access"_L1).toObject();
    for (qsizetype i = 0; i < m_accessRows.size(); ++i) {
        const txt::team::AccessSwitch& s = txt::team::accessSwitches[i];
        const QString key = QString::fromLatin1(s.key);
        DSToggleRow* row = m_accessRows.at(i);
        row->setTitle(QString::fromUtf16(ru ? s.ru : s.en));
        // A key that is missing or not a boolean shows as off.
        row->setValue(access.value(key).toBool());
        if (c.accessShown && !m_data.busy)
            row->setOnChanged([this, id, key](bool on) {
                if (m_actions.access)
                    m_actions.access(id, key, on);
            });
        else
            row->setOnChanged({});
    }

    // The label names the change, not the state: a suspended member gets the restoring text and
    // any other status the blocking one. toggleStatus makes the same choice.
    m_status->setLabel(suspended ? txt::team::restoreAccess(ru) : txt::team::blockAccess(ru));
    m_status->setVisible(c.blockShown);
    m_makeOwner->setLabel(txt::team::makeOwner(ru));
    m_makeOwner->setVisible(c.makeOwnerShown);
    m_dismiss->setLabel(txt::team::dismiss(ru));
    m_dismiss->setVisible(c.dismissShown);
    QList<QWidget*> shown;
    for (TextAction* b : {m_status, m_makeOwner, m_dismiss}) {
        b->setActive(!m_data.busy);
        // isHidden tells what setVisible asked for just above. isVisible would be false for all
        // three while the card itself is not yet on the screen, and the row would come out empty.
        if (!b->isHidden())
            shown.append(b);
    }
    static_cast<DSWrap*>(m_buttons)->setWidgets(shown);
    m_buttons->setVisible(!shown.isEmpty());
}

// ---- the page ----

OrganizationTeamScreen::OrganizationTeamScreen(AppStore& store, QString organizationId, QWidget* parent)
    : QWidget(parent), m_store(store), m_organizationId(std::move(organizationId))
{
    setObjectName(u"OrganizationTeamScreen"_s);
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    bp.page->setBottomPadding(DS::Space::xxl);
    m_errorLine = ui::wrappedText(T::caption);
    m_errorLine->setObjectName(u"orgError"_s);
    m_errorLine->setColorFn([] { return DS::red(); });
    bp.page->addBlock(m_errorLine);
    m_membersBox = new QWidget;
    m_membersBox->setObjectName(u"orgMembers"_s);
    m_membersLayout = ui::column(m_membersBox, DS::Space::m);
    bp.page->addBlock(m_membersBox);
    m_invitationsBox = new QWidget;
    m_invitationsBox->setObjectName(u"orgInvitations"_s);
    m_invitationsLayout = ui::column(m_invitationsBox, DS::Space::m);
    bp.page->addBlock(m_invitationsBox);
    bp.page->addBlock(buildInviteForm());
    // Sets the texts before any data has arrived; the render methods treat missing members as an
    // empty list.
    refresh();
}

QWidget* OrganizationTeamScreen::buildInviteForm()
{
    m_inviteForm = new QWidget;
    m_inviteForm->setObjectName(u"inviteForm"_s);
    auto* col = ui::column(m_inviteForm, DS::Space::m);
    m_inviteHeader = new DSText(QString(), T::headline, m_inviteForm);
    m_inviteHeader->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_inviteHeader);
    m_invitePhone = new DSField(QString(), 1, m_inviteForm);
    m_invitePhone->setObjectName(u"invitePhone"_s);
    m_invitePhone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    // Each edit redraws the form, so the button becomes usable with the ninth digit and stops
    // being so when one is deleted.
    m_invitePhone->setOnChanged([this](const QString&) { renderInviteForm(); });
    col->addWidget(m_invitePhone);
    m_inviteName = new DSField(QString(), 1, m_inviteForm);
    m_inviteName->setObjectName(u"inviteName"_s);
    col->addWidget(m_inviteName);
    m_inviteRolePicker = new DSPickerField<QString>(QString(), std::nullopt, {}, [this](const QString& role) {
        // An empty choice falls back to "staff", so clearing the drop-down does not leave the
        // invitation without a role.
        m_inviteRole = role.isEmpty() ? u"staff"_s : role;
        renderInviteForm();
    }, m_inviteForm);
    m_inviteRolePicker->setObjectName(u"inviteRole"_s);
    col->addWidget(m_inviteRolePicker);
    m_inviteBranchPicker = new DSPickerField<QString>(QString(), std::nullopt, {}, [this](const QString& id) {
        m_inviteBranch = id;
        renderInviteForm();
    }, m_inviteForm);
    m_inviteBranchPicker->setObjectName(u"inviteBranch"_s);
    col->addWidget(m_inviteBranchPicker);
    // This first handler does not last: renderInviteForm sets it again on each redraw and takes it
    // away while the phone is too short or a request runs.
    m_inviteButton = new DSButton(QString(), DS::st::primary, [this] { invite(); }, m_inviteForm);
    m_inviteButton->setObjectName(u"inviteSend"_s);
    col->addWidget(m_inviteButton);
    m_inviteNote = ui::secondaryText(T::micro, m_inviteForm);
    col->addWidget(m_inviteNote);
    return m_inviteForm;
}

void OrganizationTeamScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The first load after the first frame.
    if (!m_loadStarted) {
        // Show events come again whenever the page reappears, and the flag keeps them from loading
        // anew. The timer has the screen as its context object, so the call is dropped if the
        // screen is destroyed first.
        m_loadStarted = true;
        QTimer::singleShot(0, this, [this] { load(); });
    }
}

QList<std::pair<QString, QString>> OrganizationTeamScreen::branchChoices() const
{
    QList<std::pair<QString, QString>> out;
    for (const Salon& s : m_store.branches())
        out.append({s.id, s.name});
    return out;
}

std::optional<QJsonObject> OrganizationTeamScreen::memberById(const QString& id) const
{
    // Searches the latest reply, not the data bound to a card, so an id whose member has since
    // been terminated or has left the reply gives none. The result is a copy that stays valid when
    // m_members is replaced.
    if (!m_members)
        return std::nullopt;
    for (const QJsonObject& m : org::shownMembers(*m_members)) {
        if (jr::idText(m, "id"_L1) == id)
            return m;
    }
    return std::nullopt;
}

void OrganizationTeamScreen::refresh()
{
    // Redraws from the stored state and sends no request, so it can follow any change of m_busy,
    // m_error, m_members or m_myRole.
    const bool ru = isRussian;
    m_bar->setTitle(txt::team::rolesTitle(ru));
    m_errorLine->setPlain(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    renderMembers();
    renderInvitations();
    renderInviteForm();
}

void OrganizationTeamScreen::renderMembers()
{
    const QList<QJsonObject> members = m_members ? org::shownMembers(*m_members) : QList<QJsonObject>();
    const std::optional<Account>& account = m_store.account();
    // Without an account the digits are empty, and isOwn then matches no member.
    const QString mine = digitsOf(account ? account->phone : QString());
    const QList<std::pair<QString, QString>> branches = branchChoices();
    // Cards are kept by member id and rebound instead of rebuilt. A redraw started inside a card's
    // own callback, as by the expand action, therefore does not destroy a card that is still
    // listed.
    QSet<QString> shown;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QJsonObject& m = members.at(i);
        const QString id = jr::idText(m, "id"_L1);
        // There is one card for each id. A repeated entry would bind the same card a second time,
        // and one without an id could not be addressed by any action.
        if (id.isEmpty() || shown.contains(id))
            continue;
        shown.insert(id);
        MemberCard* card = m_cards.value(id);
        if (!card) {
            MemberCard::Actions a;
            // The parameters are copies on purpose: starting a request redraws at once, and bind
            // then replaces the handler whose captured id was passed in.
            a.role = [this](QString member, QString role) { changeRole(member, role); };
            a.branch = [this](QString member, QString branch) { changeBranch(member, branch); };
            a.access = [this](QString member, QString key, bool on) { changeAccess(member, key, on); };
            a.toggleStatus = [this](QString member) { toggleStatus(member); };
            a.makeOwner = [this](QString member) { makeOwner(member); };
            a.dismiss = [this](QString member) { dismiss(member); };
            a.expand = [this](QString member) {
                // remove returns false when the id was not in the set, so the pair of calls flips
                // the state.
                if (!m_expanded.remove(member))
                    m_expanded.insert(member);
                refresh();
            };
            card = new MemberCard(std::move(a), m_membersBox);
            m_cards.insert(id, card);
        }
        MemberCard::Data data;
        data.member = m;
        data.controls = org::controlsFor(m_myRole, m, org::isOwn(m, mine));
        data.busy = m_busy;
        data.expanded = m_expanded.contains(id);
        data.branches = branches;
        card->bind(data);
        // In the server's order.
        if (m_membersLayout->indexOf(card) != int(shown.size()) - 1) {
            m_membersLayout->removeWidget(card);
            m_membersLayout->insertWidget(int(shown.size()) - 1, card);
        }
        card->show();
    }
    // Cards whose member is no longer shown are removed. erase returns the next position, so the
    // iterator is advanced by hand only when nothing was erased.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!shown.contains(it.key())) {
            ui::retire(it.value());
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    m_membersBox->setVisible(!m_cards.isEmpty());
}

void OrganizationTeamScreen::renderInvitations()
{
    const bool ru = isRussian;
    const QList<QJsonObject> pending = m_members ? org::pendingInvitations(*m_members) : QList<QJsonObject>();
    // Read-only for anyone who does not run the people.
    const bool mayRevoke = org::runsPeople(m_myRole);
    QList<std::array<QString, 3>> shown;
    for (const QJsonObject& i : pending)
        shown.append({jr::idText(i, "id"_L1), jr::idText(i, "phone"_L1), jr::idText(i, "role"_L1)});
    m_invitationsBox->setVisible(!pending.isEmpty());
    // Unlike the cards, these rows are rebuilt as a whole. The key holds the language, whether
    // revoking is possible right now, and each invitation's id, phone and role; when changed()
    // returns false the present rows stay.
    if (!m_invitationsShown.changed({ru, mayRevoke && !m_busy, std::move(shown)}))
        return;
    ui::clearLayout(m_invitationsLayout);
    if (pending.isEmpty())
        return;
    auto* header = new DSSectionHeader(txt::team::waitingAnswer(ru), QString(), {}, m_invitationsBox);
    m_invitationsLayout->addWidget(header);
    for (const QJsonObject& i : pending) {
        const QString id = jr::idText(i, "id"_L1);
        auto* body = new QWidget;
        auto* row = ui::row(body, DS::Space::s);
        auto* text = new DSText(phoneText(jr::idText(i, "phone"_L1)) + u" · "_s + roleTitle(jr::idText(i, "role"_L1), ru),
                                T::callout, body);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        if (mayRevoke) {
            auto* revokeButton = new TextAction(txt::team::revoke(ru), [this, id] { revoke(id); }, body);
            revokeButton->setObjectName(u"revoke:"_s + id);
            revokeButton->setColor([] { return DS::red(); });
            // Setting this once is enough, because a flip of m_busy changes the key above and the
            // row is built again.
            revokeButton->setActive(!m_busy);
            row->addWidget(revokeButton, 0, Qt::AlignVCenter);
        }
        auto* card = new DSCard(body, m_invitationsBox);
        card->setObjectName(u"invitation:"_s + id);
        m_invitationsLayout->addWidget(card);
    }
}

void OrganizationTeamScreen::renderInviteForm()
{
    const bool ru = isRussian;
    // Only someone who runs the people invites; before the first load the role is not known.
    m_inviteForm->setVisible(org::runsPeople(m_myRole));
    m_inviteHeader->setPlain(txt::team::invite(ru));
    m_invitePhone->setLabel(txt::team::invitePhone(ru));
    m_inviteName->setLabel(txt::team::inviteName(ru));
    m_inviteRolePicker->setLabel(txt::team::role(ru));
    m_inviteRolePicker->setItems(roleItems(org::handableRoles(m_myRole), ru));
    m_inviteRolePicker->setValue(m_inviteRole);
    const QList<std::pair<QString, QString>> branches = branchChoices();
    m_inviteBranchPicker->setLabel(txt::team::branch(ru));
    m_inviteBranchPicker->setItems(branchItems(branches));
    m_inviteBranchPicker->setValue(m_inviteBranch.value_or(QString()));
    // The branch picked earlier is kept while the drop-down is hidden for a manager, but
    // inviteBranchIds leaves it out of what is sent.
    m_inviteBranchPicker->setVisible(m_inviteRole != u"manager");
    m_inviteButton->setLabel(txt::team::invite(ru));
    m_inviteButton->setLoading(m_busy);
    // The condition is evaluated anew on each redraw. An empty function leaves the button with
    // nothing to call, and invite repeats the same check before it sends.
    m_inviteButton->setOnPressed(org::inviteEnabled(m_invitePhone->text(), m_busy) ? std::function<void()>([this] { invite(); })
                                                                                   : std::function<void()>());
    m_inviteNote->setPlain(txt::team::inviteNote(ru));
}

// ---- loading ----

void OrganizationTeamScreen::load()
{
    // A load asked for while something runs is dropped, not queued.
    if (!m_busy)
        runLoad();
}

QCoro::Task<> OrganizationTeamScreen::runLoad()
{
    const QPointer<OrganizationTeamScreen> self(this);
    // Sets the flag around loadNow for a plain load. runAction calls loadNow directly, because it
    // already holds the flag and load would then do nothing.
    m_busy = true;
    refresh();
    co_await loadNow();
    if (!self)
        co_return;
    m_busy = false;
    refresh();
}

QCoro::Task<std::optional<CallError>> OrganizationTeamScreen::loadNow()
{
    // Neither tests nor changes m_busy, so the caller must hold it across the whole call, as
    // runLoad and runAction do.
    const QPointer<OrganizationTeamScreen> self(this);
    std::optional<CallError> failure;
    const OrganizationReply members = co_await m_store.organizationOps().members(m_organizationId);
    if (!self)
        co_return failure;
    if (members.error) {
        failure = members.error;
    } else {
        // Kept at once, whatever comes next.
        m_members = members.value;
        // The user's role comes from this second request. If it fails, the new members are shown
        // with the controls of the role known before, together with the error.
        const OrganizationReply organization = co_await m_store.organizationOps().organization(m_organizationId);
        if (!self)
            co_return failure;
        if (organization.error)
            failure = organization.error;
        else
            m_myRole = org::myRoleOf(organization.value);
    }
    // The user's own salon is preselected only while no branch is set, so a later load does not
    // override a choice made in the form.
    if (!failure && !m_inviteBranch) {
        if (const auto own = m_store.ownSalon())
            m_inviteBranch = own->id;
    }
    // A load that succeeds also clears the error left by an earlier action or load.
    if (failure)
        m_error = platformErrorTextFull(*failure, isRussian);
    else
        m_error.reset();
    // Drawn while m_busy is still set, so the new data appears with its controls off; the caller
    // clears the flag and draws again.
    refresh();
    co_return failure;
}

// ---- actions ----

void OrganizationTeamScreen::run(Action action, std::function<void()> onDone)
{
    // Nothing waits between this test and the setting of the flag in runAction, so two actions
    // cannot both get through.
    if (!m_busy)
        runAction(std::move(action), std::move(onDone));
}

QCoro::Task<> OrganizationTeamScreen::runAction(Action action, std::function<void()> onDone)
{
    // Both functions are taken by value, which keeps the action's closure and the operations
    // object it captured in this coroutine's frame while the returned task runs.
    const QPointer<OrganizationTeamScreen> self(this);
    m_busy = true;
    refresh();
    std::optional<CallError> error = co_await action();
    if (!self)
        co_return;
    // After a failure nothing is loaded again. The last refresh binds the cards to the old reply,
    // which puts a changed drop-down or switch back to the value the server gave.
    if (error) {
        m_error = platformErrorTextFull(*error, isRussian);
    } else {
        // Called before the loading, so the form is cleared even when the loads that follow fail.
        if (onDone)
            onDone();
        co_await m_store.accountOps().refreshAccess();
        if (!self)
            co_return;
        // The user's own role is read again here, so after a hand-over of ownership the controls
        // follow the new role.
        co_await loadNow();
        if (!self)
            co_return;
    }
    m_busy = false;
    refresh();
}

QCoro::Task<> OrganizationTeamScreen::confirmThen(QString title, QString message, Action action)
{
    const QPointer<OrganizationTeamScreen> self(this);
    // Stays false when the sheet throws, so a failure counts as a refusal. The texts and the
    // action are held by value because the caller returns while the sheet is still open.
    bool sure = false;
    try {
        sure = co_await confirmAction(this, txt::team::yes(isRussian), title, message);
    } catch (...) {
        ui::reportCaught("OrganizationTeamScreen::confirmThen");
    }
    // m_busy is not set while the sheet is open. run tests it again, and a confirmed action is
    // dropped if another request started in the meantime.
    if (self && sure)
        run(std::move(action));
}

void OrganizationTeamScreen::changeRole(const QString& memberId, const QString& role)
{
    const auto m = memberById(memberId);
    // Picking the role the member already has sends nothing.
    if (!m || jr::idText(*m, "role"_L1) == role)
        return;
    run([ops = m_store.organizationOps(), memberId, role] { return ops.setMemberRole(memberId, role); });
}

void OrganizationTeamScreen::changeBranch(const QString& memberId, const QString& branchId)
{
    run([ops = m_store.organizationOps(), memberId, branchId] { return ops.setMemberBranch(memberId, branchId); });
}

void OrganizationTeamScreen::changeAccess(const QString& memberId, const QString& key, bool on)
{
    run([ops = m_store.organizationOps(), memberId, key, on] { return ops.setMemberAccess(memberId, key, on); });
}

void OrganizationTeamScreen::toggleStatus(const QString& memberId)
{
    const auto m = memberById(memberId);
    if (!m)
        return;
    // The new status follows the latest reply: suspended becomes active, and any other status, a
    // missing one included, becomes suspended.
    const QString status = m->value("status"_L1) == u"suspended"_s ? u"active"_s : u"suspended"_s;
    run([ops = m_store.organizationOps(), memberId, status] { return ops.setMemberStatus(memberId, status); });
}

void OrganizationTeamScreen::makeOwner(const QString& memberId)
{
    const auto m = memberById(memberId);
    // run tests m_busy as well; testing it here keeps a sheet from opening for an action that
    // could not start.
    if (!m || m_busy)
        return;
    const bool ru = isRussian;
    // Ownership is transferred by organisation and phone, not by member id. The phone is copied
    // into the closure now, so a reload during the question does not alter whom it names.
    confirmThen(txt::team::handOverTitle(ru), txt::team::handOverMessage(ru),
                [ops = m_store.organizationOps(), org = m_organizationId, phone = jr::idText(*m, "phone"_L1)] {
                    return ops.transferOwnership(org, phone);
                });
}

void OrganizationTeamScreen::dismiss(const QString& memberId)
{
    if (!memberById(memberId) || m_busy)
        return;
    const bool ru = isRussian;
    // The reason is sent along with the request, in the interface language at the time the sheet
    // opens.
    confirmThen(txt::team::dismissTitle(ru), txt::team::dismissMessage(ru),
                [ops = m_store.organizationOps(), memberId, reason = txt::team::dismissReason(ru)] {
                    return ops.terminate(memberId, reason);
                });
}

void OrganizationTeamScreen::revoke(const QString& invitationId)
{
    // No question is asked first. The row goes away when the reload no longer lists the invitation
    // as pending, not by a local removal.
    run([ops = m_store.organizationOps(), invitationId] { return ops.revokeInvitation(invitationId); });
}

void OrganizationTeamScreen::invite()
{
    if (!org::runsPeople(m_myRole) || !org::inviteEnabled(m_invitePhone->text(), m_busy))
        return;
    // The texts are copied now, so typing while the request runs does not change it. The phone is
    // passed as typed, although inviteEnabled counts its digits only.
    OrganizationInvite invitation{m_invitePhone->text(), m_inviteName->text(), m_inviteRole,
                                  org::inviteBranchIds(m_inviteRole, m_inviteBranch.value_or(QString()))};
    run([ops = m_store.organizationOps(), org = m_organizationId, invitation] { return ops.invite(org, invitation); },
        [this] {
            // Runs on success only, so a failed invitation keeps its texts for another try. The
            // role and branch stay chosen for the next one.
            m_invitePhone->setText(QString());
            m_inviteName->setText(QString());
        });
}
