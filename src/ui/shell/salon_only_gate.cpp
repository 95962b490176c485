/*
 * Builds a single column once, with its labels left empty, and lets refresh() fill them in from
 * the language flag and the store. The constructor calls refresh() itself and connects it to
 * UlvoApp::uiRefresh, so a language, theme or invitation change updates the same widgets instead
 * of building new ones. The work card and the account page come from factories in ShellScreens,
 * and either may be unset. The invitations row pushes its page on the surrounding navigator, and
 * the last action hands over to askToSignOut.
 */
#include "ui/shell/salon_only_gate.h"

#include "core/app_store.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_tiles.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/navigator.h"
#include "ui/refresh_on.h"
#include "ui/shell/sign_out.h"
#include "ui/shell/ulvo_app.h"

#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

SalonOnlyGate::SalonOnlyGate(UlvoApp& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new DSPage(this);
    // The 64 makes up for the column's left and right margins of 32 each, so the content itself
    // gets up to 480.
    page->setMaxWidth(480 + 64);
    outer->addWidget(page);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(new BrandLogo(112, column), 0, Qt::AlignHCenter);
    m_title = new DSText(QString(), T::largeTitle, column);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_title->setAccessibleRole(QAccessible::Heading);
    layout->addWidget(m_title);
    m_text = new DSText(QString(), T::callout, column);
    m_text->setColorFn([] { return DS::palette().inkSecondary; });
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    layout->addSpacing(8);

    // Built once and not touched by refresh(), so the card has to follow later changes by itself.
    // Without a factory the column simply closes up.
    m_work = app.screens().workSection ? app.screens().workSection(app) : nullptr;
    if (m_work) {
        m_work->setParent(column);
        layout->addWidget(m_work);
    }

    auto* group = new DSGroup(QString(), column);
    m_badge = new DSBadge(QString(), DS::palette().accent);
    m_invitationsRow = new DSRow(u"mark_email_unread_outlined"_s, QString(), QString(), m_badge, [this] {
        QWidget* page = m_app.screens().workAccount ? m_app.screens().workAccount(m_app) : nullptr;
        if (!page)
            return;
        // The factory's page has no owner until the navigator takes it; with no navigator around
        // this widget it is deleted here, or it would leak.
        if (Navigator* nav = Navigator::of(this))
            nav->push(page);
        else
            delete page;
    });
    group->addRow(m_invitationsRow);
    m_invitations = group;
    layout->addWidget(group);

    // With alwaysAsk false, the question appears only when unsent work would be lost; otherwise a
    // press signs out directly.
    m_signOut = new TextAction(QString(), [this] { askToSignOut(this, m_app.store(), false); }, column);
    m_signOut->setMinimumHeight(48);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    page->addBlock(column);

    connect(&app, &UlvoApp::uiRefresh, this, &SalonOnlyGate::refresh);
    refresh();
}

// isHidden() reports the flag set by refresh(), not whether the window is on screen, so the answer
// also holds before the gate is first shown.
QWidget* SalonOnlyGate::invitationsRow() const { return m_invitations->isHidden() ? nullptr : m_invitationsRow; }

QString SalonOnlyGate::invitationsBadge() const { return m_badge->isHidden() ? QString() : m_badge->accessibleText(); }

QWidget* SalonOnlyGate::signOutButton() const { return m_signOut; }

void SalonOnlyGate::refresh()
{
    const AppStore& store = m_app.store();
    m_title->setPlain(tr2(u"Ulvo для салонов"_s, u"Ulvo for salons"_s));
    m_text->setPlain(tr2(u"Программа для компьютера — рабочее место салона или мастера: расписание, заявки, "
                         u"клиенты, отчёты и зарплата. Клиенты записываются в приложении на телефоне."_s,
                         u"The desktop app is the salon's desk: schedule, requests, clients, reports and payroll. "
                         u"Clients book in the phone app."_s));
    m_invitations->setVisible(store.signedIn());
    m_invitationsRow->setTitle(tr2(u"Приглашения в салон"_s, u"Salon invitations"_s));
    const qsizetype invitations = store.invitations().size();
    // The badge was given a plain colour rather than a function, so it is set again on each
    // refresh to follow the theme.
    m_badge->setColor(DS::palette().accent);
    m_badge->setText(QString::number(invitations));
    // A signed-in user with 0 invitations keeps the row but loses the badge; with 3 the badge
    // reads "3".
    m_badge->setVisible(invitations > 0);
    m_signOut->setLabel(tr2(u"Войти с другим номером"_s, u"Sign in with another number"_s));
}
