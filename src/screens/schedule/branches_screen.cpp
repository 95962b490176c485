/*
 * Shows the user's branches, the archived places with a way to restore them, and a form that opens
 * a new branch. The widgets are built once with empty texts, and refresh() fills all of them from
 * the store and from three pieces of local state: m_error, m_adding and m_opening. Taps lead to
 * the store, either directly for switching or through the coroutines change(), close() and open()
 * for the rest. Each coroutine reports its outcome through setError(), which also redraws the
 * screen, and each checks that the screen still exists after a wait before touching it.
 */
#include "screens/schedule/branches_screen.h"

#include "core/app_store.h"
#include "core/ops_staff.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/ds_menu.h"
#include "kit/overlays/navigator.h"
#include "screens/client/salon_cards.h"
#include "screens/common/platform_errors.h"
#include "screens/schedule/schedule_blocks.h"
#include "screens/schedule/schedule_texts.h"
#include "ui/launch.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace schedule;

namespace {

namespace t = txt::schedule;

constexpr int logoSize = 44;

QString entryLabel(BranchAction a, bool ru)
{
    switch (a) {
    case BranchAction::hide: return t::hide(ru);
    case BranchAction::publish: return t::publish(ru);
    case BranchAction::close: return t::closeBranch(ru);
    case BranchAction::remove: return t::deleteBranch(ru);
    case BranchAction::restore: return t::restore(ru);
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new action has no label here.
    return {};
}

} // namespace

// One branch: the logo, the name, the address and the staff, the badges and the ⋮ menu. A tap
// makes it the branch the workspace works in.
class BranchRow final : public DSPressable {
public:
    // The tap and menu handlers read m_id when they fire, not when they are connected. render()
    // can therefore give the row its branch after construction, and must do so before the row is
    // used. The ⋮ button passes itself along as the widget the menu is anchored to.
    BranchRow(std::function<void(const QString&)> onTap, std::function<void(const QString&, QWidget*)> onMenu,
              QWidget* parent = nullptr)
        : DSPressable(parent)
    {
        QHBoxLayout* row = ui::row(this, DS::Space::m);
        row->setContentsMargins(0, DS::Space::s, 0, DS::Space::s);
        m_logo = new SalonLogo(Salon(), logoSize);
        row->addWidget(m_logo, 0, Qt::AlignVCenter);
        QVBoxLayout* texts = ui::column(DS::Space::xxs);
        m_name = new DSText(QString(), T::callout);
        m_name->setMaxLines(1);
        m_address = ui::secondaryText(T::caption);
        m_staff = ui::secondaryText(T::caption);
        texts->addWidget(m_name);
        texts->addWidget(m_address);
        texts->addWidget(m_staff);
        row->addLayout(texts, 1);
        m_open = new DSBadge(QString(), DS::green());
        m_hidden = new DSBadge(QString(), DS::orange());
        row->addWidget(m_open, 0, Qt::AlignVCenter);
        row->addWidget(m_hidden, 0, Qt::AlignVCenter);
        m_more = new DSIconButton(u"more_vert"_s);
        m_more->setPlain(true);
        m_more->setCircleSize(40);
        m_more->setOnTap([this, onMenu] { onMenu(m_id, m_more); });
        row->addWidget(m_more, 0, Qt::AlignVCenter);
        setOnTap([this, onTap] { onTap(m_id); });
    }

    void render(const Salon& s, int staff, bool current, bool first, bool ru)
    {
        m_id = s.id;
        m_first = first;
        setObjectName(u"branch_"_s + s.id);
        m_more->setObjectName(u"branchMore_"_s + s.id);
        m_logo->setSalon(s);
        m_name->setPlain(s.name);
        m_address->setPlain(s.addressLine());
        m_address->setVisible(!s.addressLine().isEmpty());
        m_staff->setPlain(t::staffCount(ru, staff));
        m_open->setText(t::openBadge(ru));
        m_open->setColor(DS::green());
        m_open->setVisible(current);
        m_hidden->setText(t::hiddenBadge(ru));
        m_hidden->setColor(DS::orange());
        m_hidden->setVisible(s.hidden);
        m_more->setTooltip(t::branchMore(ru));
        // The row is read out as one phrase: name, address if there is one, staff count, then the
        // badges that are visible. The last parts are read back from the child widgets, so this
        // has to come after their texts are set.
        QStringList spoken{s.name};
        if (!s.addressLine().isEmpty())
            spoken << s.addressLine();
        spoken << m_staff->plain();
        if (current)
            spoken << m_open->accessibleText();
        if (s.hidden)
            spoken << m_hidden->accessibleText();
        setAccessibleName(spoken.join(u", "_s));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), DS::Radius::control, DS::Radius::control);
        paintInkLayer(p, shape, DS::palette().ink);
        if (!m_first) {
            p.setPen(QPen(DS::palette().hairline, 0.6));
            // The divider sits at the top of each row but the first, and starts at the logo's 44
            // plus the row's spacing, which is where the texts begin.
            p.drawLine(QPointF(logoSize + DS::Space::m, 0.5), QPointF(width(), 0.5));
        }
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), DS::Radius::control);
    }

