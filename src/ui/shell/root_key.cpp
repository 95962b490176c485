/*
 * Decides what the shell shows from values copied out of the store. The two static of() functions
 * read AppStore and return plain structs; the functions after them work on those structs and their
 * other arguments, and keep nothing between calls. chooseRoot settles the screen, the section
 * functions build the navigation list, and the label, badge and index helpers describe or look up
 * its entries by string id. The ids are compared as text in several places, so renaming one means
 * changing each comparison too.
 */
#include "ui/shell/root_key.h"

#include "core/app_store.h"
#include "kit/ds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

RootState RootState::of(const AppStore& store)
{
    RootState s;
    const auto& account = store.account();
    s.hasAccount = account.has_value();
    s.needsProfile = store.needsProfile();
    s.workMode = store.workMode();
    s.hasRole = account && account->role.has_value();
    s.isDesktop = AppStore::isDesktop;
    s.workAccess = store.workAccess();
    return s;
}

RootChoice chooseRoot(const RootState& s)
{
    // The order of the checks matters: a missing account wins over a missing profile, and both win
    // over the work access state.
    if (!s.hasAccount)
        return {u"login"_s, RootScreen::signIn};
    if (s.needsProfile)
        return {u"signup"_s, RootScreen::signUp};
    // Access counts in work mode alone: outside it, without an access value, or with "active", the
    // app is open. In work mode a value such as "paused" closes it and gives the key
    // "locked-paused".
    const bool open = !s.workMode || !s.workAccess || *s.workAccess == u"active";
    if (open) {
        // The mode is part of the key, so switching it gives a new key even where the screen stays
        // the same.
        const QString key = s.workMode ? u"app-true"_s : u"app-false"_s;
        if (s.isDesktop && !s.hasRole)
            return {key, RootScreen::gate};
        return {key, RootScreen::tabs};
    }
    // workAccess holds a value here, because an empty one makes open true above.
    return {u"locked-"_s + *s.workAccess, RootScreen::locked};
}

SectionRules SectionRules::of(const AppStore& store)
{
    SectionRules r;
    r.workMode = store.workMode();
    r.canClients = store.can(u"clients"_s);
    r.canReports = store.can(u"reports"_s);
    r.canPayroll = store.can(u"payroll"_s);
    r.canServices = store.can(u"services"_s);
    r.canTeam = store.can(u"team"_s);
    r.solo = store.isSoloWorkspace();
    r.isWorker = store.myWorker().has_value();
    return r;
}

QList<SectionInfo> tabSections(const SectionRules& r)
{
    QList<SectionInfo> out;
    if (r.workMode) {
        out.append({u"schedule"_s, u"view_timeline_outlined"_s});
        if (r.canClients)
            out.append({u"clients"_s, u"people_outlined"_s});
        if (r.canReports)
            out.append({u"reports"_s, u"bar_chart"_s});
    } else {
        out.append({u"explore"_s, u"travel_explore"_s});
        out.append({u"bookings"_s, u"calendar_month_outlined"_s});
    }
    out.append({u"chats"_s, u"chat_bubble_outlined"_s});
    out.append({u"profile"_s, u"account_circle_outlined"_s});
    return out;
}

QList<SectionInfo> sideSections(const SectionRules& r)
{
    if (!r.workMode)
        return tabSections(r);
    QList<SectionInfo> out;
    out.append({u"schedule"_s, u"view_timeline_outlined"_s});
    if (r.canClients)
        out.append({u"clients"_s, u"people_outlined"_s});
    if (r.canReports)
        out.append({u"reports"_s, u"bar_chart"_s});
    // Staff see payroll without holding the right to it: solo false, canPayroll false and isWorker
    // true still list it. A solo workspace leaves it out whatever the rights.
    if (!r.solo && (r.canPayroll || r.isWorker))
        out.append({u"payroll"_s, u"payments_outlined"_s});
    out.append({u"chats"_s, u"chat_bubble_outlined"_s});
    out.append({u"profile"_s, u"account_circle_outlined"_s});
    if (r.canServices)
        out.append({u"services"_s, u"content_cut"_s, true});
    if (r.canTeam && !r.solo)
        out.append({u"team"_s, u"groups_outlined"_s, true});
    return out;
}

QList<SectionInfo> sectionsFor(const SectionRules& rules, int width)
{
    return isWideLayout(width) ? sideSections(rules) : tabSections(rules);
}

int clampedTab(int remembered, int count)
{
    // With no pages the range would be 0 to -1, which std::clamp does not allow. With 4 pages, 7
    // becomes 3 and -1 becomes 0.
    if (count <= 0)
        return 0;
    return std::clamp(remembered, 0, count - 1);
}

int sectionIndex(const QList<SectionInfo>& sections, const QString& rememberedId)
{
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i).id == rememberedId)
            return i;
    }
    return 0;
}

QString sectionLabel(const QString& id, bool wide, const Industry& industry)
{
    if (id == u"schedule")
        return tr2(u"Расписание"_s, u"Schedule"_s);
    if (id == u"clients")
        return tr2(industry.clients, u"Clients"_s);
    if (id == u"reports")
        return tr2(u"Отчёты"_s, u"Reports"_s);
    if (id == u"payroll")
        return tr2(u"Зарплата"_s, u"Payroll"_s);
    if (id == u"chats")
        return tr2(u"Чаты"_s, u"Chats"_s);
    if (id == u"profile")
        return tr2(u"Профиль"_s, u"Profile"_s);
    if (id == u"services")
        return tr2(u"Услуги и цены"_s, u"Services and prices"_s);
    if (id == u"team")
        return tr2(u"Команда"_s, u"Team"_s);
    if (id == u"explore")
        return tr2(u"Обзор"_s, u"Explore"_s);
    if (id == u"bookings")
        return wide ? tr2(u"Мои записи"_s, u"My bookings"_s) : tr2(u"Записи"_s, u"Bookings"_s);
    // An id without a label of its own is shown as it stands.
    return id;
}

int sectionBadge(const QString& id, int pendingRequests, int unreadChats)
{
    if (id == u"schedule")
        return pendingRequests;
    if (id == u"chats")
        return unreadChats;
    return 0;
}

QString secondaryGroupHeader(bool solo, const Industry& industry)
{
    if (solo)
        return tr2(u"Моя работа"_s, u"My work"_s);
    return tr2(industry.myPlace, u"My business"_s);
}
