#include "screens/login/work_locked_screen.h"

#include "ui/ds.h"
#include "ui/ds_button.h"
#include "ui/ds_layout.h"
#include "ui/ds_page.h"
#include "ui/ds_text.h"
#include "ui/navigator.h"
#include "ui/shell/ulvo_app.h"
#include "ui/text_action.h"

#include <QtCore/QJsonValue>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// DSPage keeps 16 at the sides and 12 at the top; the list wants 32 all round.
constexpr int sideExtra = 32 - 16;
constexpr int topExtra = 32 - 12;

struct Heading {
    QString icon;
    QString title;
    QString text;
};

Heading headingFor(const QString& access)
{
    if (access == u"pending_review")
        return {u"hourglass_empty"_s, tr2(u"Готовимся к запуску"_s, u"Getting ready"_s),
                tr2(u"Документы на проверке — обычно до одного дня. Пока ждёте, настройте всё ниже."_s,
                    u"Your documents are being checked, usually within a day. Meanwhile set up everything below."_s)};
    if (access == u"needs_correction")
        return {u"upload_file_outlined"_s, tr2(u"Готовимся к запуску"_s, u"Getting ready"_s),
                tr2(u"Загрузите документы в «Проверке бизнеса» — подойдут фото с телефона. Если проверка вернула "
                    u"заявку, там же её комментарий. А пока настройте всё ниже."_s,
                    u"Upload your documents in Business verification. Meanwhile set up everything below."_s)};
    if (access == u"rejected")
        return {u"gpp_bad_outlined"_s, tr2(u"Заявка отклонена"_s, u"Application declined"_s),
                tr2(u"Причина — в «Проверке бизнеса». Если это ошибка, напишите в поддержку Ulvo."_s,
                    u"The reason is in Business verification."_s)};
    if (access == u"suspended")
        return {u"pause_circle_outlined"_s, tr2(u"Работа приостановлена"_s, u"Suspended"_s),
                tr2(u"Доступ приостановлен администратором Ulvo."_s, u"Suspended by Ulvo."_s)};
    // A state this version does not know gets the least access: the heading alone.
    return {u"lock_outlined"_s, tr2(u"Доступ к кабинету закрыт"_s, u"Workspace access is closed"_s), QString()};
}

struct SetupRow {
    QString key;
    QString icon;
    QString titleRu, titleEn;
    QString subtitleRu, subtitleEn;
};

const QList<SetupRow>& setupRowTable()
{
    static const QList<SetupRow> rows{
        {u"services"_s, u"content_cut"_s, u"Услуги и цены"_s, u"Services and prices"_s,
         u"Цены, длительность, кто что делает"_s, u"Prices, duration, who does what"_s},
        {u"page"_s, u"storefront"_s, u"Страница для клиентов"_s, u"Page for clients"_s,
         u"Описание, адрес, фото и логотип"_s, u"About, address, photos, logo"_s},
        {u"hours"_s, u"schedule"_s, u"Рабочие часы"_s, u"Working hours"_s, u"График работы места"_s,
         u"When the place is open"_s},
        {u"team"_s, u"people"_s, u"Команда"_s, u"Team"_s, u"Пригласите мастеров по номеру"_s, u"Invite your staff"_s},
        {u"branches"_s, u"store_outlined"_s, u"Филиалы"_s, u"Branches"_s, u"Другие точки"_s, u"Other places"_s},
        {u"verification"_s, u"verified_user_outlined"_s, u"Проверка бизнеса"_s, u"Business verification"_s,
         u"Фото документов с телефона"_s, u"Photos of your documents"_s},
    };
    return rows;
}

const SetupRow* setupRow(const QString& key)
{
    for (const SetupRow& r : setupRowTable()) {
        if (r.key == key)
            return &r;
    }
    return nullptr;
}

DSText* centredText(DSText::StyleFn style, QWidget* parent)
{
    auto* t = new DSText(QString(), std::move(style), parent);
    t->setWordWrap(true);
    t->setAlignment(Qt::AlignHCenter);
    return t;
}

} // namespace

WorkLockedScreen::WorkLockedScreen(AppStore& store, Clock& clock, const QString& workAccess, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_workAccess(workAccess)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new DSPage(this);
    m_page->setMaxWidth(QWIDGETSIZE_MAX);
    m_page->setBottomPadding(32);
    m_page->setOnRefresh([this]() -> QCoro::Task<> { return m_store.sync(); });
    outer->addWidget(m_page);

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(sideExtra, topExtra, sideExtra, 0);
    col->setSpacing(0);
    m_topSpace = new QWidget(body);
    col->addWidget(m_topSpace);
    m_tile = new DSIconTile(QString(), 76, body);
    col->addWidget(m_tile, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    m_title = centredText(T::title, body);
    m_title->setObjectName(u"lockedTitle"_s);
    m_title->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_title);
    col->addSpacing(8);
    m_text = centredText(T::callout, body);
    m_text->setObjectName(u"lockedText"_s);
    m_text->setColorFn([] { return DS::palette().inkSecondary; });
    col->addWidget(m_text);
    col->addSpacing(24);

    m_setup = new QWidget(body);
    auto* setupCol = new QVBoxLayout(m_setup);
    setupCol->setContentsMargins(0, 0, 0, 0);
    setupCol->setSpacing(0);
    m_setupColumn = new QVBoxLayout;
    m_setupColumn->setContentsMargins(0, 0, 0, 0);
    setupCol->addLayout(m_setupColumn);
    setupCol->addSpacing(12);
    m_setupCaption = centredText(T::caption, m_setup);
    m_setupCaption->setColorFn([] { return DS::palette().inkSecondary; });
    setupCol->addWidget(m_setupCaption);
    setupCol->addSpacing(16);
    col->addWidget(m_setup);

    m_verification = new DSButton(QString(), [this] { openSection(u"verification"_s); }, body);
    m_verification->setObjectName(u"verificationButton"_s);
    m_verification->setSecondary(true);
    m_verification->setButtonHeight(52);
    col->addWidget(m_verification);

    m_clientMode = new TextAction(QString(), [this] { m_store.setWorkMode(false); }, body);
    m_clientMode->setObjectName(u"clientMode"_s);
    col->addWidget(m_clientMode, 0, Qt::AlignHCenter);
    m_page->addBlock(body);

    render();
}

