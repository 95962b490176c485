/*
 * Holds the rules of a booking wizard apart from its widgets: which steps and blocks show, which
 * services and masters fit together, which times are free and what order is sent. The methods for
 * the user's choices change one shared state, and most return an Effect that says whether to
 * reload the times and which step to reveal. For a reload the caller takes the request from
 * beginLoad and hands the answer to applyLoad, which accepts only the newest load's. Lookups by
 * master go through caches tied to the slots and salon data they were built from. The current time
 * is passed in, so one call judges its slots by one moment.
 */
#include "screens/client/booking_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/json_read.h"
#include "core/values.h"
#include "screens/client/booking_texts.h"
#include "screens/common/platform_errors.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
namespace t = txt::booking;

namespace booking {

namespace {

constexpr int chipCount = 30;
// In seconds, as addSecs takes them: watchTravel asks for no drive estimate when the visit is
// further away than this.
constexpr qint64 watchAheadSecs = 12 * 3600;
constexpr qint64 lateMarginSecs = 300;
constexpr int maxSuggestions = 6;

QString firstWordOf(const QString& name)
{
    // Skipping empty parts ignores leading spaces, and value(0) gives an empty string for a blank
    // name, where first() would have nothing to return. "  Anna Lee" gives "Anna".
    return name.split(u' ', Qt::SkipEmptyParts).value(0);
}

QStringList titlesOf(const QList<Service>& services)
{
    QStringList out;
    for (const Service& s : services)
        out.append(s.title);
    return out;
}

QSet<QString> idsOf(const QList<Service>& services)
{
    QSet<QString> out;
    for (const Service& s : services)
        out.insert(s.id);
    return out;
}

QString span(const QDateTime& from, const QDateTime& to)
{
    return timeText(from) + u'–' + timeText(to);
}

} // namespace

// ---- the opening ----

bool placeMayBook(bool workMode, const QList<Salon>& branches, const std::optional<Salon>& ownSalon,
                  const QString& salonId)
{
    if (!workMode)
        return false;
    // The own salon is tested besides the branches, so it counts even when their list lacks it.
    if (ownSalon && ownSalon->id == salonId)
        return true;
    return std::any_of(branches.begin(), branches.end(), [&](const Salon& s) { return s.id == salonId; });
}

Opening checkedOpening(const AppStore& store, Opening opening)
{
    // Someone who may not act for the place gets the ordinary client's wizard. The client's name
    // and phone go as well, since the constructor of WizardLogic would copy them into the state.
    if (opening.bySalon && !placeMayBook(store.workMode(), store.branches(), store.ownSalon(), opening.salon.id)) {
        opening.bySalon = false;
        opening.clientName.reset();
        opening.clientPhone.reset();
    }
    return opening;
}

// ---- free times ----

QList<Slot> freeSlots(const SlotsMap& slots, const QDateTime& date, const std::optional<QString>& worker,
                      const QDateTime& now)
{
    QList<Slot> out;
    // A day that is not in the map gives an empty list, just as a full day does; dayChips looks at
    // the map itself to tell the two apart.
    const auto day = slots.constFind(dateKey(date));
    if (day == slots.constEnd())
        return out;
    for (const Slot& s : day->slots) {
        // A slot that starts exactly now no longer counts as free.
        if (!s.available || s.startAt <= now)
            continue;
        // With a master asked for, planned slots drop out and a slot that names nobody is open to
        // all. Asked for Boris, a slot naming only Anna is dropped and one with no names is kept.
        if (worker && (s.plan || !(s.workers.isEmpty() || s.workers.contains(*worker))))
            continue;
        out.append(s);
    }
    return out;
}

std::optional<QDateTime> nextFree(const SlotsMap& slots, const QDateTime& from, const std::optional<QString>& worker,
                                  const QDateTime& now)
{
    for (const QDateTime& dayStart : chipDays(now)) {
        // Only days that start after `from` are searched, so the day that begins at `from` is not
        // offered again.
        if (dayStart <= from)
            continue;
        const QList<Slot> free = freeSlots(slots, dayStart, worker, now);
        // The first slot is the earliest one only as long as a day's slots come in order of time.
        if (!free.isEmpty())
            return free.first().startAt;
    }
    return std::nullopt;
}

QList<QDateTime> chipDays(const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    QList<QDateTime> out;
    out.reserve(chipCount);
    // Stepping by calendar days and taking each day's start, not adding 24 hours, keeps the
    // entries on day starts across a clock change.
    for (int i = 0; i < chipCount; ++i)
        out.append(today.addDays(i).startOfDay());
    return out;
}

TimeGroup groupOf(const QDateTime& start)
{
    // The local hour decides: 11:59 is morning, 12:00 and 16:59 are afternoon, 17:00 is evening.
    // The hours after midnight fall under morning.
    const int hour = start.toLocalTime().time().hour();
    if (hour < 12)
        return TimeGroup::morning;
    if (hour < 17)
        return TimeGroup::afternoon;
    return TimeGroup::evening;
}

QString groupName(TimeGroup group, bool ru)
{
    switch (group) {
    case TimeGroup::morning: return t::morning(ru);
    case TimeGroup::afternoon: return t::afternoon(ru);
    case TimeGroup::evening: return t::evening(ru);
    }
    return {};
}

QList<SlotGroup> groupedSlots(const QList<Slot>& free)
{
    QList<SlotGroup> out;
    // The groups come out in the order of the day, empty ones are left out, and inside a group the
    // slots keep the order they came in.
    for (const TimeGroup g : {TimeGroup::morning, TimeGroup::afternoon, TimeGroup::evening}) {
        SlotGroup group{g, {}};
        for (const Slot& s : free) {
            if (groupOf(s.startAt) == g)
                group.slots.append(s);
        }
        if (!group.slots.isEmpty())
            out.append(group);
    }
    return out;
}

bool isMixedDay(const QList<Slot>& free)
{
    // An empty day gives false for both tests, and so is not mixed.
    const bool planned = std::any_of(free.begin(), free.end(), [](const Slot& s) { return s.plan.has_value(); });
    const bool plain = std::any_of(free.begin(), free.end(), [](const Slot& s) { return !s.plan.has_value(); });
    return planned && plain;
}

int planMasters(const QList<PlanPart>& plan)
{
    // Different names are counted, not parts: Anna, Anna and Boris make 2, and a part without a
    // name adds nothing.
    QSet<QString> names;
    for (const PlanPart& p : plan) {
        if (!p.worker.isEmpty())
            names.insert(p.worker);
    }
    return int(names.size());
}

QString dayChipName(const QDateTime& day, const QString& freeValue, bool ru)
{
    QString name = weekdayText(day, ru) + u", "_s + dateText(day, ru);
    if (!freeValue.isEmpty())
        name += u", "_s + freeValue;
    return name;
}

TimeGrid timeGrid(const QList<Slot>& free, bool ru)
{
    const bool mixed = isMixedDay(free);
    TimeGrid grid;
    const QList<SlotGroup> groups = groupedSlots(free);
    // The grid keeps three fixed places, hidden groups included, and the cast below relies on the
    // enumerators running from 0 to 2.
    for (int g = 0; g < 3; ++g) {
        const TimeGroup group = TimeGroup(g);
        TimeGrid::Group& out = grid.groups[g];
        out.name = groupName(group, ru);
        // Found by value and not by g, because groupedSlots leaves out empty groups: without
        // morning times its first entry is the afternoon.
        const auto found = std::find_if(groups.begin(), groups.end(), [group](const SlotGroup& x) {
            return x.group == group;
        });
        out.shown = found != groups.end();
        if (!out.shown)
            continue;
        for (const Slot& s : found->slots) {
            const QString label = timeText(s.startAt);
            // The number of masters is filled in only for a planned slot on a mixed day, where
            // planned and plain times stand side by side; elsewhere it is 0.
            out.chips.append({label, s.startAt, out.name + u", "_s + label,
                              mixed && s.plan ? planMasters(*s.plan) : 0});
        }
    }
    return grid;
}

PlanSegment planSegment(const QDateTime& planStart, int spanMinutes, const PlanPart& part, qreal track,
                        qreal minWidth)
{
    // At least one minute, so the divisions below never divide by zero.
    const qreal spanM = std::max(spanMinutes, 1);
    // The division is done on integers before the cast, so seconds are dropped and whole minutes
    // are placed.
    const qreal offset = qreal(planStart.secsTo(part.startAt) / 60);
    const qreal length = qreal(part.startAt.secsTo(part.endAt) / 60);
    // A part from minute 30 to 60 of a 120-minute plan on a track of 200 is 30 / 120 × 200 = 50
    // wide and starts at 50. minWidth must not exceed track, as std::clamp needs ordered bounds.
    const qreal width = std::clamp(length / spanM * track, minWidth, track);
    // A part widened to minWidth near the end is pushed left so that it stays on the track: on a
    // track of 120 with a width of 10, an offset of 118 becomes 110.
    const qreal x = std::clamp(offset / spanM * track, qreal(0), track - width);
    return {x, width};
}

PlanCard planCard(const QList<PlanPart>& plan, const QList<Service>& catalogue, bool ru)
{
    PlanCard card;
    if (plan.isEmpty())
        return card;
    // The parts may come in any order, so the plan's limits are the earliest start and the latest
    // end among them.
    card.start = plan.first().startAt;
    card.end = plan.first().endAt;
    for (const PlanPart& p : plan) {
        card.start = std::min(card.start, p.startAt);
        card.end = std::max(card.end, p.endAt);
    }
    card.span = int(std::max<qint64>(card.start.secsTo(card.end) / 60, 1));
    card.times = span(card.start, card.end);
    QSet<QDateTime> starts;
    bool together = false;
    for (const PlanPart& p : plan) {
        QStringList titles;
        for (const QString& id : p.serviceIds) {
            // An id that the catalogue does not know is left out of the row's titles.
            const auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const Service& s) { return s.id == id; });
            if (it != catalogue.end())
                titles.append(it->title);
        }
        card.rows.append({p.worker, titles.join(u" + "_s), firstWordOf(p.worker) + u" · "_s + span(p.startAt, p.endAt),
                          planSegment(card.start, card.span, p)});
        // The set is asked before this part's start goes in; the other way round each part would
        // find itself and every plan would read as simultaneous.
        together = together || starts.contains(p.startAt);
        starts.insert(p.startAt);
    }
    card.caption = together ? t::atOnce(ru) : t::oneAfterAnother(ru);
    return card;
}