private:
    QString m_id;
    bool m_first = true;
    SalonLogo* m_logo;
    DSText* m_name;
    DSText* m_address;
    DSText* m_staff;
    DSBadge* m_open;
    DSBadge* m_hidden;
    DSIconButton* m_more;
};

// An archived place: its name and "Restore".
class ArchiveCard final : public DSCard {
public:
    // The base gets no child at first because the body can only be built here; setChild() hands it
    // over once it is complete. As in the branch row, the button reads m_id at the tap, so
    // render() has to come first.
    explicit ArchiveCard(std::function<void(const QString&)> onRestore, QWidget* parent = nullptr)
        : DSCard(nullptr, parent)
    {
        auto* body = new QWidget;
        QHBoxLayout* row = ui::row(body, DS::Space::m);
        m_name = ui::wrappedText(T::callout);
        row->addWidget(m_name, 1);
        m_restore = new TextAction(QString(), [this, onRestore] { onRestore(m_id); });
        m_restore->setMinimumHeight(DS::Height::touch);
        row->addWidget(m_restore, 0, Qt::AlignVCenter);
        setChild(body);
    }

    void render(const Salon& s, bool ru)
    {
        m_id = s.id;
        setObjectName(u"archived_"_s + s.id);
        m_restore->setObjectName(u"restore_"_s + s.id);
        m_name->setPlain(s.name);
        m_restore->setLabel(t::restore(ru));
    }

private:
    QString m_id;
    DSText* m_name;
    TextAction* m_restore;
};

// Blocks appear on the page in the order they are added: caption, branches, archive, new branch,
// error. The closing refresh() touches widgets from all of these blocks, so it must stay after the
// last one is created.
BranchesScreen::BranchesScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"BranchesScreen"_s);
    const ui::BarPage frame = ui::pageWithBar(this);
    m_bar = frame.bar;
    DSPage* page = frame.page;
    page->setMaxWidth(DS::Width::column);

    m_caption = ui::secondaryText(T::callout);
    page->addBlock(m_caption);

    auto* listBody = new QWidget;
    QVBoxLayout* listCol = ui::column(listBody);
    m_branches = new KeyedColumn(0);
    m_branches->setObjectName(u"branchList"_s);
    listCol->addWidget(m_branches);
    auto* card = new DSCard(listBody);
    card->setPadding(QMargins(DS::Space::m, DS::Space::xs, DS::Space::xs, DS::Space::xs));
    m_branchCard = card;
    page->addBlock(card);

    m_archive = new QWidget;
    m_archive->setObjectName(u"archive"_s);
    QVBoxLayout* archive = ui::column(m_archive, DS::Space::m);
    m_archiveHeaderSlot = ui::column();
    archive->addLayout(m_archiveHeaderSlot);
    m_archiveCards = new KeyedColumn(DS::Space::s);
    archive->addWidget(m_archiveCards);
    page->addBlock(m_archive);

    page->addBlock(buildNewBranch());
    m_errorLine = new DSText(QString(), T::caption);
    m_errorLine->setObjectName(u"branchError"_s);
    m_errorLine->setWordWrap(true);
    m_errorLine->setColorFn([] { return DS::red(); });
    m_errorLine->setAccessibleRole(QAccessible::AlertMessage);
    page->addBlock(m_errorLine);
    refresh();
}

