/*
 * Builds the locked page once and then refills it: the constructor makes the widgets with empty
 * texts, and render() writes texts, icon, visibility and rows from the moderation state and the
 * store. setWorkAccess() and refresh() are the two ways that state changes later, and both hand
 * over to render(). A short key such as "team" runs through the set-up list: render() collects the
 * keys, rebuildRows() makes a row of each, and openSection() turns a pressed key into a pushed
 * page. The first show starts the timer that keeps syncing the store.
 */
#include "screens/login/work_locked_screen.h"

#include "core/app_store.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "screens/client/client_openers.h"
#include "screens/profile/profile_openers.h"
#include "screens/schedule/schedule_openers.h"
#include "screens/staff/staff_openers.h"
#include "screens/login/login_texts.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QJsonValue>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// DSPage keeps 16 at the sides and 12 at the top; the list wants 32 all round.
constexpr int sideExtra = DS::Space::xxl - DS::Space::pageSide;
constexpr int topExtra = DS::Space::xxl - DS::Space::pageTop;
constexpr int tileSize = 76;
// The space above the heading: short above the set-up list, tall above a heading alone.
constexpr int topWithSetup = DS::Space::xxl;
constexpr int topAlone = 120;

QString headingIcon(const QString& access)
{
    if (access == u"pending_review")
        return u"hourglass_empty"_s;
    if (access == u"needs_correction")
        return u"upload_file_outlined"_s;
    if (access == u"rejected")
        return u"gpp_bad_outlined"_s;
    if (access == u"suspended")
        return u"pause_circle_outlined"_s;
    // A state this version does not know gets the least access: the heading alone.
    return u"lock_outlined"_s;
}

// Title and subtitle are not stored here, as they follow the language and are looked up by key on
// each render.
struct SetupRow {
    QString key;
    QString icon;
};

// Built on the first call and never changed after, so pointers to its entries stay valid.
const QList<SetupRow>& setupRowTable()
{
    static const QList<SetupRow> rows{
        {u"services"_s, u"content_cut"_s}, {u"page"_s, u"storefront"_s},
        {u"hours"_s, u"schedule"_s},       {u"team"_s, u"people"_s},
        {u"branches"_s, u"store_outlined"_s}, {u"verification"_s, u"verified_user_outlined"_s},
    };
    return rows;
}

// Finds the entry of a key, or null for a key outside the table; the result points into the table
// and is not the caller's to delete.
const SetupRow* setupRow(const QString& key)
{
    for (const SetupRow& r : setupRowTable()) {
        if (r.key == key)
            return &r;
    }
    return nullptr;
}

QString setupTitle(const QString& key)
{
    const txt::login::SetupTexts t = txt::login::setupTexts(key);
    return tr2(t.titleRu, t.titleEn);
}

QString setupSubtitle(const QString& key)
{
    const txt::login::SetupTexts t = txt::login::setupTexts(key);
    return tr2(t.subtitleRu, t.subtitleEn);
}

DSText* centredText(DSText::StyleFn style, QWidget* parent)
{
    DSText* t = ui::wrappedText(std::move(style), parent);
    t->setAlignment(Qt::AlignHCenter);
    return t;
}

} // namespace

WorkLockedScreen::WorkLockedScreen(AppStore& store, Clock& clock, const QString& workAccess, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_workAccess(workAccess)
{
    m_page = ui::fullPage(this);
    m_page->setMaxWidth(QWIDGETSIZE_MAX);
    m_page->setOnRefresh([this]() -> QCoro::Task<> { return m_store.sync(); });

    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body);
    col->setContentsMargins(sideExtra, topExtra, sideExtra, 0);
    buildHeading(col);
    col->addWidget(buildSetup());
    m_verification = new DSButton(QString(), DS::st::secondary, [this] { openSection(u"verification"_s); }, body);
    m_verification->setObjectName(u"verificationButton"_s);
    col->addWidget(m_verification);
    m_clientMode = new TextAction(QString(), [this] { m_store.setWorkMode(false); }, body);
    m_clientMode->setObjectName(u"clientMode"_s);
    col->addWidget(m_clientMode, 0, Qt::AlignHCenter);
    m_page->addBlock(body);
    // Last, because it writes to the widgets made above; their pointers, but for m_group, are
    // unset until then.
    render();
}

// Defined here because unique_ptr needs the whole ClockTimer type to delete it, and the header
// only declares the class.
WorkLockedScreen::~WorkLockedScreen() = default;

void WorkLockedScreen::buildHeading(QVBoxLayout* col)
{
    QWidget* body = col->parentWidget();
    // A widget rather than layout spacing, so that render() can change its height.
    m_topSpace = new QWidget(body);
    col->addWidget(m_topSpace);
    m_tile = new DSIconTile(QString(), tileSize, body);
    col->addWidget(m_tile, 0, Qt::AlignHCenter);
    col->addSpacing(DS::Space::block);
    m_title = centredText(T::title, body);
    m_title->setObjectName(u"lockedTitle"_s);
    m_title->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_title);
    col->addSpacing(DS::Space::s);
    m_text = centredText(T::callout, body);
    m_text->setObjectName(u"lockedText"_s);
    m_text->setColorFn([] { return DS::palette().inkSecondary; });
    col->addWidget(m_text);
    col->addSpacing(DS::Space::xl);
}