// ---- refusals ----

QString refusalReason(const std::optional<QString>& code, bool ru)
{
    // A refusal without a code ends at the last line, just as one with an unknown code does.
    const QString c = code.value_or(QString());
    if (c == u"outside_working_hours")
        return t::pick(ru, u"Это время вне графика салона."_s, u"Outside the salon hours."_s);
    if (c == u"past_time")
        return t::pick(ru, u"Это время уже прошло."_s, u"This time has passed."_s);
    if (c == u"own_place")
        return t::pick(ru, u"Нельзя записать себя к себе. Укажите номер клиента."_s,
                       u"You cannot book yourself at your own place. Enter the client's number."_s);
    if (c == u"business_not_verified")
        return t::pick(ru, u"Салон ещё не прошёл проверку и пока не принимает онлайн-записи."_s,
                       u"This salon is not verified yet."_s);
    if (c.startsWith(u"promo_"))
        return platformErrorText(CallError::refusal(c), ru);
    return t::pick(ru, u"Это время только что заняли."_s, u"This time was just taken."_s);
}

QString refusalTitle(const std::optional<QString>& code, bool ru)
{
    return code == u"own_place"_s ? t::yourNumber(ru) : t::timeUnavailable(ru);
}

// ---- the wizard ----

WizardLogic::WizardLogic(Opening opening, const QDateTime& now) : m_opening(std::move(opening))
{
    // m_opening is read here because the parameter has been moved from.
    m_state.name = m_opening.clientName.value_or(QString());
    m_state.phone = m_opening.clientPhone.value_or(QString());
    if (m_opening.preselected)
        m_state.chosen = {*m_opening.preselected};
    m_state.worker = m_opening.worker;
    // An opening with a start sets both the day and the time; without one the wizard begins on
    // today's date with no time picked.
    m_state.day = startOfDay(m_opening.start.value_or(now));
    m_state.time = m_opening.start;
    m_state.branchId = m_opening.salon.id;
}

QList<Salon> WizardLogic::branchList(const AppStore& store) const
{
    // A salon outside a network is its own and only branch.
    if (!m_opening.salon.networkId)
        return {m_opening.salon};
    QList<Salon> out;
    for (const Salon& s : store.openSalons()) {
        if (s.networkId == m_opening.salon.networkId)
            out.append(s);
    }
    // The list is never empty: when the open salons hold none of the network, the opening's salon
    // stands in.
    if (out.isEmpty())
        out.append(m_opening.salon);
    return out;
}