WorkLockedScreen::~WorkLockedScreen() = default;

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
    const auto& access = m_store.workAccess();
    if (access && *access != u"active")
        m_workAccess = *access;
    render();
}

bool WorkLockedScreen::showsSetup() const
{
    return m_workAccess == u"pending_review" || m_workAccess == u"needs_correction";
}

QString WorkLockedScreen::organizationId() const
{
    const auto workplace = m_store.currentWorkplace();
    if (!workplace)
        return {};
    const QJsonValue id = workplace->value("organizationId"_L1);
    if (id.isString())
        return id.toString();
    if (id.isDouble())
        return QString::number(id.toInteger());
    return {};
}

void WorkLockedScreen::render()
{
    const Heading heading = headingFor(m_workAccess);
    const bool setup = showsSetup();
    m_topSpace->setFixedHeight(setup ? 32 : 120);
    m_tile->setIcon(heading.icon);
    m_title->setPlain(heading.title);
    m_text->setPlain(heading.text);
    m_text->setVisible(!heading.text.isEmpty());

    QStringList keys;
    if (setup) {
        const auto workplace = m_store.currentWorkplace();
        const QString role = workplace ? workplace->value("role"_L1).toString() : QString();
        const bool runs = role == u"owner" || role == u"manager";
        if (m_store.can(u"services"_s))
            keys << u"services"_s;
        if (m_store.ownSalon())
            keys << u"page"_s;
        if (m_store.can(u"page"_s))
            keys << u"hours"_s;
        if (runs)
            keys << u"team"_s << u"branches"_s;
        if (!organizationId().isEmpty())
            keys << u"verification"_s;
    }
    rebuildRows(keys);
    m_setup->setVisible(setup);
    m_setupCaption->setPlain(tr2(u"Расписание записей, чаты, клиенты, отчёты и зарплата откроются после подтверждения."_s,
                                 u"Bookings, chats, clients, reports and payroll open after approval."_s));

    m_verification->setVisible(m_workAccess == u"rejected" && !organizationId().isEmpty());
    m_verification->setLabel(tr2(u"Проверка бизнеса"_s, u"Business verification"_s));
    m_clientMode->setVisible(!AppStore::isDesktop);
    m_clientMode->setLabel(tr2(u"Перейти в режим клиента"_s, u"Switch to client mode"_s));
}

void WorkLockedScreen::rebuildRows(const QStringList& keys)
{
    if (m_rowsBuilt && keys == m_rowKeys && m_group) {
        // Same rows: only the texts may have changed.
        const auto rows = m_group->findChildren<DSRow*>();
        for (DSRow* row : rows) {
            if (const SetupRow* r = setupRow(row->objectName().mid(4))) {
                row->setTitle(tr2(r->titleRu, r->titleEn));
                row->setSubtitle(tr2(r->subtitleRu, r->subtitleEn));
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
        const SetupRow* r = setupRow(key);
        auto* row = new DSRow(r->icon, tr2(r->titleRu, r->titleEn), tr2(r->subtitleRu, r->subtitleEn), nullptr,
                              [this, key] { openSection(key); });
        row->setObjectName(u"row_"_s + key);
        m_group->addRow(row);
    }
    m_group->setVisible(!keys.isEmpty());
    m_setupColumn->addWidget(m_group);
}

void WorkLockedScreen::openSection(const QString& key)
{
    Navigator* nav = Navigator::of(this);
    const SetupRow* r = setupRow(key);
    if (!nav || !r)
        return;
    // The set-up screens land with the workspace; until then each opens a placeholder. The page
    // for clients will open the owner's read-only preview, whose "Edit" needs the "page" right.
    nav->push(PlaceholderPage::page([ru = r->titleRu, en = r->titleEn] { return tr2(ru, en); }));
}

void WorkLockedScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_refreshTimer)
        return;
    m_refreshTimer = m_clock.createTimer();
    connect(m_refreshTimer.get(), &ClockTimer::timeout, this, [this] { m_store.sync(); });
    m_refreshTimer->start(std::chrono::milliseconds(refreshMs));
}
