/*
 * Shows a workspace's staff as a list and carries out the actions its rows offer. refresh()
 * gathers the store's state into plain inputs, has the team logic turn them into a view, and then
 * rebinds the rows or resets the list. The list calls the delegate methods, which read that kept
 * view, so a row index holds good only until the next refresh. Actions travel the other way: a row
 * passes a member's id, and a coroutine awaits the store's operation and reports in a toast. A
 * shared set of busy ids keeps these changes to one at a time for each member.
 */
#include "screens/staff/team_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_organization.h"
#include "core/ops_staff.h"
#include "core/values.h"
#include "kit/controls/ds_button.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/client/client_openers.h"
#include "screens/common/platform_errors.h"
#include "screens/staff/add_staff_sheet.h"
#include "screens/staff/staff_openers.h"
#include "screens/staff/staff_pages.h"
#include "screens/staff/staff_texts.h"
#include "screens/staff/worker_row.h"
#include "ui/launch.h"
#include "ui/platform/platform.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The kinds widgetKind() reports and createWidget() is asked for. Rows drawn by paintRow() report
// -1 instead.
enum WidgetKind { workerKind = 0, addKind = 1 };

constexpr int pad = DS::Space::m;

} // namespace

// Header blocks are added in the order they appear above the rows. The delegate is set once the
// header widgets exist, and refresh() comes last because it writes to all of them.
TeamScreen::TeamScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"TeamScreen"_s);
    const ListPage page = listPageWithBar(this, u"teamList"_s);
    m_bar = page.bar;
    m_list = page.list;

    m_inviteCaption = ui::secondaryText(T::caption);
    m_inviteCaption->setObjectName(u"inviteCaption"_s);
    m_list->addHeaderBlock(m_inviteCaption);
    m_list->addHeaderBlock(buildRolesCard());
    // This container only holds the place in the header; renderTexts() fills it when there is
    // first an empty state to show.
    m_empty = new QWidget;
    m_empty->setObjectName(u"emptyStaff"_s);
    ui::column(m_empty);
    m_list->addHeaderBlock(m_empty);
    m_list->setDelegate(this);
    refresh();
}

TeamScreen::~TeamScreen()
{
    // The list lives in this widget's tree, so it is deleted by QWidget's destructor, after this
    // class's own members are gone. Detaching here keeps it from calling a delegate whose view no
    // longer exists.
    m_list->setDelegate(nullptr);
}

QWidget* TeamScreen::buildRolesCard()
{
    m_rolesRow = new DSRow(u"admin_panel_settings"_s, QString(), QString(), nullptr, [this] {
        // Read at the tap, so the page opens for the organisation that is current then and not for
        // the one at construction.
        const QString org = m_store.currentOrganizationId();
        pushOrganizationTeamScreen(this, m_store, org);
    });
    m_rolesRow->setObjectName(u"rolesRow"_s);
    auto* card = new DSCard(m_rolesRow);
    card->setPadding(QMargins());
    m_rolesCard = card;
    return card;
}

// Takes one snapshot of what the team logic needs, so that it works on values and not on the
// store. Without an account the role stays unset and the phone digits come from an empty string.
team::Inputs TeamScreen::inputs() const
{
    team::Inputs in;
    const std::optional<Account>& account = m_store.account();
    in.viewer.role = account ? account->role : std::nullopt;
    in.viewer.staffRights = m_store.can(u"team"_s);
    in.viewer.phoneDigits = digitsOf(account ? account->phone : QString());
    in.branches = m_store.branches();
    // Counted from the copy made just above, so the branches have to be filled in first.
    in.viewer.branchCount = in.branches.size();
    in.runsBusiness = m_store.runsBusiness();
    in.solo = m_store.isSoloWorkspace();
    in.hasWorkplace = m_store.currentWorkplace().has_value();
    in.salonStaff = m_store.salonStaff();
    in.workers = m_store.workers();
    return in;
}

