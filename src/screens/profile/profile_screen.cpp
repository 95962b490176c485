/*
 * Shows the signed-in account with its rows, settings and account deletion. The constructor builds
 * the widgets once, mostly without text, and refresh() then writes the store's state and the
 * current language into them, so it can run any number of times. Row taps arrive as keys in
 * openRow, which pushes a screen directly or goes through openWork for the work group. Editing the
 * name and deleting the account are coroutines: the screen may be destroyed while they wait, so
 * they hold a QPointer to it and test that before touching a member again.
 */
#include "screens/profile/profile_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_account.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_picker.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/client/client_openers.h"
#include "screens/profile/blocked_screen.h"
#include "screens/profile/favorites_screen.h"
#include "screens/profile/notifications_screen.h"
#include "screens/profile/professional_profile_screen.h"
#include "screens/profile/reviews_screens.h"
#include "screens/profile/work_account_screen.h"
#include "screens/profile/deletion_code.h"
#include "screens/profile/profile_openers.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"
#include "screens/profile/work_section.h"
#include "screens/schedule/schedule_openers.h"
#include "ui/launch.h"
#include "ui/shell/sign_out.h"
#include "screens/staff/staff_openers.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include <memory>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

// The account's name with a small pencil: one button that opens the name sheet.
class NameButton final : public DSPressable {
public:
    explicit NameButton(QWidget* parent = nullptr) : DSPressable(parent)
    {
        setMinimumHeight(DS::Height::touch);
        QHBoxLayout* row = ui::row(this, DS::Space::s);
        m_text = new DSText(QString(), T::title, this);
        m_text->setWordWrap(true);
        row->addWidget(m_text, 1, Qt::AlignVCenter);
        row->addWidget(new DSIconView(u"edit"_s, 18, [] { return DS::palette().inkSecondary; }, this), 0,
                       Qt::AlignVCenter);
    }
    // The label is the only copy of the name: accessibleText() reads it back, so without a name
    // the "Add your name" prompt is what gets announced.
    void setName(const QString& name) { m_text->setPlain(name); }
    QString name() const { return m_text->plain(); }

    QString accessibleText() const override { return m_text->plain(); }
    QString accessibleDescription() const override { return t::editName(); }
    bool accessibleMergesChildren() const override { return true; }

protected:
    // The text and the pencil are child widgets that paint themselves. Only the ink layer and the
    // focus ring are drawn here, with the same corner radius so that their outlines agree.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), DS::Radius::small, DS::Radius::small);
        paintInkLayer(p, shape, DS::palette().ink);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()), DS::Radius::small);
    }

private:
    DSText* m_text;
};

namespace {

// Lets openRow choose a screen by type alone; a Screen used here must have a static push that
// takes the context and the store.
template <typename Screen>
void push(QWidget* context, AppStore& store)
{
    Screen::push(context, store);
}

} // namespace

ProfileScreen::ProfileScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"ProfileScreen"_s);
    DSPage* page = ui::fullPage(this);
    m_heading = new DSText(QString(), T::largeTitle);
    m_heading->setAccessibleRole(QAccessible::Heading);
    page->addBlock(m_heading);
    page->addBlock(buildAccount());
    m_work = new WorkSection(store);
    page->addBlock(m_work);
    // The four groups share this handler and pass nothing but the key, so a key must not mean
    // different things in two groups.
    const auto open = [this](const QString& key) { openRow(key); };
    m_blocked = new RowGroup(open);
    page->addBlock(m_blocked);
    m_account = new RowGroup(open);
    page->addBlock(m_account);
    m_workRows = new RowGroup(open);
    page->addBlock(m_workRows);
    m_mine = new RowGroup(open);
    page->addBlock(m_mine);
    page->addBlock(buildSettings());
    page->addBlock(buildEnd());
    // Comes last because it writes through the widget pointers set above, including those that the
    // build methods fill in; an earlier call would meet null ones.
    refresh();
}

