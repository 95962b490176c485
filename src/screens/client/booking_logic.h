#pragma once

// The booking wizard apart from its widgets: what it was opened with, its state, every value the
// page derives from them and the store, every choice the user makes, the submission and its
// outcome, and the texts the page shows. Nothing here sends anything; every rule that depends on
// the time is given `now`.

#include "core/ops_bookings.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <array>
#include <optional>

class AppStore;

namespace booking {

// What openBooking was called with.
struct Opening {
    Salon salon;
    std::optional<Service> preselected;
    std::optional<QDateTime> start;
    // The master to start with, by name.
    std::optional<QString> worker;
    // The place books one of its clients.
    bool bySalon = false;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
};

// A booking by the place is honoured only in work mode and only for one of the user's places
// (a branch, or the own place); otherwise the wizard opens as a client's booking.
bool placeMayBook(bool workMode, const QList<Salon>& branches, const std::optional<Salon>& ownSalon,
                  const QString& salonId);
Opening checkedOpening(const AppStore& store, Opening opening);

// The numbered steps, in page order.
enum class Step { client, branch, services, master, day, time };
// Everything the page may show, top to bottom.
enum class Block { header, client, branch, services, rental, master, visitMode, day, time, plan, promo };

// The loaded free times by day key.
using SlotsMap = QMap<QString, SlotsDay>;

// ---- free times ----

// The slots of date's day that may be picked: available, starting after now, and, with a master
// chosen, without a plan and free for him (an empty list of masters means anyone). Server order.
QList<Slot> freeSlots(const SlotsMap& slots, const QDateTime& date, const std::optional<QString>& worker,
                      const QDateTime& now);
// The first free start on the first of the 30 days from today whose midnight is after `from`.
// Days are calendar days, so a day of 23 or 25 hours is still one day.
std::optional<QDateTime> nextFree(const SlotsMap& slots, const QDateTime& from, const std::optional<QString>& worker,
                                  const QDateTime& now);
// The local midnights of today and the 29 days after it.
QList<QDateTime> chipDays(const QDateTime& now);

enum class TimeGroup { morning, afternoon, evening };
TimeGroup groupOf(const QDateTime& start);
QString groupName(TimeGroup group, bool ru);
struct SlotGroup {
    TimeGroup group;
    QList<Slot> slots;
};
// The slots in their groups by the local hour of their start; empty groups are left out.
QList<SlotGroup> groupedSlots(const QList<Slot>& free);
// Free slots with a plan and free slots without one on the same day.
bool isMixedDay(const QList<Slot>& free);
// The number of different master names in a plan (the badge of a chip; none at 0).
int planMasters(const QList<PlanPart>& plan);

// What a day chip reads: the weekday, the date and, when known, the free count ("Чт, 6 марта,
// свободных окон: 3").
QString dayChipName(const QDateTime& day, const QString& freeValue, bool ru);

// The time grid of a day as the page shows it: the three groups in order, each with its name and
// its chips (a group without one is not shown).
struct TimeGrid {
    struct Chip {
        QString label;           // the clock time, "09:00"
        QDateTime start;         // what the chip picks
        QString accessibleName;  // read with its group: "Утро, 09:00"
        int masters = 0;         // the plan's badge, on a day of mixed slots only (none at 0)
        bool operator==(const Chip&) const = default;
    };
    struct Group {
        QString name;
        bool shown = false;
        QList<Chip> chips;
        bool operator==(const Group&) const = default;
    };
    std::array<Group, 3> groups;
    bool operator==(const TimeGrid&) const = default;
};
TimeGrid timeGrid(const QList<Slot>& free, bool ru);

// Where a plan part's segment lies on the plan bar's track. A short part gets the smallest
// width, and its start is clamped so that the segment stays inside the track.
struct PlanSegment {
    qreal x = 0;
    qreal width = 0;
    bool operator==(const PlanSegment&) const = default;
};
inline constexpr qreal planTrack = 90;
inline constexpr qreal planMinSegment = 6;
PlanSegment planSegment(const QDateTime& planStart, int spanMinutes, const PlanPart& part, qreal track = planTrack,
                        qreal minWidth = planMinSegment);

// The visit plan card.
struct PlanCard {
    QDateTime start;
    QDateTime end;
    // Whole minutes from start to end, at least 1.
    int span = 1;
    // "10:00–11:30".
    QString times;
    struct Row {
        QString master;
        // The titles of the part's services found in the catalogue, joined by " + ".
        QString titles;
        // First name " · " the part's times.
        QString line;
        PlanSegment segment;
        bool operator==(const Row&) const = default;
    };
    QList<Row> rows;
    QString caption;
    bool operator==(const PlanCard&) const = default;
};
PlanCard planCard(const QList<PlanPart>& plan, const QList<Service>& catalogue, bool ru);

// One of the 30 day chips.
struct DayChip {
    QDateTime day;
    bool selected = false;
    // The number of free slots, when the day was loaded.
    std::optional<int> free;
    // The count, "—" at 0, "" when not loaded.
    QString sub;
    bool muted = false;
    QString accessibleValue;
};

// What the time step shows.
enum class TimeContent { placeholder, failed, times, closed, fullyBooked };

// A drive estimate to the place, as the late-arrival check reads it.
struct DriveEstimate {
    double seconds = 0;
    bool tooFar = false;
};

// The wizard's state; the fields as the page keeps them.
struct WizardState {
    // The client step's fields, kept in step with their widgets.
    QString name;
    QString phone;
    QList<Service> chosen;
    std::optional<int> rentalMinutes;
    std::optional<QString> worker;
    // Midnight of the shown day.
    QDateTime day;
    std::optional<QDateTime> time;
    SlotsMap slots;
    bool loading = false;
    bool loadFailed = false;
    bool savedOffline = false;
    bool submitting = false;
    bool together = true;
    std::optional<DriveEstimate> travel;
    std::optional<QDateTime> travelTime;
    QString promo;
    std::optional<QString> promoNote;
    bool promoOk = false;
    bool checkingPromo = false;
    QString branchId;
};

// What the page does after a choice: load the free times again, and scroll a step into view.
struct Effect {
    bool reload = false;
    std::optional<Step> reveal;