// Touches the list as little as possible: not at all when view, stars, viewer, language and theme
// are unchanged, by rebinding when the row ids match one for one, and by a reset otherwise. With
// five rows whose ids stay the same, rowsChanged(0, 4) runs; a sixth row makes the sizes differ
// and resets the list.
void TeamScreen::refresh()
{
    const team::Inputs in = inputs();
    team::View view = team::viewOf(in);
    // The reviews' figures, worked out again only when the store holds another list of reviews
    // (the kept copy also keeps the list it was made from alive, so "the same" cannot mislead).
    QHash<QString, team::Stars> stars = m_stars;
    if (!m_store.reviews().isSharedWith(m_starsFrom) || m_starsFrom.isEmpty()) {
        m_starsFrom = m_store.reviews();
        stars = team::starsByWorker(m_starsFrom);
    }
    const bool ru = isRussian;
    // Runs before the early return and takes the new view as an argument, because m_view still
    // holds the old one here.
    renderTexts(view);
    // Nothing new: the rows stay as they are.
    if (view == m_view && stars == m_stars && in.viewer == m_viewer && ru == m_russian && isDark == m_dark)
        return;
    // Has to happen before m_view is replaced. Ids are compared position by position, so two
    // members who swap places count as different rows.
    bool sameRows = view.items.size() == m_view.items.size();
    for (int i = 0; sameRows && i < view.items.size(); ++i)
        sameRows = team::rowIdOf(view, i) == team::rowIdOf(m_view, i);
    // The kept state is replaced before the list is told, since the delegate methods it calls,
    // such as count() and bindWidget(), read these fields.
    m_view = std::move(view);
    m_stars = std::move(stars);
    m_viewer = in.viewer;
    m_russian = ru;
    m_dark = isDark;
    // An empty view goes to the reset, as its range would run from 0 to -1.
    if (sameRows && !m_view.items.isEmpty()) {
        // The same rows: the ones in view are bound again and the heights asked again.
        m_list->rowsChanged(0, int(m_view.items.size()) - 1);
    } else {
        ++m_resets;
        m_list->reset();
    }
}

void TeamScreen::renderTexts(const team::View& view)
{
    const bool ru = isRussian;
    m_bar->setTitle(txt::team::title(ru));
    m_list->setAccessibleName(txt::team::title(ru));
    m_inviteCaption->setPlain(txt::team::inviteCaption(ru));
    m_inviteCaption->setVisible(view.inviteCaption);
    m_rolesRow->setTitle(txt::team::rolesTitle(ru));
    m_rolesRow->setSubtitle(txt::team::rolesSubtitle(ru));
    m_rolesCard->setVisible(view.rolesCard);
    m_empty->setVisible(view.emptyState);
    // The order of the test matters: the memo is asked only while the empty state shows, so a
    // language switch made while it is hidden is still noticed when it next appears.
    if (view.emptyState && m_emptyShown.changed(ru)) {
        auto* empty = new DSEmpty(u"groups_outlined"_s, txt::team::noStaff(ru), txt::team::workSolo(ru));
        ui::clearLayout(m_empty->layout());
        m_empty->layout()->addWidget(empty);
        empty->show();
    }
}

// Searches the store's present workers and not the kept view, so an action sees the member as they
// are now. The result is a copy, or nullopt for an id that is gone.
std::optional<Worker> TeamScreen::workerById(const QString& id) const
{
    for (const Worker& w : m_store.workers()) {
        if (w.id == id)
            return w;
    }
    return std::nullopt;
}

// Prefers the salon named by the worker's providerId and falls back to the store's own salon when
// there is no id or no such salon. The result can still be empty; rowData() and isActivatable()
// then mark the row as one that does not open.
std::optional<Salon> TeamScreen::placeOf(const Worker& worker) const
{
    if (worker.providerId) {
        if (auto place = m_store.salonById(*worker.providerId))
            return place;
    }
    return m_store.ownSalon();
}