QWidget* ProfileScreen::buildAccount()
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::l);
    m_avatar = new DSAvatar(QString(), 68, body);
    m_avatar->setDecorative(true);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(DS::Space::xs);
    m_name = new NameButton(body);
    m_name->setObjectName(u"editName"_s);
    m_name->setOnTap([this] { ui::launch("ProfileScreen::editName", editName()); });
    texts->addWidget(m_name);
    m_phone = ui::secondaryText(T::callout, body);
    m_phone->setObjectName(u"phone"_s);
    texts->addWidget(m_phone);
    QHBoxLayout* badges = ui::row(DS::Space::s);
    m_modeBadge = new DSBadge(QString(), DS::palette().accent, body);
    m_modeBadge->setObjectName(u"modeBadge"_s);
    badges->addWidget(m_modeBadge);
    m_roleBadge = new DSBadge(QString(), DS::blue(), body);
    m_roleBadge->setObjectName(u"roleBadge"_s);
    badges->addWidget(m_roleBadge);
    badges->addStretch(1);
    texts->addSpacing(DS::Space::xxs);
    texts->addLayout(badges);
    row->addLayout(texts, 1);
    return new DSCard(body);
}

QWidget* ProfileScreen::buildSettings()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::s);
    m_appHeader = groupHeading(w);
    col->addWidget(m_appHeader);
    auto* body = new QWidget;
    QVBoxLayout* fields = ui::column(body, DS::Space::m);
    // The value is the answer to "Russian?", true or false, matching the items set in
    // renderSettings. The callback only tells the store; the shown value is set from the store on
    // refresh.
    m_language = new DSPickerField<bool>(QString(), std::nullopt, {}, [this](const bool& russian) {
        m_store.setLanguage(russian);
    });
    m_language->setObjectName(u"language"_s);
    fields->addWidget(m_language);
    m_theme = new DSPickerField<ThemeMode>(QString(), std::nullopt, {}, [this](const ThemeMode& mode) {
        m_store.setTheme(mode);
    });
    m_theme->setObjectName(u"theme"_s);
    fields->addWidget(m_theme);
    col->addWidget(new DSCard(body));
    return w;
}

QWidget* ProfileScreen::buildEnd()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_signOut = new DSButton(QString(), DS::st::secondary, [this] { askToSignOut(this, m_store, true); });
    m_signOut->setObjectName(u"signOut"_s);
    m_signOut->setIcon(u"logout"_s);
    col->addWidget(m_signOut);
    // Started without ui::launch: deleteAccount itself catches and reports what its dialogs and
    // requests throw.
    m_delete = new DSButton(QString(), DS::st::secondaryDestructive, [this] { deleteAccount(); });
    m_delete->setObjectName(u"deleteAccount"_s);
    col->addWidget(m_delete);
    return w;
}

QStringList ProfileScreen::rowKeys() const
{
    QStringList keys;
    for (const RowGroup* g : {m_blocked, m_account, m_workRows, m_mine}) {
        // isVisibleTo asks whether the group would show if this screen did, so the keys can be
        // read even while the screen itself is hidden.
        if (g->isVisibleTo(this))
            keys << g->keys();
    }
    return keys;
}

// Also called by deleteAccount at its start and end, to switch the delete button's loading state.
void ProfileScreen::refresh()
{
    m_heading->setPlain(t::title());
    renderAccount();
    m_work->refresh();
    renderRows();
    renderSettings();
}

void ProfileScreen::renderAccount()
{
    const std::optional<Account>& account = m_store.account();
    const QString name = account ? account->name.trimmed() : QString();
    const bool work = m_store.workMode();
    m_avatar->setName(name);
    // A name of spaces only is trimmed to nothing: the button then invites the user to add one,
    // while the avatar is given the empty name and not the prompt.
    m_name->setName(name.isEmpty() ? t::addName() : name);
    m_phone->setPlain(account ? phoneText(account->phone) : QString());
    // Badge colours are plain values, not functions, so they are set again on each refresh to
    // follow the palette.
    m_modeBadge->setColor(DS::palette().accent);
    m_modeBadge->setText(work ? t::workModeBadge() : t::clientBadge());
    const bool hasRole = account && account->role.has_value();
    // The role matters only in work mode; a director who switches to client mode sees the client
    // badge alone.
    m_roleBadge->setVisible(work && hasRole);
    if (hasRole) {
        // Roles other than director and admin are labelled as master.
        const SalonRole role = *account->role;
        m_roleBadge->setText(role == SalonRole::director ? t::director()
                             : role == SalonRole::admin  ? t::administrator()
                                                         : t::master());
    }
    m_roleBadge->setColor(DS::blue());
}