    bool operator==(const Effect&) const = default;
};

// A load of free times to run; its number tells the newest load from older ones.
struct SlotsLoad {
    quint64 number = 0;
    Salon salon;
    QList<Service> services;
    std::optional<int> minutes;
    bool together = false;
};

// The rental stepper.
struct Stepper {
    int minutes = 0;
    QString label;
    QString value;
    bool canDecrease = false;
    bool canIncrease = false;
    QString increasedValue;
    QString decreasedValue;
};

// A suggested client of the client step.
struct Suggestion {
    QString name;
    QString phone;
};

// One tile of the master step; no name for "Any".
struct MasterTile {
    std::optional<QString> name;
    QString label;
    QString subtitle;
    std::optional<Worker> master;
    bool selected = false;
    QString accessibleLabel;
};

// The bottom bar.
struct BottomBar {
    // Shown when services are chosen.
    bool summaryRow = false;
    QString summary;
    QString duration;
    // Empty when the total is 0.
    QString price;
    std::optional<QString> late;
    QString button;
    bool busy = false;
    bool enabled = false;
};

// The refusal sheet.
struct Refusal {
    QString title;
    QString reason;
    std::optional<QDateTime> offered;
    // "Выбрать " + the offered time; empty without one.
    QString pickLabel;
};

// The success sheet.
struct Success {
    QString title;
    QString text;
    QString done;
};

// The late-arrival question.
struct LateQuestion {
    QString title;
    QString message;
    // A free start of the shown day far enough ahead, and its choice's label.
    std::optional<QDateTime> alternative;
    QString alternativeLabel;
    QString bookAnyway;
    bool bookAnywayDestructive = false;
};

// The promo quote to ask for: the code trimmed as typed, the place and the total.
struct PromoAsk {
    QString code;
    QString providerId;
    qint64 amount = 0;
};

// money(price), with " / час" / " / hour" for an hourly service; empty for a price of 0.
QString servicePriceText(const Service& service, bool ru);

// The reason of a refusal by its code.
QString refusalReason(const std::optional<QString>& code, bool ru);
QString refusalTitle(const std::optional<QString>& code, bool ru);

class WizardLogic {
public:
    // The state as the wizard opens; `now` gives the shown day when there is no start.
    WizardLogic(Opening opening, const QDateTime& now);