Salon WizardLogic::salon(const AppStore& store) const
{
    if (!m_opening.salon.networkId)
        return m_opening.salon;
    // The branch is looked up on each call, so the caller sees the store's present copy and not
    // the one that was tapped. If the branch has left the store's list, the opening's salon is
    // used.
    for (const Salon& s : branchList(store)) {
        if (s.id == m_state.branchId)
            return s;
    }
    return m_opening.salon;
}

bool WizardLogic::showsBranches(const AppStore& store) const
{
    // A booking made by the salon offers no change of branch, and neither does a network with a
    // single open one.
    return !m_opening.bySalon && branchList(store).size() >= 2;
}

std::optional<Service> WizardLogic::rental() const
{
    // The first hourly service is enough, as tapService lets a rental into the choice only on its
    // own.
    for (const Service& s : m_state.chosen) {
        if (s.hourly)
            return s;
    }
    return std::nullopt;
}

bool WizardLogic::togetherChosen(const AppStore& store) const
{
    if (rental())
        return false;
    const QStringList together = salon(store).togetherServices;
    const auto n = std::count_if(m_state.chosen.begin(), m_state.chosen.end(),
                                 [&](const Service& s) { return together.contains(s.id); });
    // A single service of this kind has nothing to run alongside it, so at least two are needed.
    return n > 1;
}

const QSet<QString>& WizardLogic::titlesOfMaster(const Worker& worker) const
{
    MasterTitles& m = m_masterTitles[worker.id];
    // The set is rebuilt when the master's services differ from those it was made of. An empty set
    // looks the same as one not yet filled, so it is simply built again.
    if (m.titles.isEmpty() || m.services != worker.services) {
        m.services = worker.services;
        m.titles = QSet<QString>(worker.services.begin(), worker.services.end());
        // Marks the doesAny answer as stale: the stamps doesAnyOf compares with begin at 1, so 0
        // never matches.
        m.placeStamp = 0;
    }
    return m.titles;
}

bool WizardLogic::doesAnyOf(const Worker& worker, const Salon& salon) const
{
    PlaceTitles& p = m_placeTitles;
    // When the place or its services change, the answers kept per master are not cleared. The
    // stamp goes up instead, and an answer with an older stamp is worked out again when it is next
    // asked for.
    if (p.stamp == 0 || p.salonId != salon.id || p.services != salon.services) {
        p.salonId = salon.id;
        p.services = salon.services;
        p.titles.clear();
        for (const Service& s : salon.services)
            p.titles.insert(s.title);
        ++p.stamp;
    }
    // This call comes before the stamp is compared, since it may reset the master's placeStamp. It
    // also makes sure that the entry exists, so the lookup below inserts nothing and `does` stays
    // valid.
    const QSet<QString>& does = titlesOfMaster(worker);
    MasterTitles& m = m_masterTitles[worker.id];
    if (m.placeStamp != p.stamp) {
        m.placeStamp = p.stamp;
        // Walks the smaller set and probes the larger one: a master with 3 titles against 200
        // services costs at most 3 lookups.
        const QSet<QString>& fewer = does.size() < p.titles.size() ? does : p.titles;
        const QSet<QString>& more = does.size() < p.titles.size() ? p.titles : does;
        m.doesAny = std::any_of(fewer.begin(), fewer.end(), [&](const QString& t) { return more.contains(t); });
    }
    return m.doesAny;
}

QList<Service> WizardLogic::visibleFor(const std::optional<QString>& worker, const AppStore& store) const
{
    const Salon place = salon(store);
    // The catalogue is narrowed only for the master the wizard was opened with, and only in a
    // client's own booking. Choosing a different master leaves all the services in view.
    if (worker && worker == m_opening.worker && !m_opening.bySalon) {
        for (const Worker& w : store.staffOf(place)) {
            if (w.name != *worker)
                continue;
            const QSet<QString>& does = titlesOfMaster(w);
            QList<Service> mine;
            for (const Service& s : place.services) {
                // A master's services are listed by title and not by id, so titles are what is
                // compared.
                if (does.contains(s.title))
                    mine.append(s);
            }
            // When no title matches, the whole catalogue is returned below, so the services step
            // is not left empty on the master's account.
            if (!mine.isEmpty())
                return mine;
            break;
        }
    }
    return place.services;
}

QList<Service> WizardLogic::visibleServices(const AppStore& store) const
{
    return visibleFor(m_state.worker, store);
}

QList<Worker> WizardLogic::staffFor(const QList<Service>& chosen, const Salon& salon, const AppStore& store) const
{
    const QStringList wanted = titlesOf(chosen);
    QList<Worker> out;
    for (const Worker& w : store.staffOf(salon)) {
        bool fits = false;
        // all_of is true for an empty list and would let everybody through, so with nothing chosen
        // a master must do at least one service of the place.
        if (chosen.isEmpty()) {
            fits = doesAnyOf(w, salon);
        } else {
            const QSet<QString>& does = titlesOfMaster(w);
            // One master has to do all the chosen services: with a cut and a colour chosen,
            // somebody who only cuts is left out.
            fits = std::all_of(wanted.begin(), wanted.end(), [&](const QString& t) { return does.contains(t); });
        }
        if (fits)
            out.append(w);
    }
    return out;
}

QList<Worker> WizardLogic::staffList(const AppStore& store) const
{
    const Salon place = salon(store);
    QStringList chosen;
    chosen.reserve(m_state.chosen.size());
    for (const Service& s : m_state.chosen)
        chosen.append(s.id);
    StaffMemo& memo = m_staffMemo;
    // The memo holds while the store's generation, the place and the chosen ids in their order
    // stay the same. Handing out the kept list also matters to masterTiles, which recognises it by
    // its shared data.
    if (memo.generation != store.generation() || memo.salonId != place.id || memo.chosen != chosen) {
        memo.staff = staffFor(m_state.chosen, place, store);
        memo.generation = store.generation();
        memo.salonId = place.id;
        memo.chosen = chosen;
    }
    return memo.staff;
}

int WizardLogic::totalDuration() const
{
    // Summed in 64 bits and clamped at the end, so long services cannot overflow the int. A rental
    // whose length is not set yet counts with its minimum.
    qint64 sum = 0;
    for (const Service& s : m_state.chosen)
        sum += s.hourly ? m_state.rentalMinutes.value_or(s.minMinutes) : s.duration;
    return int(std::clamp<qint64>(sum, 0, std::numeric_limits<int>::max()));
}

