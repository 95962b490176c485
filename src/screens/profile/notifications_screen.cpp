/*
 * Shows the store's notices as a column of cards, or an empty state. Opening the page and pulling
 * to refresh both call loadNotices(); the screen keeps no request state and draws whatever the
 * store holds when refresh() runs.
 */
#include "screens/profile/notifications_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"

#include <QtWidgets/QBoxLayout>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

NotificationsScreen::NotificationsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"NotificationsScreen"_s);
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    m_page = bp.page;
    m_page->setOnRefresh([this] { return m_store.loadNotices(); });
    m_empty = new EmptyState(u"notifications_none"_s);
    m_page->addBlock(m_empty);
    auto* cards = new QWidget;
    m_cards = ui::column(cards, DS::Space::m);
    m_page->addBlock(cards);
    // The request waits for the first frame, while the refresh() below already shows notices the
    // store has.
    afterFirstFrame(this, [this] { m_store.loadNotices(); });
    refresh();
}

void NotificationsScreen::push(QWidget* context, AppStore& store)
{
    pushAccountPage<NotificationsScreen>(context, store, Change::notices);
}

QString NotificationsScreen::iconOf(const QString& kind)
{
    if (kind == u"canceled")
        return u"event_busy"_s;
    if (kind == u"move")
        return u"update"_s;
    // The fallback for kinds other than "canceled" and "move", so an unknown kind still gets an
    // icon. colorOf() singles out only "canceled".
    return u"event_available"_s;
}

QColor NotificationsScreen::colorOf(const QString& kind)
{
    return kind == u"canceled" ? DS::red() : DS::palette().accent;
}

void NotificationsScreen::refresh()
{
    m_bar->setTitle(t::notifications());
    const QList<ClientNotice>& notices = m_store.clientNotices();
    m_empty->setVisible(notices.isEmpty());
    if (notices.isEmpty())
        m_empty->setTexts(t::noNotifications(), t::notificationsHint());
    // Unchanged notices keep their cards. The language is compared too, because the date line is
    // formatted when a card is built. The title and empty state are set above this return, so they
    // follow the language either way.
    if (notices == m_shown && isRussian == m_shownRussian)
        return;
    m_shown = notices;
    m_shownRussian = isRussian;
    ui::clearLayout(m_cards);
    for (const ClientNotice& n : notices)
        m_cards->addWidget(buildCard(n));
}

QWidget* NotificationsScreen::buildCard(const ClientNotice& notice) const
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::m);
    // Copied so that the colour callback owns its string; the notice is only a reference and may
    // not outlive the icon.
    const QString kind = notice.kind;
    auto* icon = new DSIconView(iconOf(kind), 24, [kind] { return colorOf(kind); }, body);
    row->addWidget(icon, 0, Qt::AlignTop);
    QVBoxLayout* lines = ui::column(DS::Space::xxs);
    auto* title = ui::wrappedText(T::headline, body, notice.title);
    title->setObjectName(u"noticeTitle"_s);
    lines->addWidget(title);
    lines->addWidget(ui::secondaryText(T::callout, body, notice.text));
    // One line made of the date, a comma and the time; only the date part is given the language.
    lines->addWidget(ui::secondaryText([] { return T::numeric(T::caption()); }, body,
                                       dateText(notice.at, isRussian) + u", "_s + timeText(notice.at)));
    row->addLayout(lines, 1);
    auto* card = new DSCard(body);
    card->setObjectName(u"notice_"_s + notice.id);
    return card;
}