WorkerRow* TeamScreen::rowOf(const QString& workerId) const
{
    for (WorkerRow* row : m_list->findChildren<WorkerRow*>()) {
        // A hidden row widget can still carry the member last bound to it, so it must not count as
        // a match.
        if (!row->isHidden() && row->data().worker.id == workerId)
            return row;
    }
    return nullptr;
}

// Language, viewer and stars are those kept by the last refresh(), so that a row bound later, on
// scrolling, agrees with the rows already in view.
WorkerRowData TeamScreen::rowData(const Worker& w) const
{
    const bool ru = m_russian;
    WorkerRowData d;
    d.worker = w;
    d.form = team::rowForm(m_viewer, w);
    // The second line holds the phone or the role, not both; accessibleText() adds the role when
    // the phone has taken its place.
    d.second = d.form.showsPhone ? phoneText(w.phone) : team::roleText(w.salonRole, ru);
    d.services = w.services.join(u", "_s);
    d.photos = w.photos.size();
    d.stats = team::statsLine(m_stars.value(w.id), d.photos, ru);
    d.opens = placeOf(w).has_value();
    if (d.form.moveLink)
        d.moveTargets = team::moveTargets(m_store.branches(), w);
    return d;
}

// ---- what the rows do ----

void TeamScreen::openMaster(const QString& workerId)
{
    const auto w = workerById(workerId);
    if (!w)
        return;
    if (const auto place = placeOf(*w))
        pushMasterScreen(m_store, this, *w, *place, {}, false);
}

void TeamScreen::openPhotos(const QString& workerId)
{
    pushWorkerPhotosScreen(this, m_store, workerId);
}

// Does nothing when the member is gone, the phone has no digits or the platform offers no
// launcher. The plus sign is put back in front of the bare digits: 15550100 becomes tel:+15550100
// for a call and sms:+15550100 for a message.
void TeamScreen::contact(const QString& workerId, bool call)
{
    const auto w = workerById(workerId);
    const QString digits = w ? digitsOf(w->phone) : QString();
    UrlLauncher* launcher = Platform::urlLauncher();
    if (digits.isEmpty() || !launcher)
        return;
    launcher->open(QUrl((call ? u"tel:+"_s : u"sms:+"_s) + digits, QUrl::StrictMode));
}

void TeamScreen::changeRole(const QString& workerId, SalonRole role)
{
    const auto w = workerById(workerId);
    // The role it has already: nothing to send.
    if (!w || w->salonRole == role || m_busy.contains(workerId))
        return;
    runRole(workerId, role);
}

// The arguments are taken by value because the coroutine runs on after the caller's strings may be
// gone. The guarded pointer turns null when the screen is deleted during the wait, and after that
// no member may be touched. The other coroutines here follow the same pattern.
QCoro::Task<> TeamScreen::runRole(QString workerId, SalonRole role)
{
    const QPointer<TeamScreen> self(this);
    // Read before the wait, since the store may hold other data afterwards. An unknown id gives an
    // empty name, which affects the toast but does not stop the request.
    const QString name = workerById(workerId).value_or(Worker{}).name;
    // Marked before the coroutine first suspends, so that a second tap already meets the check in
    // the calling method.
    m_busy.insert(workerId);
    const bool done = co_await m_store.staffOps().setWorkerRole(workerId, role);
    if (!self)
        co_return;
    m_busy.remove(workerId);
    // Read after the wait, so the toast follows a language switch made in the meantime.
    const bool ru = isRussian;
    if (done)
        showToast(this, txt::team::roleChanged(ru) + u": "_s + team::firstWord(name) + u" — "_s + team::roleText(role, ru));
    else
        showToast(this, txt::team::roleNotChanged(ru), ToastKind::error);
}

void TeamScreen::move(const QString& workerId, const QString& branchId)
{
    if (!m_busy.contains(workerId))
        runMove(workerId, branchId);
}