qint64 WizardLogic::totalPrice() const
{
    qint64 sum = 0;
    for (const Service& s : m_state.chosen)
        sum += s.priceFor(m_state.rentalMinutes);
    return sum;
}

bool WizardLogic::canSubmit(const QDateTime& now) const
{
    // A time that starts right now is already too late, and while one order is on its way a second
    // cannot be sent.
    if (m_state.submitting || m_state.chosen.isEmpty() || !m_state.time || *m_state.time <= now)
        return false;
    // Name and phone are checked only when the salon books for a client; in a client's own booking
    // order() takes them from the account.
    return !m_opening.bySalon || (!m_state.name.trimmed().isEmpty() && digitsOf(m_state.phone).size() >= 6);
}

bool WizardLogic::isChosen(const QString& serviceId) const
{
    return std::any_of(m_state.chosen.begin(), m_state.chosen.end(), [&](const Service& s) { return s.id == serviceId; });
}

// The order of this list is the order on the page, and numberOf derives the step numbers from it.
// The master step is left out for a solo place and when nobody fits the chosen services.
QList<Step> WizardLogic::steps(const AppStore& store) const
{
    QList<Step> out;
    if (m_opening.bySalon)
        out.append(Step::client);
    if (showsBranches(store))
        out.append(Step::branch);
    out.append(Step::services);
    if (!salon(store).isSolo() && !staffList(store).isEmpty())
        out.append(Step::master);
    out.append(Step::day);
    out.append(Step::time);
    return out;
}

int WizardLogic::numberOf(Step step, const AppStore& store) const
{
    // Shown steps count from 1. For a step that is not shown indexOf gives -1, so the result is 0.
    return int(steps(store).indexOf(step)) + 1;
}

QList<Block> WizardLogic::blocks(const AppStore& store, const QDateTime& now) const
{
    const QList<Step> listed = steps(store);
    QList<Block> out{Block::header};
    if (listed.contains(Step::client))
        out.append(Block::client);
    if (listed.contains(Step::branch))
        out.append(Block::branch);
    out.append(Block::services);
    if (rental())
        out.append(Block::rental);
    if (listed.contains(Step::master))
        out.append(Block::master);
    // Day and time wait for a service, because beginLoad asks for no times before one is chosen.
    if (!m_state.chosen.isEmpty()) {
        if (togetherChosen(store))
            out.append(Block::visitMode);
        out.append(Block::day);
        out.append(Block::time);
        // The plan shows only while the picked time is still free and carries one.
        const auto plan = selectedPlan(now);
        if (plan && !plan->isEmpty())
            out.append(Block::plan);
    }
    if (showsPromo(store))
        out.append(Block::promo);
    return out;
}

WizardLogic::FreeByMaster& WizardLogic::freeIndex() const
{
    FreeByMaster& index = m_freeByMaster;
    // The index holds a share of the slots it was built from. A write to m_state.slots detaches
    // that map from the share, so a lost share means that both day tables are out of date.
    if (!index.slots.isSharedWith(m_state.slots) || index.slots.isEmpty() != m_state.slots.isEmpty()) {
        index.slots = m_state.slots;
        index.days.clear();
        index.named.clear();
    }
    return index;
}

const QList<QList<std::pair<size_t, int>>>& WizardLogic::namedOn(const QString& dayKey,
                                                                  const QList<Slot>& slots) const
{
    FreeByMaster& index = freeIndex();
    auto found = index.named.find(dayKey);
    if (found == index.named.end()) {
        // Holds one entry per slot, in the slots' order. Each is a sorted list of (hash of name,
        // position in workers): names hashing to 90 and 20 give {(20, 1), (90, 0)}. freeOf can
        // then search by hash and need not compare every name.
        QList<QList<std::pair<size_t, int>>> named;
        named.reserve(slots.size());
        for (const Slot& s : slots) {
            QList<std::pair<size_t, int>> names;
            names.reserve(s.workers.size());
            for (int i = 0; i < int(s.workers.size()); ++i)
                names.append({qHash(s.workers.at(i)), i});
            std::sort(names.begin(), names.end());
            named.append(std::move(names));
        }
        found = index.named.insert(dayKey, std::move(named));
    }
    return *found;
}

const QList<int>* WizardLogic::freeOf(const QString& dayKey, const QString& worker) const
{
    FreeByMaster& index = freeIndex();
    const auto found = m_state.slots.constFind(dayKey);
    // Null means that the day is not loaded, while a loaded day without times for this master
    // gives an empty list.
    if (found == m_state.slots.constEnd())
        return nullptr;
    QHash<QString, QList<int>>& day = index.days[dayKey];
    auto mine = day.find(worker);
    if (mine == day.end()) {
        const QList<Slot>& slots = found->slots;
        // namedOn adds to the table of names only, and its own freeIndex call finds the index
        // already in step, so `day` and `mine` stay valid across it.
        const QList<QList<std::pair<size_t, int>>>& named = namedOn(dayKey, slots);
        const size_t hash = qHash(worker);
        const auto lists = [&](int slot) {
            const QList<std::pair<size_t, int>>& names = named.at(slot);
            // Position -1 sorts before any real one, so the search lands on the first pair with
            // this hash.
            auto at = std::lower_bound(names.begin(), names.end(), std::pair<size_t, int>(hash, -1));
            for (; at != names.end() && at->first == hash; ++at) {
                // Two names may share a hash, so the name itself settles it and the walk goes on
                // while the hash is equal.
                if (slots.at(slot).workers.at(at->second) == worker)
                    return true;
            }
            return false;
        };
        // Positions are stored without regard to the current time, because the cache outlives the
        // moment it was filled; free() drops the times that have passed since.
        QList<int> positions;
        for (int i = 0; i < int(slots.size()); ++i) {
            const Slot& s = slots.at(i);
            // This is the rule of freeSlots for a chosen master and has to stay the same as there.
            if (s.available && !s.plan && (s.workers.isEmpty() || lists(i)))
                positions.append(i);
        }
        mine = day.insert(worker, std::move(positions));
    }
    return &*mine;
}