void ProfileScreen::renderRows()
{
    const bool ru = isRussian;
    const bool work = m_store.workMode();
    // The screen only gathers counts and flags; profile::tabRows decides from them which rows the
    // blocked, account and own groups get.
    profile::TabFacts facts;
    facts.signedIn = m_store.signedIn();
    facts.workMode = work;
    facts.invitations = m_store.invitations().size();
    facts.notices = m_store.clientNotices().size();
    facts.favorites = m_store.favorites().size();
    const profile::TabRows rows = profile::tabRows(facts);
    m_blocked->setRows(QString(), rows.blocked);
    m_account->setRows(QString(), rows.account);
    // Stays empty in client mode, and RowGroup hides itself when it gets no rows.
    QList<RowContent> workRows;
    if (work) {
        // Only key, icon, title and count are given; with no badge text, RowGroup::fill hides the
        // badge.
        for (const profile::WorkRow& r : profile::workRows(m_store, ru))
            workRows.append({r.key, r.icon, r.title, r.count});
    }
    m_workRows->setRows(work ? profile::workGroupTitle(m_store, ru) : QString(), workRows);
    m_mine->setRows(t::mine(), rows.mine);
}

void ProfileScreen::renderSettings()
{
    // Labels and items are set again on each refresh, because a language switch changes their
    // wording while the widgets stay.
    m_appHeader->setPlain(t::app());
    m_language->setLabel(t::language());
    // Each language is named in itself, so a reader can find their own whichever one is in force.
    m_language->setItems({{true, u"Русский"_s}, {false, u"English"_s}});
    m_language->setValue(m_store.isRussian());
    m_theme->setLabel(t::theme());
    m_theme->setItems({{ThemeMode::system, t::themeSystem()},
                       {ThemeMode::light, t::themeLight()},
                       {ThemeMode::dark, t::themeDark()}});
    m_theme->setValue(m_store.themeMode());
    m_signOut->setLabel(t::signOut());
    m_delete->setLabel(t::deleteAccount());
    // Taken from m_deleting and not from the tap, so a refresh caused by a store change in the
    // middle of a deletion keeps the button loading.
    m_delete->setLoading(m_deleting.busy());
}

void ProfileScreen::openRow(const QString& key)
{
    if (key == u"blocked")
        push<BlockedScreen>(this, m_store);
    else if (key == u"workAccount")
        push<WorkAccountScreen>(this, m_store);
    else if (key == u"masterProfile")
        push<ProfessionalProfileScreen>(this, m_store);
    else if (key == u"workReviews")
        push<WorkReviewsScreen>(this, m_store);
    else if (key == u"notifications")
        push<NotificationsScreen>(this, m_store);
    else if (key == u"favorites")
        push<FavoritesScreen>(this, m_store);
    else if (key == u"myReviews")
        push<MyReviewsScreen>(this, m_store);
    else {
        // Work rows are worked out afresh at the tap, so a key that the store's current state no
        // longer yields opens nothing.
        for (const profile::WorkRow& r : profile::workRows(m_store, isRussian)) {
            if (r.key == key)
                openWork(r.target);
        }
    }
}

void ProfileScreen::openWork(profile::WorkTarget target)
{
    switch (target) {
    case profile::WorkTarget::verification:
        pushBusinessVerificationScreen(this, m_store, m_store.currentOrganizationId());
        break;
    case profile::WorkTarget::page:
        // Without a salon of one's own there is no page to show, and the tap does nothing; the
        // works case below does the same without a worker.
        if (const std::optional<Salon> own = m_store.ownSalon())
            pushSalonScreen(m_store, this, *own, true);
        break;
    case profile::WorkTarget::branches:
        pushBranchesScreen(this, m_store);
        break;
    case profile::WorkTarget::services:
        pushSalonServicesScreen(this, m_store);
        break;
    case profile::WorkTarget::hours:
        pushWorkingHoursScreen(this, m_store);
        break;
    case profile::WorkTarget::works:
        if (const std::optional<Worker> me = m_store.myWorker())
            pushWorkerPhotosScreen(this, m_store, me->id);
        break;
    case profile::WorkTarget::team:
        pushTeamScreen(this, m_store);
        break;
    case profile::WorkTarget::payroll:
        pushPayrollScreen(this, m_store);
        break;
    }
}