QCoro::Task<> TeamScreen::runMove(QString workerId, QString branchId)
{
    const QPointer<TeamScreen> self(this);
    const QString name = workerById(workerId).value_or(Worker{}).name;
    const QString branch = m_store.salonById(branchId).value_or(Salon{}).name;
    m_busy.insert(workerId);
    // Unlike setWorkerRole(), which answers with success, this answers with an error, so an empty
    // optional means the move was done.
    const std::optional<QString> error = co_await m_store.staffOps().moveWorker(workerId, branchId);
    if (!self)
        co_return;
    m_busy.remove(workerId);
    const bool ru = isRussian;
    if (error)
        showToast(this, team::staffErrorText(*error, ru), ToastKind::error);
    else
        showToast(this, team::firstWord(name) + u" → "_s + branch + u". "_s + txt::team::movedKept(ru));
}

void TeamScreen::remove(const QString& workerId)
{
    if (!m_busy.contains(workerId))
        runRemove(workerId);
}

// Waits twice, for the answer and for the deletion. The member stays busy through both, so no role
// change or move can start for them from this screen while the question is open.
QCoro::Task<> TeamScreen::runRemove(QString workerId)
{
    const QPointer<TeamScreen> self(this);
    const QString name = workerById(workerId).value_or(Worker{}).name;
    const bool ru = isRussian;
    m_busy.insert(workerId);
    bool sure = false;
    // A confirmation that ends in an exception is reported and leaves sure false, so it counts as
    // a refusal and nothing is deleted.
    try {
        sure = co_await confirmAction(this, txt::team::removeAction(ru), txt::team::removeTitle(ru, name),
                                      txt::team::removeMessage(ru));
    } catch (...) {
        ui::reportCaught("TeamScreen::runRemove");
    }
    if (!self)
        co_return;
    if (!sure) {
        m_busy.remove(workerId);
        co_return;
    }
    const std::optional<QString> error = co_await m_store.staffOps().deleteWorker(workerId);
    if (!self)
        co_return;
    m_busy.remove(workerId);
    // The language is read again for the toasts, because ru dates from before the question was
    // asked.
    if (error)
        showToast(this, team::staffErrorText(*error, isRussian), ToastKind::error);
    else
        showToast(this, txt::team::removed(isRussian) + u": "_s + name, ToastKind::info);
}

void TeamScreen::toggleAccess(const QString& workerId)
{
    if (!m_busy.contains(workerId))
        runToggle(workerId);
}

// Finds the member's membership first, because the status is set by the membership's id and not by
// the worker's. While the screen lives, each exit after the insert must take the id out of m_busy,
// or the row's later changes would be ignored.
QCoro::Task<> TeamScreen::runToggle(QString workerId)
{
    const QPointer<TeamScreen> self(this);
    const QString org = m_store.currentOrganizationId();
    // Without an organisation there is no membership to change.
    if (org.isEmpty()) {
        showToast(this, txt::team::notAccepted(isRussian), ToastKind::info);
        co_return;
    }
    m_busy.insert(workerId);
    const OrganizationReply members = co_await m_store.organizationOps().members(org);
    if (!self)
        co_return;
    if (members.error) {
        m_busy.remove(workerId);
        showToast(this, platformErrorTextFull(*members.error, isRussian), ToastKind::error);
        co_return;
    }
    const std::optional<team::Membership> membership = team::membershipOf(members.value, workerId);
    if (!membership) {
        m_busy.remove(workerId);
        showToast(this, txt::team::notAccepted(isRussian), ToastKind::info);
        co_return;
    }
    // The new status is derived from the one just received, not from anything this screen keeps.
    const QString status = team::toggledStatus(membership->status);
    const std::optional<CallError> error = co_await m_store.organizationOps().setMemberStatus(membership->id, status);
    if (!self)
        co_return;
    m_busy.remove(workerId);
    const bool ru = isRussian;
    if (error)
        showToast(this, platformErrorTextFull(*error, ru), ToastKind::error);
    else
        showToast(this, status == u"suspended" ? txt::team::accessBlocked(ru) : txt::team::accessRestored(ru));
}

void TeamScreen::addStaff()
{
    showAddStaffSheet(this, m_store);
}

// ---- the list ----