QList<Slot> WizardLogic::free(const QDateTime& date, const QDateTime& now) const
{
    // An empty name is nobody's: the general rule holds it (nothing but the free-for-all times).
    if (!m_state.worker || m_state.worker->isEmpty())
        return freeSlots(m_state.slots, date, m_state.worker, now);
    const QString key = dateKey(date);
    const QList<int>* positions = freeOf(key, *m_state.worker);
    QList<Slot> out;
    if (!positions)
        return out;
    // The day is certain to be found, as freeOf has just returned positions for it.
    const QList<Slot>& slots = m_state.slots.constFind(key)->slots;
    for (const int i : *positions) {
        if (slots.at(i).startAt > now)
            out.append(slots.at(i));
    }
    return out;
}

std::optional<QDateTime> WizardLogic::nextFree(const QDateTime& from, const QDateTime& now) const
{
    // As booking::nextFree, through the index by master.
    for (const QDateTime& dayStart : chipDays(now)) {
        if (dayStart <= from)
            continue;
        const QList<Slot> found = free(dayStart, now);
        if (!found.isEmpty())
            return found.first().startAt;
    }
    return std::nullopt;
}

// A time counts only while it is free for the present master, so nothing comes back for one that
// has passed, is taken or belongs to others. tapMaster and applyLoad use this to drop a stale
// choice.
std::optional<Slot> WizardLogic::slotAt(const QDateTime& time, const QDateTime& now) const
{
    for (const Slot& s : free(time, now)) {
        if (s.startAt == time)
            return s;
    }
    return std::nullopt;
}

std::optional<QList<PlanPart>> WizardLogic::selectedPlan(const QDateTime& now) const
{
    if (!m_state.time)
        return std::nullopt;
    // With a master set the slot never has a plan, since planned slots are not free for a named
    // master.
    const auto slot = slotAt(*m_state.time, now);
    return slot ? slot->plan : std::nullopt;
}

QList<DayChip> WizardLogic::dayChips(const QDateTime& now, bool ru) const
{
    QList<DayChip> out;
    for (const QDateTime& d : chipDays(now)) {
        DayChip chip;
        chip.day = d;
        chip.selected = sameDay(d, m_state.day);
        // A day that has not been loaded keeps the chip's defaults and shows no count, whereas a
        // loaded day with no times is muted and says so.
        if (m_state.slots.contains(dateKey(d))) {
            const int n = int(free(d, now).size());
            chip.free = n;
            chip.sub = n > 0 ? QString::number(n) : t::noFree();
            chip.muted = n == 0;
            chip.accessibleValue = t::freeValue(n, ru);
        }
        out.append(chip);
    }
    return out;
}

TimeContent WizardLogic::timeContent(const QDateTime& now) const
{
    // During a reload the times already shown stay in place; the placeholder appears only when
    // there is nothing to show yet.
    if (m_state.loading && m_state.slots.isEmpty())
        return TimeContent::placeholder;
    if (m_state.loadFailed)
        return TimeContent::failed;
    if (!free(m_state.day, now).isEmpty())
        return TimeContent::times;
    // Only a day marked closed in the answer reads as closed; any other day without times reads as
    // fully booked.
    const auto day = m_state.slots.constFind(dateKey(m_state.day));
    return day != m_state.slots.constEnd() && day->closed ? TimeContent::closed : TimeContent::fullyBooked;
}

std::optional<QDateTime> WizardLogic::nearest(const QDateTime& now) const
{
    const TimeContent c = timeContent(now);
    // Another day is suggested only when the shown one has nothing to offer, not while times are
    // loading, failed or present.
    if (c != TimeContent::closed && c != TimeContent::fullyBooked)
        return std::nullopt;
    return nextFree(m_state.day, now);
}

QString WizardLogic::nearestLabel(const QDateTime& now, bool ru) const
{
    const auto at = nearest(now);
    return at ? t::nearest(ru) + u": "_s + dateTimeText(*at, ru) : QString();
}

// ---- texts ----

QString WizardLogic::summary(bool ru) const
{
    // A part that is not chosen yet is left out along with its separator: two services and a
    // master without a time read "Cut + Colour · Anna".
    QStringList parts;
    const QString titles = titlesOf(m_state.chosen).join(u" + "_s);
    if (!titles.isEmpty())
        parts.append(titles);
    if (m_state.time)
        parts.append(dateTimeText(*m_state.time, ru));
    if (m_state.worker)
        parts.append(*m_state.worker);
    return parts.join(u" · "_s);
}

QString WizardLogic::appBarTitle(bool ru) const
{
    return t::title(m_opening.bySalon, ru);
}

QString WizardLogic::stepTitle(Step step, const AppStore& store, bool ru) const
{
    switch (step) {
    case Step::client: return t::client(ru);
    case Step::branch: return t::branch(ru);
    case Step::services: return t::services(ru);
    case Step::master: return ru ? salon(store).industry->specialist : u"Specialist"_s;
    case Step::day: return t::day(ru);
    case Step::time: return t::time(ru);
    }
    return {};
}

QString WizardLogic::mastersCaption(bool ru) const
{
    if (m_state.chosen.isEmpty())
        return {};
    return t::mastersWhoDo(ru) + u": "_s + titlesOf(m_state.chosen).join(u", "_s);
}

QString WizardLogic::serviceLine(const Service& service, bool ru)
{
    if (service.hourly)
        return t::from(ru) + durationText(service.minMinutes, ru);
    return t::minutes(service.duration, ru);
}

QString servicePriceText(const Service& service, bool ru)
{
    // Without a positive price there is no text at all, so no zero is shown.
    if (service.price <= 0)
        return {};
    return money(service.price) + (service.hourly ? t::perHour(ru) : QString());
}

std::optional<Stepper> WizardLogic::stepper(bool ru) const
{
    const auto r = rental();
    if (!r)
        return std::nullopt;
    Stepper s;
    s.minutes = m_state.rentalMinutes.value_or(r->minMinutes);
    s.label = t::howLong(ru) + u" · "_s + money(r->priceFor(s.minutes));
    s.value = durationText(s.minutes, ru);
    s.canDecrease = r->minMinutes < s.minutes;
    // The next step may reach the maximum but not pass it: with a step of 30 and a maximum of 180,
    // 150 can still grow and 180 cannot. Without a maximum there is no upper limit.
    s.canIncrease = !(r->maxMinutes && *r->maxMinutes < s.minutes + r->stepMinutes);
    s.increasedValue = durationText(s.minutes + r->stepMinutes, ru);
    // At the minimum the decreased value stays at the minimum: 60 with a step of 30 still gives
    // 60, not 30.
    s.decreasedValue = durationText(std::max(s.minutes - r->stepMinutes, r->minMinutes), ru);
    return s;
}

