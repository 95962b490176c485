#pragma once

// The booking wizard: one scrolling page of numbered steps (client, branch, services, master, day,
// time) with the rental length, the visit mode, the visit plan and the promo code between them,
// and a bar under the page that sums up the choice and books. A client books a visit at a place,
// or a business books one of its clients ("by the place").

#include "kit/memo.h"
#include "screens/client/booking_logic.h"
#include "screens/client/client_openers.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppStore;
class DSButton;
class DSCard;
class DSChipRow;
class DSField;
class DSPage;
class DSText;
class DSAppBar;
class DSStepperField;
class QVBoxLayout;

namespace booking_ui {
class StepTitle;
class MarkRow;
class MasterTileView;
class MasterStrip;
class PlanBadge;
class ModeOption;
class BottomBarView;
} // namespace booking_ui

// A drive estimate from the device to a point, or none (no position, no route).
using BookingTravelSource = std::function<QCoro::Task<std::optional<booking::DriveEstimate>>(double lat, double lon)>;
// The source of the late-arrival check for wizards opened from now on; none leaves the check off.
void setBookingTravelSource(BookingTravelSource source);

class BookingScreen : public QWidget {
    Q_OBJECT
public:
    BookingScreen(AppStore& store, booking::Opening opening, QWidget* parent = nullptr);
    ~BookingScreen() override;

    const booking::WizardLogic& logic() const { return m_logic; }
    // The free-time loads started so far (a test sees whether a choice reloaded).
    int loadsStarted() const { return m_loadsStarted; }
    void setTravelSource(BookingTravelSource source) { m_travelSource = std::move(source); }

public Q_SLOTS:
    // Store and state to widgets; idempotent, sends nothing. Text fields are never rebuilt.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void render();
    QWidget* buildHeader();
    QWidget* buildClientStep();
    QWidget* buildBranchStep();
    QWidget* buildServicesStep();
    QWidget* buildRentalStep();
    QWidget* buildMasterStep();
    QWidget* buildVisitModeStep();
    QWidget* buildDayStep();
    QWidget* buildTimeStep();
    QWidget* buildPlanCard();
    QWidget* buildPromoRow();

    void renderClient(const QDateTime& now, bool ru);
    void renderBranches(bool ru);
    void renderServices(bool ru);
    void renderRental(bool ru);
    void renderMasters(bool ru);
    void renderVisitMode(bool ru);
    void renderDays(const QDateTime& now, bool ru);
    void addDayChips(qsizetype count);
    void orderDaysAndTimes();
    void renderTimes(const QDateTime& now, bool ru);
    void renderTimesFailed(bool ru);
    void renderTimesClosed(const QDateTime& now, bool closed, bool ru);
    void renderTimeGrid(const QDateTime& now, bool ru);
    void renderPlan(const QDateTime& now, bool ru);
    void renderPromo(bool ru);
    void renderBar(const QDateTime& now, bool ru);
    class DSTimeChip* timeChip(const booking::TimeGrid::Chip& chip);

    // After the wizard's own state changed: the late-arrival watch of a new time, then a render.
    void stateChanged();
    // After a choice: refresh, then reload and scroll as the choice asks.
    void apply(const booking::Effect& effect);
    void reveal(booking::Step step);
    QWidget* stepWidget(booking::Step step) const;
    void openMaster(const Worker& master);
    void press();

    QCoro::Task<> load();
    QCoro::Task<> submit();
    QCoro::Task<> refuse(std::optional<QString> code);
    QCoro::Task<> showSuccess();
    QCoro::Task<> confirmLate();
    QCoro::Task<> checkPromo();
    QCoro::Task<> watchTravel(QDateTime forTime);
    void close();

    AppStore& m_store;
    booking::WizardLogic m_logic;
    BookingTravelSource m_travelSource;
    bool m_started = false;
    bool m_syncingFields = false;
    int m_loadsStarted = 0;

    DSAppBar* m_bar = nullptr;
    DSPage* m_page = nullptr;
    QMap<booking::Block, QWidget*> m_blocks;

    // Header.
    DSText* m_placeName = nullptr;
    DSText* m_placeAddress = nullptr;
    class DSAvatar* m_placeAvatar = nullptr;

    // Client.
    booking_ui::StepTitle* m_clientTitle = nullptr;
    DSField* m_name = nullptr;
    DSField* m_phone = nullptr;
    DSChipRow* m_suggestionRow = nullptr;
    class QHBoxLayout* m_suggestionStrip = nullptr;
    QList<booking::Suggestion> m_suggestions;
    bool m_suggestionsBuilt = false;

    // Branch.
    booking_ui::StepTitle* m_branchTitle = nullptr;
    QVBoxLayout* m_branchColumn = nullptr;
    QList<booking_ui::MarkRow*> m_branchRows;
    QStringList m_branchIds;

    // Services.
    booking_ui::StepTitle* m_servicesTitle = nullptr;
    QVBoxLayout* m_servicesColumn = nullptr;
    QList<booking_ui::MarkRow*> m_serviceRows;
    // Every service row made, by service: what it was made to show and the row, hidden while
    // the service is not listed.
    struct KeptRow {
        Service shows;
        QPointer<booking_ui::MarkRow> row;
    };
    QHash<QString, KeptRow> m_serviceRowById;
    bool m_servicesRu = false;

    // Rental.
    DSStepperField* m_stepper = nullptr;

    // Master.
    booking_ui::StepTitle* m_masterTitle = nullptr;
    DSText* m_mastersCaption = nullptr;
    booking_ui::MasterStrip* m_masterStrip = nullptr;

    // Visit mode.
    DSText* m_modeTitle = nullptr;
    booking_ui::ModeOption* m_together = nullptr;
    booking_ui::ModeOption* m_oneByOne = nullptr;

    // Day.
    booking_ui::StepTitle* m_dayTitle = nullptr;
    DSChipRow* m_dayRow = nullptr;
    QList<class DSDayChip*> m_dayChips;
    // The day each chip stands for now.
    QList<QDateTime> m_chipDays;

    // Time.
    booking_ui::StepTitle* m_timeTitle = nullptr;
    QWidget* m_skeleton = nullptr;
    QWidget* m_failed = nullptr;
    QWidget* m_failedHolder = nullptr;
    bool m_failedRu = false;
    QWidget* m_groups = nullptr;
    QWidget* m_groupHeads[3] = {};
    DSText* m_groupNames[3] = {};
    class DSWrap* m_groupWraps[3] = {};
    ui::Memo<booking::TimeGrid> m_grid;
    QHash<QString, class DSTimeChip*> m_timeChips;
    // The time chips shown, in the order they show.
    QList<QPointer<QWidget>> m_shownTimeChips;
    QHash<QString, QDateTime> m_chipStarts;
    DSCard* m_closedCard = nullptr;
    DSText* m_closedText = nullptr;
    DSButton* m_nearest = nullptr;

    // Plan.
    QVBoxLayout* m_planColumn = nullptr;
    ui::Memo<std::pair<bool, booking::PlanCard>> m_planShown;

    // Promo.
    DSField* m_promo = nullptr;
    DSButton* m_check = nullptr;

    // Bottom bar.
    booking_ui::BottomBarView* m_bottom = nullptr;
};
