/*
 * Shows one card with two alternative forms and picks between them by whether the account has a
 * role. Both forms are built once in the constructor, without most of their texts, and refresh
 * hides one and fills the other from the store. The button of the invitation starts
 * openApplication, which opens the application route, waits for its result and keeps m_applying
 * busy meanwhile. The mode switch writes straight to the store, and the section itself does not
 * listen to the store, so its owner has to call refresh after changes.
 */
#include "screens/profile/work_section.h"

#include "core/app_store.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_segmented.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/login/login_openers.h"
#include "screens/profile/profile_logic.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"
#include "ui/launch.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

// The tile, title and subtitle of the role form, read as one element.
class WorkSummary final : public QWidget, public AccessibleInfo {
public:
    using QWidget::QWidget;
    // Stores the text and nothing more, so refresh has to call it again after changing the title
    // or the subtitle.
    void setSpoken(const QString& text) { m_text = text; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_text; }
    bool accessibleMergesChildren() const override { return true; }

private:
    QString m_text;
};

// The closing refresh uses the widgets of both forms, so it must come after both build methods.
WorkSection::WorkSection(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"WorkSection"_s);
    QVBoxLayout* col = ui::column(this, DS::Space::s);
    m_heading = groupHeading(this);
    col->addWidget(m_heading);
    auto* body = new QWidget;
    QVBoxLayout* forms = ui::column(body);
    forms->addWidget(buildInvitation());
    forms->addWidget(buildRole());
    col->addWidget(new DSCard(body));
    refresh();
}

// Makes the widgets with empty texts. The label, the loading state and the press handler of the
// button all come from refresh, so it does nothing until then.
QWidget* WorkSection::buildInvitation()
{
    m_invitation = new QWidget;
    QVBoxLayout* col = ui::column(m_invitation, DS::Space::s);
    m_inviteTitle = ui::wrappedText(T::headline, m_invitation);
    col->addWidget(m_inviteTitle);
    m_inviteText = ui::secondaryText(T::callout, m_invitation);
    col->addWidget(m_inviteText);
    col->addSpacing(DS::Space::xs);
    m_open = new DSButton(QString(), {}, m_invitation);
    m_open->setObjectName(u"openWorkspace"_s);
    col->addWidget(m_open);
    return m_invitation;
}

// Builds the summary row and, below it, the mode switch. Tile and texts are children of m_summary,
// which speaks for them as a single element.
QWidget* WorkSection::buildRole()
{
    m_role = new QWidget;
    QVBoxLayout* col = ui::column(m_role);
    m_summary = new WorkSummary;
    m_summary->setObjectName(u"workSummary"_s);
    QHBoxLayout* row = ui::row(m_summary, DS::Space::m);
    m_tile = new DSIconTile(u"work_outline"_s, 36, m_summary);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_title = new DSText(QString(), T::headline, m_summary);
    m_title->setObjectName(u"workTitle"_s);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_subtitle = ui::secondaryText(T::caption, m_summary);
    m_subtitle->setObjectName(u"workSubtitle"_s);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    col->addWidget(m_summary);
    // Only builds without the desktop flag switch between the client and the work side.
    auto* modeRow = new QWidget;
    QVBoxLayout* mode = ui::column(modeRow);
    mode->setContentsMargins(0, DS::Space::m, 0, 0);
    // Index 0 is the client side and 1 the work side. The labels and the selection set in refresh
    // rely on the same order.
    m_mode = new DSSegmented(2, [this](int index) { m_store.setWorkMode(index == 1); }, modeRow);
    m_mode->setObjectName(u"workModeSwitch"_s);
    mode->addWidget(m_mode);
    col->addWidget(modeRow);
    // Hides the wrapping row and not just the switch, so that its top margin disappears too.
    modeRow->setVisible(!AppStore::isDesktop);
    return m_role;
}

// Asks for the widget's own hidden flag. isVisible would also be false while a parent is not shown
// yet, for example before the page opens.
bool WorkSection::showsRole() const { return !m_role->isHidden(); }

// Describes the role form. While the invitation is shown, refresh leaves this text, the subtitle
// and the hourglass flag as they were, so check showsRole first.
QString WorkSection::titleText() const { return m_title->plain(); }

QString WorkSection::subtitleText() const { return m_subtitle->plain(); }

void WorkSection::refresh()
{
    const bool ru = isRussian;
    const std::optional<Account>& account = m_store.account();
    // An account without a role is treated like no account: both get the invitation. Below the
    // early return the account can therefore be dereferenced without another test.
    const bool hasRole = account && account->role;
    m_heading->setPlain(t::work());
    m_invitation->setVisible(!hasRole);
    m_role->setVisible(hasRole);
    if (!hasRole) {
        m_inviteTitle->setPlain(t::provideServices());
        m_inviteText->setPlain(t::provideServicesText());
        m_open->setLabel(t::openWorkspace());
        // Follows m_applying, which is why openApplication calls refresh both after beginning and
        // after ending.
        m_open->setLoading(m_applying.busy());
        // A signed-out user sees the invitation, but the button has no handler.
        m_open->setOnPressed(m_store.signedIn() ? std::function<void()>([this] { openApplication(); })
                                                : std::function<void()>());
        return;
    }
    const std::optional<QString>& access = m_store.workAccess();
    m_hourglass = profile::workAccessPending(access);
    m_tile->setIcon(m_hourglass ? u"hourglass_empty"_s : u"work_outline"_s);
    const std::optional<QJsonObject> workplace = m_store.currentWorkplace();
    std::optional<QString> workplaceRole;
    // A role that is missing or not a string stays without a value, and workRoleTitle gets the
    // account's role beside it.
    if (workplace && workplace->value("role"_L1).isString())
        workplaceRole = workplace->value("role"_L1).toString();
    QString subtitle = profile::workRoleTitle(workplaceRole, account->role, m_store.workIndustry(), ru);
    // The access state is added only when it has a title, giving "role · state"; otherwise the
    // subtitle is the role alone, with no trailing dot.
    if (const std::optional<QString> status = profile::workAccessTitle(access, ru))
        subtitle += u" · "_s + *status;
    m_title->setPlain(profile::workTitle(m_store, ru));
    m_subtitle->setPlain(subtitle);
    // Built from the texts just set, so what is read aloud matches what is shown, with a comma
    // between title and subtitle.
    m_summary->setSpoken(m_title->plain() + u", "_s + subtitle);
    m_mode->setLabels({t::clientMode(), t::workMode()});
    m_mode->setSelected(m_store.workMode() ? 1 : 0);
}

// Does nothing when the section is not inside a navigator or when the application is already open,
// so a double press cannot push two routes.
QCoro::Task<> WorkSection::openApplication()
{
    Navigator* nav = Navigator::of(this);
    if (!nav || m_applying.busy())
        co_return;
    const QPointer<WorkSection> self(this);
    const quint64 ticket = m_applying.begin();
    refresh();
    // Stays empty if opening the route throws. The code below then treats that like going back:
    // the button is released and no toast appears. A result of true is silent too, and false
    // brings the error toast.
    RouteResult result;
    try {
        result = co_await nav->pushForResult(newBusinessApplication(m_store));
    } catch (...) {
        ui::reportCaught("WorkSection::openApplication");
    }
    // The section may have been destroyed while the route was open, so self is tested before the
    // member m_applying is used.
    if (!self || !m_applying.end(ticket))
        co_return;
    refresh();
    // Going back gives no result, which counts as success.
    if (result && !result->toBool())
        showToast(this, t::applicationFailed(), ToastKind::error);
}