QList<Suggestion> WizardLogic::suggestions(const AppStore& store) const
{
    QList<Booking> list = store.salonBookings();
    // Newest first, so each phone is represented by its latest booking and the list fills up with
    // recent clients.
    std::stable_sort(list.begin(), list.end(), [](const Booking& a, const Booking& b) { return a.startAt > b.startAt; });
    const QString query = m_state.name.trimmed().toLower();
    QSet<QString> seen;
    QList<Suggestion> out;
    for (const Booking& b : std::as_const(list)) {
        const QString digits = digitsOf(b.clientPhone);
        if (seen.contains(digits))
            continue;
        // The phone is noted before the name is tested. If its latest name does not match the
        // query, an older booking cannot bring the same phone back under a former name.
        seen.insert(digits);
        if (!query.isEmpty() && !b.clientName.toLower().contains(query))
            continue;
        // A name that is already typed in full needs no suggestion.
        if (b.clientName == m_state.name)
            continue;
        out.append({b.clientName, b.clientPhone});
        if (out.size() == maxSuggestions)
            break;
    }
    return out;
}

QList<MasterTile> WizardLogic::masterTiles(const AppStore& store, bool ru) const
{
    const QList<Worker> staff = staffList(store);
    TilesMemo& memo = m_tilesMemo;
    // Whether the staff is the same is told by shared data, which works because staffList hands
    // out its memo while nothing has changed. The store's generation covers the ratings in the
    // tiles, and the language covers their texts.
    if (!memo.staff.isSharedWith(staff) || memo.staff.isEmpty() != staff.isEmpty()
        || memo.generation != store.generation() || memo.ru != ru || memo.tiles.isEmpty()) {
        memo.tiles = unselectedTiles(staff, store, ru);
        memo.staff = staff;
        memo.generation = store.generation();
        memo.ru = ru;
    }
    // The selection is marked on a copy, so the memo holds no selection and choosing another
    // master builds no tiles anew. The first tile stands for any master, which is why the loop
    // over names starts at 1.
    QList<MasterTile> out = memo.tiles;
    out.first().selected = !m_state.worker;
    if (m_state.worker) {
        for (qsizetype i = 1; i < out.size(); ++i) {
            if (out.at(i).name == m_state.worker)
                out[i].selected = true;
        }
    }
    return out;
}

QList<MasterTile> WizardLogic::unselectedTiles(const QList<Worker>& staff, const AppStore& store, bool ru)
{
    QList<MasterTile> out;
    MasterTile any;
    any.label = t::anyMaster(ru);
    any.subtitle = t::firstFree(ru);
    any.accessibleLabel = any.label + u", "_s + any.subtitle;
    out.append(any);
    for (const Worker& w : staff) {
        MasterTile tile;
        tile.name = w.name;
        tile.label = firstWordOf(w.name);
        const QList<Review> reviews = store.reviewsOfWorker(w);
        // A master with reviews shows rating and count, such as "★ 4.8 · 12"; one without shows up
        // to two of the services instead.
        if (!reviews.isEmpty()) {
            tile.subtitle = u"★ "_s + QString::number(store.ratingOfWorker(w), 'f', 1) + u" · "_s +
                            QString::number(reviews.size());
        } else {
            tile.subtitle = w.services.mid(0, 2).join(u", "_s);
        }
        tile.master = w;
        tile.accessibleLabel = tile.label + u", "_s + tile.subtitle;
        out.append(tile);
    }
    return out;
}

BottomBar WizardLogic::bottomBar(const QDateTime& now, bool ru) const
{
    BottomBar bar;
    bar.summaryRow = !m_state.chosen.isEmpty();
    bar.summary = summary(ru);
    bar.duration = t::minutes(totalDuration(), ru);
    const qint64 price = totalPrice();
    if (price > 0)
        bar.price = money(price);
    bar.late = lateText(now, ru);
    bar.button = t::button(m_opening.bySalon, ru);
    bar.busy = m_state.submitting;
    bar.enabled = canSubmit(now);
    return bar;
}

// ---- choices ----

Effect WizardLogic::tapService(const Service& service, const AppStore& store)
{
    const bool wasEmpty = m_state.chosen.isEmpty();
    if (!isChosen(service.id)) {
        // A rental stands alone: choosing one clears the other services, and choosing anything
        // else replaces the rental.
        if (service.hourly || rental())
            m_state.chosen.clear();
        m_state.chosen.append(service);
    } else {
        m_state.chosen.removeIf([&](const Service& s) { return s.id == service.id; });
    }
    // Rental length and time were picked for the previous set of services and need not fit the new
    // one.
    m_state.rentalMinutes.reset();
    m_state.time.reset();
    if (m_state.worker) {
        // The staff is asked for after the change, so a chosen master who does not do the new set
        // is let go.
        const QList<Worker> staff = staffList(store);
        if (std::none_of(staff.begin(), staff.end(), [&](const Worker& w) { return w.name == *m_state.worker; }))
            m_state.worker.reset();
    }
    Effect e{true, std::nullopt};
    // The page moves on only after the first choice, so adding further services does not carry the
    // reader away. A rental stays put, as its length is set in the block that follows the
    // services.
    if (wasEmpty && !service.hourly)
        e.reveal = steps(store).contains(Step::master) ? Step::master : Step::day;
    return e;
}

Effect WizardLogic::stepRental(bool increase)
{
    // The language does not matter here, since only the minutes and the two limits are read from
    // the stepper.
    const auto s = stepper(false);
    const auto r = rental();
    if (!s || !r || (increase ? !s->canIncrease : !s->canDecrease))
        return {};
    m_state.rentalMinutes = s->minutes + (increase ? r->stepMinutes : -r->stepMinutes);
    m_state.time.reset();
    return {true, std::nullopt};
}

Effect WizardLogic::setTogether(bool together)
{
    m_state.together = together;
    // The two modes are loaded as different requests, so a time picked in one need not exist in
    // the other.
    m_state.time.reset();
    return {true, std::nullopt};
}

Effect WizardLogic::tapMaster(const std::optional<QString>& name, const AppStore& store, const QDateTime& now)
{
    const qsizetype before = m_state.chosen.size();
    m_state.worker = name;
    // The new master has to be in the state by now, since visibleServices reads it from there.
    const QSet<QString> visible = idsOf(visibleServices(store));
    m_state.chosen.removeIf([&](const Service& s) { return !visible.contains(s.id); });
    onlyChoice(store);
    // The picked time survives a change of master if the new one is free then too.
    if (m_state.time && !slotAt(*m_state.time, now))
        m_state.time.reset();
    Effect e;
    if (m_state.chosen.size() != before) {
        m_state.time.reset();
        e.reload = true;
    }
    if (!m_state.chosen.isEmpty())
        e.reveal = Step::day;
    return e;
}