// Builds both the "add" button and the form that replaces it; m_adding decides which of the two
// renderNewBranch() shows. Enter in the field and the form's button both call open(), which
// ignores a second call while the first is running.
QWidget* BranchesScreen::buildNewBranch()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_add = new DSButton(QString(), DS::st::secondary, [this] {
        m_adding = true;
        // The form is hidden until refresh() sees m_adding, so the redraw comes before the focus
        // request to have the field visible by then.
        refresh();
        m_name->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
    m_add->setObjectName(u"addBranch"_s);
    m_add->setIcon(u"add"_s);
    col->addWidget(m_add);
    m_form = new QWidget;
    QVBoxLayout* form = ui::column(m_form, DS::Space::s);
    m_name = new DSField(QString());
    m_name->setObjectName(u"branchName"_s);
    m_name->setOnSubmitted([this](const QString&) { open(); });
    form->addWidget(m_name);
    m_later = ui::secondaryText(T::caption);
    form->addWidget(m_later);
    m_openButton = new DSButton(QString(), DS::st::primary, [this] { open(); });
    m_openButton->setObjectName(u"openBranch"_s);
    form->addWidget(m_openButton);
    col->addWidget(m_form);
    return w;
}

QString BranchesScreen::errorText() const { return m_error; }

// An empty text clears the error. The full refresh is also what brings the lists up to date after
// an action, so callers use it on success too.
void BranchesScreen::setError(const QString& text)
{
    m_error = text;
    refresh();
}

void BranchesScreen::refresh()
{
    // Read once and passed down, so all parts of a redraw use the same language.
    const bool ru = isRussian;
    m_bar->setTitle(t::branches(ru));
    m_caption->setPlain(t::branchesCaption(ru));
    renderBranches(ru);
    renderArchive(ru);
    renderNewBranch(ru);
    m_errorLine->setPlain(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
}

void BranchesScreen::renderBranches(bool ru)
{
    const QList<Salon> branches = m_store.branches();
    const auto own = m_store.ownSalon();
    QStringList ids;
    for (const Salon& s : branches)
        ids.append(s.id);
    // The ids are the rows' keys; the first function builds a row and the second fills the one at
    // position i. The fill function captures the local lists by reference, so it may only run
    // during this call. The tap handler instead keeps nothing but an id and looks the branch up
    // when used, since the store may have changed by then.
    m_branches->sync(
        ids,
        [this](int) {
            return new BranchRow(
                [this](const QString& id) {
                    if (const auto s = m_store.salonById(id))
                        m_store.switchBranch(*s);
                },
                [this](const QString& id, QWidget* anchor) { openMenu(id, anchor); });
        },
        [&](QWidget* row, int i) {
            const Salon& s = branches.at(i);
            static_cast<BranchRow*>(row)->render(s, int(m_store.staffOf(s).size()), own && own->id == s.id, i == 0,
                                                 ru);
        });
}

void BranchesScreen::renderArchive(bool ru)
{
    const QList<Salon> archived = archiveOf(m_store.salons(), m_store.account(), m_store.homeSalon());
    m_archive->setVisible(!archived.isEmpty());
    // The header takes its title at construction, so it is made anew on the first pass and
    // whenever the language differs from the one it was built in. The slot layout keeps its place
    // above the cards during the swap.
    if (!m_archiveMade || m_archiveRussian != ru) {
        ui::clearLayout(m_archiveHeaderSlot);
        m_archiveHeader = new DSSectionHeader(t::archive(ru));
        m_archiveHeaderSlot->addWidget(m_archiveHeader);
        m_archiveRussian = ru;
        m_archiveMade = true;
    }
    QStringList ids;
    for (const Salon& s : archived)
        ids.append(s.id);
    m_archiveCards->sync(
        ids,
        [this](int) {
            return new ArchiveCard([this](const QString& id) { change(id, BranchAction::restore); });
        },
        [&](QWidget* card, int i) { static_cast<ArchiveCard*>(card)->render(archived.at(i), ru); });
}

void BranchesScreen::renderNewBranch(bool ru)
{
    m_add->setLabel(t::addBranch(ru));
    m_add->setVisible(!m_adding);
    m_form->setVisible(m_adding);
    m_name->setHint(t::branchNameHint(ru));
    m_name->lineEdit()->setAccessibleName(t::branchNameHint(ru));
    m_later->setPlain(t::branchLater(ru));
    m_openButton->setLabel(t::openBranch(ru));
    // The button's loading state is taken from m_opening only here, so open() has to redraw both
    // after beginning and after ending.
    m_openButton->setLoading(m_opening.busy());
}

void BranchesScreen::openMenu(const QString& branchId, QWidget* anchor)
{
    // One menu at a time for the whole screen, whichever row asked for it.
    if (m_menu)
        return;
    const auto branch = m_store.salonById(branchId);
    if (!branch)
        return;
    const bool ru = isRussian;
    const QList<BranchAction> actions = branchMenu(*branch, m_store.homeSalon());
    QList<DSPickerEntry> entries;
    for (BranchAction a : actions) {
        DSPickerEntry e{entryLabel(a, ru), QString()};
        e.destructive = a == BranchAction::close || a == BranchAction::remove;
        entries.append(e);
    }
    auto* menu = new DSMenu(entries, branch->name, anchor);
    menu->setObjectName(u"branchActions"_s);
    m_menu = menu;
    // The actions are captured in the order of the entries, so the chosen index picks the action
    // that was shown, even if the branch's state has changed since. Dismissals or other indexes
    // outside the list do nothing.
    connect(menu, &DSPickerPopup::chosen, this, [this, actions, branchId](int index) {
        if (m_menu)
            m_menu->close();
        if (index >= 0 && index < actions.size())
            act(branchId, actions.at(index));
    });
    menu->popup();
}

// Closing has its own path because it needs a second branch to be chosen; the other actions need
// only the branch's id.
void BranchesScreen::act(const QString& branchId, BranchAction action)
{
    if (action == BranchAction::close)
        close(branchId);
    else
        change(branchId, action);
}

// The id is taken by value because the coroutine goes on after the caller has returned, when a
// reference could point to a row's id that is gone or replaced.
QCoro::Task<> BranchesScreen::change(QString branchId, BranchAction action)
{
    const QPointer<BranchesScreen> self(this);
    try {
        const auto branch = m_store.salonById(branchId);
        const QString name = branch ? branch->name : QString();
        // Only deletion asks first. Backing out leaves before any call to the store, and an error
        // already on the screen stays there.
        if (action == BranchAction::remove) {
            const bool ru = isRussian;
            const bool sure =
                co_await confirmAction(this, t::deleteAction(ru), t::deleteTitle(ru, name), t::deleteMessage(ru));
            if (!self || !sure)
                co_return;
        }
        std::optional<CallError> error;
        switch (action) {
        case BranchAction::hide: error = co_await m_store.staffOps().hideBranch(branchId); break;
        case BranchAction::publish: error = co_await m_store.staffOps().publishBranch(branchId); break;
        case BranchAction::restore: error = co_await m_store.staffOps().restoreBranch(branchId); break;
        case BranchAction::remove: error = co_await m_store.staffOps().deleteBranch(branchId); break;
        // act() sends this action to close(); the case is here to keep the switch complete.
        case BranchAction::close: co_return;
        }
        if (!self)
            co_return;
        // No error means success, which clears the earlier message. The language is read again
        // because it may have changed during the wait.
        setError(error ? platformErrorTextFull(*error, isRussian) : QString());
    } catch (...) {
        ui::reportCaught("BranchesScreen::change");
    }
}

QCoro::Task<> BranchesScreen::close(QString branchId)
{
    const QPointer<BranchesScreen> self(this);
    try {
        const auto branch = m_store.salonById(branchId);
        if (!branch)
            co_return;
        // The places offered as the other side of the closing. With none there is nothing to
        // choose, so the sheet is not shown and the method ends silently.
        const QList<Salon> targets = closeTargets(m_store.branches(), *branch, m_store.homeSalon());
        if (targets.isEmpty())
            co_return;
        const bool ru = isRussian;
        QList<ConfirmChoice<QString>> choices;
        for (const Salon& s : targets)
            choices.append({t::closeChoice(ru, s.name), s.id, true});
        const std::optional<QString> target =
            co_await showConfirmSheet<QString>(this, choices, t::closeTitle(ru, branch->name), t::closeMessage(ru));
        // self is tested first, as the lines after it use members of the screen. An empty target
        // means the sheet gave no choice.
        if (!self || !target)
            co_return;
        // Only the id came back from the sheet, and the chosen place may have left the store while
        // it was open. The branch being closed is still the copy taken before the sheet.
        const auto to = m_store.salonById(*target);
        if (!to)
            co_return;
        const std::optional<QString> code = co_await m_store.staffOps().closeBranch(*branch, *to);
        if (!self)
            co_return;
        const bool now = isRussian;
        // No code means the branch was closed. Two refusals have texts of their own, and any other
        // code gets the general failure text.
        if (!code)
            setError(QString());
        else if (*code == u"has_future_bookings")
            setError(t::closeHasBookings(now, branch->name));
        else if (*code == u"main_salon")
            setError(t::mainSalon(now));
        else
            setError(t::closeFailed(now));
    } catch (...) {
        ui::reportCaught("BranchesScreen::close");
    }
}

QCoro::Task<> BranchesScreen::open()
{
    if (m_opening.busy())
        co_return;
    const QPointer<BranchesScreen> self(this);
    // The ticket ties the result to this run: after the wait, only a run whose ticket end()
    // accepts may change the form. The refresh below shows the button as loading and removes the
    // previous error.
    const quint64 ticket = m_opening.begin();
    m_error.clear();
    refresh();
    try {
        const std::optional<QString> code = co_await m_store.staffOps().openBranch(m_name->text().trimmed());
        if (!self || !m_opening.end(ticket))
            co_return;
        // Success folds the form away and empties the field for next time. On a refusal both are
        // left alone, so the typed name is still there for another try. end() has already run, so
        // the redraw in setError() also stops the loading state.
        if (!code) {
            m_adding = false;
            m_name->setText(QString());
            setError(QString());
        } else {
            setError(t::openFailed(isRussian));
        }
    } catch (...) {
        // An exception is shown like a refusal, and ending the ticket here frees the button for
        // another attempt.
        if (self && m_opening.end(ticket))
            setError(t::openFailed(isRussian));
    }
}