int TeamScreen::count() const { return int(m_view.items.size()); }

// Must agree with what is drawn or placed in the row later. For the add button, for example, this
// gives DS::Space::l plus the button's height, and widgetRect() takes the same DS::Space::l off
// the top, which leaves the button its full height.
int TeamScreen::rowHeight(int row, int width) const
{
    const team::Item& item = m_view.items.at(row);
    switch (item.kind) {
    case team::ItemKind::worker: {
        // What decides the height, without building the row's texts.
        const Worker& w = m_view.staff.at(item.index);
        WorkerRowData d;
        d.form = team::rowForm(m_viewer, w);
        // WorkerRow::heightFor() asks only whether services and stats are empty, so a dash stands
        // in for the real text. These conditions must hold exactly when rowData() yields text, or
        // the row would come out too short or too tall.
        d.services = w.services.isEmpty() ? QString() : u"-"_s;
        d.stats = m_stars.value(w.id).count > 0 || !w.photos.isEmpty() ? u"-"_s : QString();
        return WorkerRow::heightFor(d);
    }
    case team::ItemKind::branch:
        return DS::Space::l + lineHeight(T::headline()) + DS::Space::s;
    case team::ItemKind::emptyBranch:
        return 2 * DS::Space::l + lineHeight(T::caption());
    case team::ItemKind::addButton:
        return DS::Space::l + DS::Height::button;
    case team::ItemKind::caption:
        break;
    }
    // The caption wraps, so this is the one height that depends on the width. Text and style have
    // to be the ones paintRow() uses.
    return DS::Space::l + wrappedHeight(txt::team::rolesCaption(m_russian), T::caption(), width);
}

void TeamScreen::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState&) const
{
    const team::Item& item = m_view.items.at(row);
    const Palette& c = DS::palette();
    switch (item.kind) {
    case team::ItemKind::branch: {
        // Takes off the space that rowHeight() added above and below, which leaves one headline
        // line.
        const QRect line = rect.adjusted(0, DS::Space::l, 0, -DS::Space::s);
        const QString count = QString::number(item.count);
        const TextStyle small = T::caption();
        // Rounded up so that the count is not squeezed: an advance of 12.3 reserves 13 pixels, and
        // the branch name ends DS::Space::s before them.
        const int countWidth = int(std::ceil(QFontMetricsF(small.font).horizontalAdvance(count)));
        paintTextLine(p, QRectF(line.adjusted(0, 0, -countWidth - DS::Space::s, 0)),
                      m_view.branches.at(item.index).name, T::headline().font, c.ink);
        p.setFont(small.font);
        p.setPen(c.inkSecondary);
        p.drawText(QRectF(line), Qt::AlignRight | Qt::AlignVCenter, count);
        break;
    }
    case team::ItemKind::emptyBranch:
        paintTextLine(p, QRectF(rect.adjusted(DS::Space::l, 0, -DS::Space::l, 0)), txt::team::noStaffInBranch(m_russian),
                      T::caption().font, c.inkSecondary);
        break;
    case team::ItemKind::caption:
        p.setFont(T::caption().font);
        p.setPen(c.inkSecondary);
        p.drawText(QRectF(rect.adjusted(0, DS::Space::l, 0, 0)), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   txt::team::rolesCaption(m_russian));
        break;
    // These rows are covered by their own widgets, so there is nothing to paint.
    case team::ItemKind::worker:
    case team::ItemKind::addButton:
        break;
    }
}

// Puts into words what a row shows, skipping empty parts so that no stray commas are read out. A
// branch called Centre with a count of 4 gives "Centre, 4".
QString TeamScreen::accessibleText(int row) const
{
    const team::Item& item = m_view.items.at(row);
    switch (item.kind) {
    case team::ItemKind::worker: {
        const WorkerRowData d = rowData(m_view.staff.at(item.index));
        QStringList parts{d.worker.name, d.second};
        if (d.form.showsPhone)
            parts << team::roleText(d.worker.salonRole, m_russian);
        for (const QString& s : {d.services, d.stats}) {
            if (!s.isEmpty())
                parts << s;
        }
        return parts.join(u", "_s);
    }
    case team::ItemKind::branch:
        return m_view.branches.at(item.index).name + u", "_s + QString::number(item.count);
    case team::ItemKind::emptyBranch:
        return txt::team::noStaffInBranch(m_russian);
    case team::ItemKind::addButton:
        return txt::team::addStaff(m_russian);
    case team::ItemKind::caption:
        break;
    }
    return txt::team::rolesCaption(m_russian);
}