void WizardLogic::chooseMaster(const QString& name)
{
    // None of tapMaster's follow-up happens here: the chosen services and the time stay as they
    // are.
    m_state.worker = name;
}

Effect WizardLogic::pickBranch(const Salon& branch, const AppStore& store)
{
    const QSet<QString> before = idsOf(m_state.chosen);
    m_state.branchId = branch.id;
    QList<Service> kept;
    // Services are matched by id but taken from the new branch, so price and duration are the ones
    // that apply there. What the branch does not offer falls out of the choice.
    for (const Service& s : branch.services) {
        if (before.contains(s.id))
            kept.append(s);
    }
    m_state.chosen = kept;
    if (m_state.worker) {
        const QList<Worker> staff = store.staffOf(branch);
        if (std::none_of(staff.begin(), staff.end(), [&](const Worker& w) { return w.name == *m_state.worker; }))
            m_state.worker.reset();
    }
    m_state.time.reset();
    // With the slots gone timeContent shows the placeholder during the next load, and not the
    // times of the previous branch.
    m_state.slots.clear();
    return {true, std::nullopt};
}

Effect WizardLogic::tapDay(const QDateTime& date)
{
    m_state.day = startOfDay(date);
    // Otherwise a time from another day would stay picked without being visible.
    if (m_state.time && !sameDay(*m_state.time, date))
        m_state.time.reset();
    // The loaded slots are kept by day and cover more than the shown one, so there is nothing to
    // reload.
    return {false, Step::time};
}

void WizardLogic::pickTime(const QDateTime& start)
{
    m_state.time = start;
    // The day follows the time, so picking a suggested time on another day moves the view there
    // too.
    m_state.day = startOfDay(start);
}

void WizardLogic::pickSuggestion(const Suggestion& suggestion)
{
    m_state.name = suggestion.name;
    m_state.phone = suggestion.phone;
}

bool WizardLogic::onlyChoice(const AppStore& store)
{
    // An existing choice is never overridden; the sole service is filled in only when nothing is
    // chosen.
    if (!m_state.chosen.isEmpty())
        return false;
    const QList<Service> visible = visibleServices(store);
    if (visible.size() != 1)
        return false;
    m_state.chosen = visible;
    return true;
}

Effect WizardLogic::firstFrame(const AppStore& store)
{
    onlyChoice(store);
    // The reload is asked for even if nothing is chosen, because beginLoad deals with that case
    // itself.
    return {true, std::nullopt};
}

// ---- loading ----

std::optional<SlotsLoad> WizardLogic::beginLoad(const AppStore& store)
{
    // Every load outdates the ones in flight, also one that asks for nothing.
    const quint64 number = ++m_loads;
    if (m_state.chosen.isEmpty()) {
        m_state.slots.clear();
        m_state.loading = false;
        return std::nullopt;
    }
    m_state.loading = true;
    const auto r = rental();
    // The length is settled in the state before the request is built from it, so what is shown and
    // what is asked for agree.
    if (r && !m_state.rentalMinutes)
        m_state.rentalMinutes = r->minMinutes;
    SlotsLoad load;
    load.number = number;
    load.salon = salon(store);
    load.services = m_state.chosen;
    load.minutes = r ? m_state.rentalMinutes : std::nullopt;
    // The wish to have services done together counts only while at least two such services are
    // chosen. The flag itself is kept for when they are again.
    load.together = togetherChosen(store) && m_state.together;
    return load;
}

bool WizardLogic::applyLoad(quint64 number, const std::optional<QList<SlotsDay>>& answer, const QDateTime& now)
{
    // With loads 4 and 5 under way, the answer to 4 is refused even if it arrives first, so it can
    // neither show its times nor end the loading state.
    if (number != m_loads)
        return false;
    m_state.loading = false;
    m_state.loadFailed = !answer;
    // Cleared after a failure as well, so old times do not stay behind for choices they were not
    // loaded for.
    m_state.slots.clear();
    if (answer) {
        for (const SlotsDay& d : *answer)
            m_state.slots.insert(d.date, d);
    }
    // Who is free when is read per master at his first choice: the names are indexed now,
    // as the times arrive.
    for (auto it = m_state.slots.cbegin(); it != m_state.slots.cend(); ++it)
        (void)namedOn(it.key(), it->slots);
    // Runs on the new slots, so a time that was taken in the meantime is dropped before the day is
    // looked at.
    if (m_state.time && !slotAt(*m_state.time, now))
        m_state.time.reset();
    // The view moves on only when no time is picked and the shown day is empty. If no later day
    // has a free time either, it stays where it is.
    if (!m_state.time && free(m_state.day, now).isEmpty()) {
        if (const auto next = nextFree(m_state.day, now))
            m_state.day = startOfDay(*next);
    }
    return true;
}

// ---- submission ----

BookingOrder WizardLogic::order(const AppStore& store, const QDateTime& now) const
{
    const Salon place = salon(store);
    BookingOrder o;
    o.bySalon = m_opening.bySalon;
    o.services = m_state.chosen;
    if (m_opening.bySalon) {
        o.clientName = m_state.name.trimmed();
        o.clientPhone = m_state.phone.trimmed();
    } else if (store.account()) {
        o.clientName = store.account()->name;
        o.clientPhone = store.account()->phone;
    }
    // A promo code goes out only with a client's own booking, trimmed and in capitals.
    if (!m_opening.bySalon && !m_state.promo.trimmed().isEmpty())
        o.promoCode = m_state.promo.trimmed().toUpper();
    if (rental())
        o.rentalMinutes = m_state.rentalMinutes;
    o.salonId = place.id;
    o.salonName = place.name;
    o.start = m_state.time.value_or(QDateTime());
    o.together = togetherChosen(store) && m_state.together;
    // A planned visit has its masters in the plan's parts, so no single one is set. Otherwise the
    // chosen master goes out, or the first one the slot names; a slot that names nobody leaves the
    // field unset.
    if (!selectedPlan(now)) {
        const auto slot = m_state.time ? slotAt(*m_state.time, now) : std::nullopt;
        if (m_state.worker)
            o.worker = m_state.worker;
        else if (slot && !slot->workers.isEmpty())
            o.worker = slot->workers.first();
    }
    return o;
}