QWidget* WorkLockedScreen::buildSetup()
{
    m_setup = new QWidget;
    QVBoxLayout* setupCol = ui::column(m_setup);
    // Stays empty until rebuildRows() puts the group in it; being a layout of its own, it keeps
    // the group above the caption however often the group is replaced.
    m_setupColumn = ui::column();
    setupCol->addLayout(m_setupColumn);
    setupCol->addSpacing(DS::Space::m);
    m_setupCaption = centredText(T::caption, m_setup);
    m_setupCaption->setColorFn([] { return DS::palette().inkSecondary; });
    setupCol->addWidget(m_setupCaption);
    setupCol->addSpacing(DS::Space::l);
    return m_setup;
}

bool WorkLockedScreen::refreshTimerRunning() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void WorkLockedScreen::setWorkAccess(const QString& workAccess)
{
    if (m_workAccess == workAccess)
        return;
    m_workAccess = workAccess;
    render();
}

void WorkLockedScreen::refresh()
{
    // An open or absent access leaves the last locked state in place: taking over "active" would
    // turn a "pending_review" heading into the plain lock and drop its set-up rows while the
    // screen is still up.
    const auto& access = m_store.workAccess();
    if (access && *access != u"active")
        m_workAccess = *access;
    render();
}

bool WorkLockedScreen::showsSetup() const
{
    return m_workAccess == u"pending_review" || m_workAccess == u"needs_correction";
}

void WorkLockedScreen::render()
{
    const bool setup = showsSetup();
    m_topSpace->setFixedHeight(setup ? topWithSetup : topAlone);
    m_tile->setIcon(headingIcon(m_workAccess));
    m_title->setPlain(txt::login::lockedTitle(m_workAccess));
    const QString text = txt::login::lockedText(m_workAccess);
    m_text->setPlain(text);
    m_text->setVisible(!text.isEmpty());

    // The order of these checks is the order of the rows. A manager with both rights and an
    // organisation but no own place gets services, hours, team, branches, verification.
    QStringList keys;
    if (setup) {
        const auto workplace = m_store.currentWorkplace();
        const QString role = workplace ? workplace->value("role"_L1).toString() : QString();
        const bool runs = role == u"owner" || role == u"manager";
        if (m_store.can(u"services"_s))
            keys << u"services"_s;
        if (m_store.ownSalon())
            keys << u"page"_s;
        // The "page" right opens the hours row; the "page" row above depends on there being an own
        // place instead.
        if (m_store.can(u"page"_s))
            keys << u"hours"_s;
        if (runs)
            keys << u"team"_s << u"branches"_s;
        if (!m_store.currentOrganizationId().isEmpty())
            keys << u"verification"_s;
    }
    // Outside the set-up states the keys are empty, so the rows are dropped as well as hidden and
    // setupRows() reports none.
    rebuildRows(keys);
    m_setup->setVisible(setup);
    m_setupCaption->setPlain(txt::login::setupCaption());

    // A rejected application has no set-up list and so no verification row; this button stands in
    // for it, given an organisation to verify.
    m_verification->setVisible(m_workAccess == u"rejected" && !m_store.currentOrganizationId().isEmpty());
    m_verification->setLabel(txt::login::businessVerification());
    m_clientMode->setVisible(!AppStore::isDesktop);
    m_clientMode->setLabel(txt::login::clientMode());
}

void WorkLockedScreen::rebuildRows(const QStringList& keys)
{
    if (m_rowsBuilt && keys == m_rowKeys && m_group) {
        // Same rows: only the texts may have changed.
        const auto rows = m_group->findChildren<DSRow*>();
        for (DSRow* row : rows) {
            // The object name holds the key behind "row_": "row_team" gives "team". The 4 is the
            // length of that prefix, set where the rows are made below.
            const QString key = row->objectName().mid(4);
            if (setupRow(key)) {
                row->setTitle(setupTitle(key));
                row->setSubtitle(setupSubtitle(key));
            }
        }
        return;
    }
    // The set of rows changed: the group is made again (it holds no input state).
    m_rowsBuilt = true;
    m_rowKeys = keys;
    delete m_group;
    m_group = new DSGroup(QString(), m_setup);
    m_group->setObjectName(u"setupGroup"_s);
    for (const QString& key : keys) {
        // Not checked for null: each key render() collects is in the table, and a new key must be
        // added there first.
        const SetupRow* r = setupRow(key);
        auto* row = new DSRow(r->icon, setupTitle(key), setupSubtitle(key), nullptr, [this, key] { openSection(key); });
        row->setObjectName(u"row_"_s + key);
        m_group->addRow(row);
    }
    m_group->setVisible(!keys.isEmpty());
    m_setupColumn->addWidget(m_group);
}

void WorkLockedScreen::openSection(const QString& key)
{
    if (!setupRow(key))
        return;
    if (key == u"page") {
        // The page for clients opens the owner's preview of the own place.
        if (const std::optional<Salon> own = m_store.ownSalon())
            pushSalonScreen(m_store, this, *own, true);
    } else if (key == u"services") {
        pushSalonServicesScreen(this, m_store);
    } else if (key == u"hours") {
        pushWorkingHoursScreen(this, m_store);
    } else if (key == u"team") {
        pushTeamScreen(this, m_store);
    } else if (key == u"branches") {
        pushBranchesScreen(this, m_store);
    } else if (key == u"verification") {
        pushBusinessVerificationScreen(this, m_store, m_store.currentOrganizationId());
    }
}

void WorkLockedScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The timer is made once; showing the screen again neither restarts it nor adds a second.
    if (m_refreshTimer)
        return;
    m_refreshTimer = m_clock.createTimer();
    // The task is dropped, not awaited: a QCoro task starts running when called. With this as the
    // context, Qt cuts the connection when the screen goes.
    connect(m_refreshTimer.get(), &ClockTimer::timeout, this, [this] { m_store.sync(); });
    m_refreshTimer->start(std::chrono::milliseconds(refreshMs));
}