    const Opening& opening() const { return m_opening; }
    const WizardState& state() const { return m_state; }
    // For the page's own bookkeeping (the submission flags, the travel estimate, the fields).
    WizardState& state() { return m_state; }

    // ---- derived values ----
    QList<Salon> branchList(const AppStore& store) const;
    // The branch in use: the entry of branchList with the chosen id, else the opening place.
    Salon salon(const AppStore& store) const;
    bool showsBranches(const AppStore& store) const;
    std::optional<Service> rental() const;
    bool togetherChosen(const AppStore& store) const;
    QList<Service> visibleServices(const AppStore& store) const;
    QList<Worker> staffList(const AppStore& store) const;
    int totalDuration() const;
    qint64 totalPrice() const;
    bool canSubmit(const QDateTime& now) const;
    bool isChosen(const QString& serviceId) const;

    QList<Step> steps(const AppStore& store) const;
    // The number of a step, 0 when it is not on the page.
    int numberOf(Step step, const AppStore& store) const;
    QList<Block> blocks(const AppStore& store, const QDateTime& now) const;

    QList<Slot> free(const QDateTime& date, const QDateTime& now) const;
    std::optional<QDateTime> nextFree(const QDateTime& from, const QDateTime& now) const;
    std::optional<QList<PlanPart>> selectedPlan(const QDateTime& now) const;
    QList<DayChip> dayChips(const QDateTime& now, bool ru) const;
    TimeContent timeContent(const QDateTime& now) const;
    // The "Nearest" button's time and label, when the shown day has nothing free.
    std::optional<QDateTime> nearest(const QDateTime& now) const;
    QString nearestLabel(const QDateTime& now, bool ru) const;

    // ---- texts ----
    QString summary(bool ru) const;
    QString appBarTitle(bool ru) const;
    QString stepTitle(Step step, const AppStore& store, bool ru) const;
    // The master step's caption; empty without chosen services.
    QString mastersCaption(bool ru) const;
    // "<duration> мин", or "от <durationText>" for an hourly service.
    static QString serviceLine(const Service& service, bool ru);
    std::optional<Stepper> stepper(bool ru) const;
    QList<Suggestion> suggestions(const AppStore& store) const;
    QList<MasterTile> masterTiles(const AppStore& store, bool ru) const;
    BottomBar bottomBar(const QDateTime& now, bool ru) const;

    // ---- choices ----
    Effect tapService(const Service& service, const AppStore& store);
    Effect stepRental(bool increase);
    Effect setTogether(bool together);
    Effect tapMaster(const std::optional<QString>& name, const AppStore& store, const QDateTime& now);
    // The master page's choose action: the worker only.
    void chooseMaster(const QString& name);
    Effect pickBranch(const Salon& branch, const AppStore& store);
    Effect tapDay(const QDateTime& date);
    // A time chip, "Nearest", or an offered time: the time and its day.
    void pickTime(const QDateTime& start);
    void pickSuggestion(const Suggestion& suggestion);
    // The only visible service is chosen when nothing is; true when it was.
    bool onlyChoice(const AppStore& store);
    // After the first frame: the only choice, then a load.
    Effect firstFrame(const AppStore& store);

    // ---- loading ----
    // Starts a load: none when no service is chosen (the loaded times are emptied and any load in
    // flight is outdated). Sets the rental minutes to the minimum when they are still absent.
    std::optional<SlotsLoad> beginLoad(const AppStore& store);
    // Applies the answer of load `number` (none: it failed). False, changing nothing, for an
    // answer that is not the newest load's.
    bool applyLoad(quint64 number, const std::optional<QList<SlotsDay>>& answer, const QDateTime& now);