void WizardLogic::beginSubmit()
{
    // canSubmit stays false from here on, so endSubmit has to follow whatever the outcome, or the
    // button remains disabled.
    m_state.submitting = true;
}

void WizardLogic::endSubmit(const BookResult& result)
{
    m_state.submitting = false;
    // Kept in the state because success() chooses its wording by it later.
    m_state.savedOffline = result.result == SubmitResult::offline;
}

Refusal WizardLogic::refusal(const std::optional<QString>& code, const QDateTime& now, bool ru) const
{
    Refusal r;
    r.title = refusalTitle(code, ru);
    r.reason = refusalReason(code, ru);
    // This refusal is about who is being booked, so another time would not help and none is
    // offered.
    if (code != u"own_place"_s) {
        // From the day before the shown one, so the shown day itself may be offered.
        r.offered = nextFree(m_state.day.toLocalTime().date().addDays(-1).startOfDay(), now);
    }
    if (r.offered)
        r.pickLabel = t::pickTime(ru) + u' ' + dateTimeText(*r.offered, ru);
    return r;
}

Success WizardLogic::success(bool ru) const
{
    Success s;
    s.done = t::done(ru);
    // Tested first, since a booking kept offline needs its own wording whoever made it.
    if (m_state.savedOffline) {
        s.title = t::savedOffline(ru);
        s.text = t::offlineText(ru) + u' ' + summary(ru);
    } else if (m_opening.bySalon) {
        s.title = t::clientBooked(ru);
        s.text = summary(ru);
    } else {
        s.title = t::requestSent(ru);
        s.text = t::salonConfirms(ru) + u' ' + summary(ru);
    }
    return s;
}

// ---- late arrival ----

bool WizardLogic::watchTravel(const QDateTime& now)
{
    if (m_opening.bySalon || m_state.time == m_state.travelTime)
        return false;
    // Remembering the time makes the next call for the same one return false, so the estimate is
    // requested once per picked time. The old estimate is dropped because it belonged to another
    // time.
    m_state.travelTime = m_state.time;
    m_state.travel.reset();
    // True asks the caller for an estimate: at 9:00 this covers visits up to and including 21:00.
    // Clearing the time gives false.
    return m_state.time && *m_state.time <= now.addSecs(watchAheadSecs);
}

bool WizardLogic::applyTravel(const std::optional<QDateTime>& forTime, const DriveEstimate& estimate)
{
    // forTime is the time the estimate was asked for. If another one was picked since, watchTravel
    // has moved travelTime on and the late answer is ignored.
    if (m_opening.bySalon || forTime != m_state.travelTime)
        return false;
    m_state.travel = estimate;
    return true;
}

qint64 WizardLogic::driveSeconds() const
{
    // Without an estimate the drive counts as 0 seconds.
    return m_state.travel ? jr::truncateNumber(std::round(m_state.travel->seconds)) : 0;
}

std::optional<QString> WizardLogic::lateText(const QDateTime& now, bool ru) const
{
    if (m_opening.bySalon || !m_state.travel || m_state.travel->tooFar || !m_state.time)
        return std::nullopt;
    // Arriving exactly on time is not late. At 12:00 a drive of 25 minutes passes for a visit at
    // 12:25 and brings the warning for one at 12:20.
    if (now.addSecs(driveSeconds()) <= *m_state.time)
        return std::nullopt;
    // Minutes are rounded up and are at least 1: 1490 seconds are 24.8 minutes and read as 25.
    const qint64 n = std::max<qint64>(1, jr::truncateNumber(std::ceil(m_state.travel->seconds / 60)));
    const QString drive = QString::number(n);
    if (ru) {
        return u"Сейчас "_s + timeText(now) + u", дорога на машине ~"_s + drive + u" мин — к "_s +
               timeText(*m_state.time) + u" вы можете не успеть."_s;
    }
    return u"It is "_s + timeText(now) + u"; the drive takes ~"_s + drive + u" min — you may not make it by "_s +
           timeText(*m_state.time) + u'.';
}

LateQuestion WizardLogic::lateQuestion(const QDateTime& now, bool ru) const
{
    LateQuestion q;
    q.title = t::mayBeLate(ru);
    q.message = lateText(now, ru).value_or(QString());
    // The margin comes on top of the drive: at 12:00 with a 20-minute drive, only slots after
    // 12:25 are offered.
    const QDateTime earliest = now.addSecs(driveSeconds() + lateMarginSecs);
    // Only the shown day is searched, and the first slot late enough ends the search.
    for (const Slot& s : free(m_state.day, now)) {
        if (s.startAt > earliest) {
            q.alternative = s.startAt;
            break;
        }
    }
    if (q.alternative)
        q.alternativeLabel = t::pickTime(ru) + u' ' + timeText(*q.alternative);
    q.bookAnyway = t::bookAnyway(ru);
    // Booking anyway is marked as the risky answer only when there is another time to take
    // instead.
    q.bookAnywayDestructive = q.alternative.has_value();
    return q;
}

// ---- promo code ----

bool WizardLogic::showsPromo(const AppStore& store) const
{
    return !m_state.chosen.isEmpty() && m_state.time && !m_opening.bySalon && store.signedIn();
}

void WizardLogic::editPromo(const QString& text)
{
    m_state.promo = text;
    // The note and the mark belong to the code as it was checked, so an edit withdraws both.
    m_state.promoNote.reset();
    m_state.promoOk = false;
}

PromoAsk WizardLogic::promoAsk(const AppStore& store) const
{
    return {m_state.promo.trimmed(), salon(store).id, totalPrice()};
}

void WizardLogic::applyPromoQuote(const PromoQuote& quote, bool ru)
{
    if (quote.error) {
        m_state.promoOk = false;
        m_state.promoNote = platformErrorText(*quote.error, ru);
        return;
    }
    // The discount is rounded to a whole amount and only shown in the note; totalPrice does not
    // change, as the salon takes it off at the visit.
    const qint64 discount = jr::truncateNumber(std::round(quote.discount));
    m_state.promoOk = true;
    m_state.promoNote = ru ? quote.title + u": скидка "_s + money(discount) + u". Салон применит её при оплате визита."_s
                           : quote.title + u": "_s + QString::number(discount) + u" off, applied by the salon at the visit."_s;
}

} // namespace booking