QCoro::Task<> ProfileScreen::editName()
{
    const QPointer<ProfileScreen> self(this);
    const std::optional<Account>& account = m_store.account();
    // Shared between the field's callback, which writes each edit, and this coroutine, which reads
    // the result after the sheet, when the field may be gone. It starts from the stored name, so
    // saving without typing keeps that text.
    auto name = std::make_shared<QString>(account ? account->name : QString());
    SheetBody body = [name](QWidget* sheet, std::function<void()>) -> QWidget* {
        auto* field = new DSField(t::fullName(), 1, sheet);
        field->setObjectName(u"nameField"_s);
        field->setText(*name);
        field->setAutofocus(true);
        field->setOnChanged([name](const QString& text) { *name = text; });
        return field;
    };
    const QList<ConfirmChoice<bool>> choices{{t::save(), true, false}};
    const std::optional<bool> chosen = co_await showConfirmSheet<bool>(this, choices, t::yourName(), QString(), body);
    // A sheet closed without a choice yields no value and counts as false; only Save goes on.
    if (!self || !chosen.value_or(false))
        co_return;
    const QString trimmed = name->trimmed();
    // Checked after trimming, so "   " is refused like an empty field and the account keeps its
    // old name.
    if (trimmed.isEmpty()) {
        showToast(this, t::nameEmpty(), ToastKind::error);
        co_return;
    }
    co_await m_store.accountOps().updateName(trimmed);
    // The screen may have gone during the request. The name is updated all the same; only the
    // toast is left out.
    if (self)
        showToast(this, t::nameSaved(trimmed));
}


QCoro::Task<> ProfileScreen::deleteAccount()
{
    // One deletion at a time: a second tap while the dialog or a request is open returns at once.
    if (m_deleting.busy())
        co_return;
    const QPointer<ProfileScreen> self(this);
    // Marks the deletion busy before the refresh, which is what puts the button into its loading
    // state.
    const quint64 ticket = m_deleting.begin();
    refresh();
    try {
        const std::optional<Account>& account = m_store.account();
        const QString message = profile::deletionMessage(account ? account->role : std::nullopt, isRussian);
        const bool sure = co_await confirmAction(this, t::deleteAccount(), t::deleteAccountTitle(), message);
        if (self && sure)
            co_await confirmDeletion();
    } catch (...) {
        // An exception is reported and goes no further, so the code below still ends the busy
        // state and the button comes back.
        ui::reportCaught("ProfileScreen::deleteAccount");
    }
    // The order matters: m_deleting belongs to the screen, so self is tested before end() is
    // called on it.
    if (!self || !m_deleting.end(ticket))
        co_return;
    refresh();
}

// Runs after the user has agreed in deleteAccount, whose catch also takes what is thrown here. A
// code that was sent must be typed in; if the answer is noCode, the deletion is requested straight
// away; with neither, it stops with a message.
QCoro::Task<> ProfileScreen::confirmDeletion()
{
    const QPointer<ProfileScreen> self(this);
    const DeletionCodeResult asked = co_await m_store.accountOps().requestDeletionCode();
    if (!self)
        co_return;
    if (!asked.sent && !asked.noCode) {
        showToast(this, profile::deletionErrorText(u"offline"_s, isRussian), ToastKind::error);
        co_return;
    }
    QString code;
    if (asked.sent) {
        // No value means that the code dialog was left without an answer; nothing is deleted then.
        const std::optional<QString> typed =
            co_await askDeletionCode(this, t::accountCodeMessage(), t::deleteForever(), asked.debugCode);
        if (!self || !typed)
            co_return;
        code = *typed;
    }
    // A value here is an error to translate for the user; no value means success.
    const std::optional<QString> error = co_await m_store.accountOps().deleteAccount(code);
    // Deleted: the store has signed out and the root shows sign-in.
    if (self && error)
        showToast(this, profile::deletionErrorText(*error, isRussian), ToastKind::error);
}