    // ---- submission ----
    BookingOrder order(const AppStore& store, const QDateTime& now) const;
    void beginSubmit();
    void endSubmit(const BookResult& result);
    // Call after the free times were loaded again.
    Refusal refusal(const std::optional<QString>& code, const QDateTime& now, bool ru) const;
    void pickOffered(const QDateTime& time) { pickTime(time); }
    Success success(bool ru) const;

    // ---- late arrival ----
    // Run at every rebuild: true when an estimate for the chosen time should start now.
    bool watchTravel(const QDateTime& now);
    // An estimate for `forTime` applies only while that time is still the one watched.
    bool applyTravel(const std::optional<QDateTime>& forTime, const DriveEstimate& estimate);
    std::optional<QString> lateText(const QDateTime& now, bool ru) const;
    LateQuestion lateQuestion(const QDateTime& now, bool ru) const;
    // Sets the time after the question answered with the alternative.
    void pickLateAlternative(const QDateTime& time) { m_state.time = time; }

    // ---- promo code ----
    bool showsPromo(const AppStore& store) const;
    void editPromo(const QString& text);
    PromoAsk promoAsk(const AppStore& store) const;
    void beginPromoCheck() { m_state.checkingPromo = true; }
    void applyPromoQuote(const PromoQuote& quote, bool ru);
    void endPromoCheck() { m_state.checkingPromo = false; }

private:
    QList<Service> visibleFor(const std::optional<QString>& worker, const AppStore& store) const;
    QList<Worker> staffFor(const QList<Service>& chosen, const Salon& salon, const AppStore& store) const;
    std::optional<Slot> slotAt(const QDateTime& time, const QDateTime& now) const;
    qint64 driveSeconds() const;
    // The titles a master does, as a set, kept while his list of titles stays the same.
    const QSet<QString>& titlesOfMaster(const Worker& worker) const;
    // Whether a master does any of the place's services, kept while both lists stay the same.
    bool doesAnyOf(const Worker& worker, const Salon& salon) const;

    Opening m_opening;
    WizardState m_state;
    quint64 m_loads = 0;

    // Worked out once per master (by id) and place, so that a selection costs as much at many
    // services and masters as at a few.
    struct MasterTitles {
        QStringList services;
        QSet<QString> titles;
        // The place's titles this was answered for (its stamp), and the answer.
        quint64 placeStamp = 0;
        bool doesAny = false;
    };
    struct PlaceTitles {
        QString salonId;
        QList<Service> services;
        QSet<QString> titles;
        quint64 stamp = 0;
    };
    mutable QHash<QString, MasterTitles> m_masterTitles;
    mutable PlaceTitles m_placeTitles;
    // The staff for the chosen services, kept while the store's generation, the place and the
    // choice stay (a refresh asks for it once per step number).
    struct StaffMemo {
        quint64 generation = 0;
        QString salonId;
        QStringList chosen;
        QList<Worker> staff;
    };
    mutable StaffMemo m_staffMemo;
    // The master tiles for that staff, none selected, kept with it.
    struct TilesMemo {
        QList<Worker> staff;
        quint64 generation = 0;
        bool ru = false;
        QList<MasterTile> tiles;
    };
    mutable TilesMemo m_tilesMemo;
    static QList<MasterTile> unselectedTiles(const QList<Worker>& staff, const AppStore& store, bool ru);
    // The loaded free times by master, kept until the next load: per day key and master name,
    // the positions in that day's slots of the ones he may take (available, without a plan, with
    // him or nobody listed), in server order.
    struct FreeByMaster {
        SlotsMap slots;
        QHash<QString, QHash<QString, QList<int>>> days;
        // Per day key and slot: the hashes of the names the slot lists, sorted, each with its
        // place in the list, so that a master is found in a slot without a scan of its names.
        QHash<QString, QList<QList<std::pair<size_t, int>>>> named;
    };
    mutable FreeByMaster m_freeByMaster;
    // The index over the slots in the state, made afresh when they changed.
    FreeByMaster& freeIndex() const;
    const QList<QList<std::pair<size_t, int>>>& namedOn(const QString& dayKey, const QList<Slot>& slots) const;
    const QList<int>* freeOf(const QString& dayKey, const QString& worker) const;
};

} // namespace booking