DSListFrame TeamScreen::frame(int row) const
{
    const team::ItemKind kind = m_view.items.at(row).kind;
    return kind == team::ItemKind::worker || kind == team::ItemKind::emptyBranch ? DSListFrame::card
                                                                                 : DSListFrame::plain;
}

// Starts the divider under the row's texts: padding, the 44 pixel avatar and padding again.
// WorkerRow::place() uses the same sum for its text column, so the two must change together.
int TeamScreen::dividerIndent(int) const { return pad + 44 + pad; }

// A member's row takes the focus even when it has no page to open; isActivatable() decides that
// separately.
bool TeamScreen::isFocusable(int row) const { return m_view.items.at(row).kind == team::ItemKind::worker; }

bool TeamScreen::isActivatable(int row) const
{
    const team::Item& item = m_view.items.at(row);
    return item.kind == team::ItemKind::worker && placeOf(m_view.staff.at(item.index)).has_value();
}

void TeamScreen::activate(int row)
{
    // The range is checked first because isActivatable() indexes the view with at(), which needs a
    // valid row.
    if (row < 0 || row >= m_view.items.size() || !isActivatable(row))
        return;
    openMaster(m_view.staff.at(m_view.items.at(row).index).id);
}

QString TeamScreen::rowId(int row) const
{
    // The same ids that refresh() compares to choose between rebinding and a reset.
    return team::rowIdOf(m_view, row);
}

int TeamScreen::widgetKind(int row) const
{
    switch (m_view.items.at(row).kind) {
    case team::ItemKind::worker:
        return workerKind;
    case team::ItemKind::addButton:
        return addKind;
    default:
        return -1;
    }
}

// Makes a widget that shows no member yet. The callbacks receive the id the row holds when they
// are used, so one WorkerRow can be bound to different members over time.
QWidget* TeamScreen::createWidget(int kind, QWidget* parent)
{
    if (kind == addKind) {
        auto* add = new DSButton(QString(), DS::st::primary, [this] { addStaff(); }, parent);
        add->setObjectName(u"addStaff"_s);
        add->setIcon(u"person_add"_s);
        return add;
    }
    WorkerRow::Actions actions;
    // The lambdas take their ids by value, so the string stays valid even if the action leads to
    // the row being bound again.
    actions.role = [this](QString id, SalonRole role) { changeRole(id, role); };
    actions.move = [this](QString id, QString branch) { move(id, branch); };
    actions.remove = [this](QString id) { remove(id); };
    actions.toggleAccess = [this](QString id) { toggleAccess(id); };
    actions.photos = [this](QString id) { openPhotos(id); };
    actions.contact = [this](QString id, bool call) { contact(id, call); };
    return new WorkerRow(std::move(actions), parent);
}

void TeamScreen::bindWidget(int row, QWidget* widget)
{
    const team::Item& item = m_view.items.at(row);
    if (item.kind == team::ItemKind::addButton) {
        static_cast<DSButton*>(widget)->setLabel(txt::team::addStaff(m_russian));
        return;
    }
    // The cast relies on the widget having been created for the kind that widgetKind() reports for
    // this row.
    static_cast<WorkerRow*>(widget)->bind(rowData(m_view.staff.at(item.index)));
}

QRect TeamScreen::widgetRect(int row, const QRect& rowRect) const
{
    if (m_view.items.at(row).kind == team::ItemKind::addButton)
        return rowRect.adjusted(0, DS::Space::l, 0, 0);
    return rowRect;
}
