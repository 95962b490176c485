/*
 * Shows the booking wizard and passes what the user does to a WizardLogic object that holds the
 * whole state. A choice calls a method of m_logic, the Effect it returns goes through apply(), and
 * that ends in a redraw, either straight away or by way of a new load of free times. The widgets
 * of the blocks are built once by the constructor; render() then shows, hides and refills them
 * from the state. Loading, submitting, the promo check and the drive estimate are coroutines that
 * keep a QPointer to the screen and test it before they touch the page again, because the page can
 * be closed while they wait.
 */
#include "screens/client/booking_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/values.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/controls/ds_stepper.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_column.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/controls/ds_chip_grid.h"
#include "kit/layout/ds_wrap.h"
#include "kit/list/ds_tile_strip.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/navigator.h"
#include "screens/client/booking_texts.h"
#include "screens/client/booking_widgets.h"
#include "screens/client/master_screen.h"
#include "ui/refresh_on.h"
#include "ui/shell/ulvo_app.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;
using namespace booking;
namespace t = txt::booking;
using namespace booking_ui;

namespace {

constexpr int footSpace = 40;
constexpr int placeAvatar = 46;
constexpr int groupIcon = 16;
constexpr int planIcon = 20;
constexpr int planAvatar = 32;
// Used for the row and for each chip in it, so the two heights have to change together.
constexpr int dayRowHeight = 78;
// Also the reference for placing the plan badge at the chip's right edge in timeChip(), so the
// chip's fixed width and this value must stay equal.
constexpr int timeChipWidth = 78;
constexpr int revealMs = 320;

// The source lives in a function-local static, made on first use and shared by the whole process.
// Each screen copies it in its constructor, so a source set later reaches the screens opened after
// that and not the ones already open.
BookingTravelSource& travelSource()
{
    static BookingTravelSource source;
    return source;
}

// A horizontally scrolling row around one strip whose items the screen replaces itself, so that
// an item is retired (never deleted inside its own tap).
struct Strip {
    DSChipRow* row;
    QHBoxLayout* layout;
};

// The stretch is put in first and stays the last item of the layout: it takes up the spare width,
// so that a few items stand together at the start instead of spreading over the row.
Strip makeStrip(QWidget* parent, int spacing)
{
    auto* strip = new QWidget;
    QHBoxLayout* layout = ui::row(strip, spacing);
    layout->addStretch(1);
    auto* row = new DSChipRow({strip}, parent);
    return {row, layout};
}

// Relies on the trailing stretch of makeStrip() being left in the layout. Each item goes in at
// count() - 1, just before the stretch, which keeps the given order: with the stretch alone the
// first item lands at 0, the next at 1.
void fillStrip(QHBoxLayout* layout, const QList<QWidget*>& items)
{
    ui::clearLayout(layout, 1);
    for (QWidget* w : items)
        layout->insertWidget(layout->count() - 1, w, 0, Qt::AlignTop);
}

// Gives back two things: the card, to be placed in the page, and through `column` the layout
// inside it, which the render methods fill with rows later.
DSCard* listCard(QVBoxLayout*& column, QWidget* parent)
{
    auto* body = new QWidget;
    column = new DSColumnLayout(body);
    auto* card = new DSCard(body, parent);
    card->setPadding(QMargins(DS::Space::l, DS::Space::xs, DS::Space::l, DS::Space::xs));
    return card;
}

// Rows divided by rules.
void fillRows(QVBoxLayout* column, const QList<QWidget*>& rows)
{
    ui::clearLayout(column);
    // A rule goes before each row but the first, so three rows make five widgets: row, rule, row,
    // rule, row. No rows leave the column empty.
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column->addWidget(new DSDivider());
        column->addWidget(rows.at(i));
    }
}


} // namespace

namespace booking_ui {

// The masters side by side, scrolled across: the kit's list run sideways, with tiles only for the
// masters in view. A row goes by what its tile shows, so a new list leaves the masters still in it
// their tiles.
class MasterStrip final : public DSTileStrip, private DSListDelegate {
public:
    using Tap = std::function<void(const std::optional<QString>& name)>;
    using Open = std::function<void(const Worker& master)>;

    // The strip is its own delegate: the list asks it for counts, keys and tiles through the
    // private DSListDelegate base. It has no tiles until setTiles() is called.
    MasterStrip(Tap onTap, Open onOpen, QWidget* parent)
        : DSTileStrip(parent), m_onTap(std::move(onTap)), m_onOpen(std::move(onOpen))
    {
        setObjectName(u"masters"_s);
        setTopPadding(0);
        setBottomPadding(0);
        setEndFades(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setDelegate(this);
    }
    // The delegate part of this object is destroyed before the list part, so the list has to let
    // go of it here; otherwise the list's own teardown would still hold a pointer to a delegate
    // that is gone.
    ~MasterStrip() override { setDelegate(nullptr); }

    // The tiles and what each shows (two tiles showing the same differ by a number).
    void setTiles(QList<MasterTile> tiles, QStringList keys, bool ru)
    {
        // The new tiles are stored before anything else, since a reset makes the list read m_tiles
        // again through the delegate methods. `tiles` and `keys` must have the same length and
        // order, because a row number indexes both.
        m_tiles = std::move(tiles);
        m_ru = ru;
        if (m_measuredRu != int(ru)) {
            // As tall as a named master's tile.
            m_measuredRu = int(ru);
            // The height comes from a throwaway tile with placeholder texts, made once per
            // language and destroyed at the end of this block. The strip's height therefore does
            // not depend on which masters are listed, or on there being any.
            const MasterTileView probe(u"-"_s, u"-"_s, u"-"_s, QString(), t::worksAndReviews(ru), {}, {});
            setFixedHeight(probe.sizeHint().height());
        }
        // The keys hold what the tiles show except the selection. New keys are stored before the
        // reset because rowId() reads them. Equal keys mean the same rows in the same order, so it
        // is enough to update the selection on the tiles that exist; the others get theirs in
        // bindWidget() when they scroll into view.
        if (keys != m_keys) {
            m_keys = std::move(keys);
            reset();
            return;
        }
        const auto [first, last] = preparedRows();
        for (int row = first; row < last; ++row) {
            if (auto* tile = static_cast<MasterTileView*>(widgetForRow(row)))
                tile->setSelected(m_tiles.at(row).selected);
        }
    }

protected:
    void wheelEvent(QWheelEvent* e) override
    {
        // At an end the page behind takes the wheel.
        const QPoint d = e->pixelDelta().isNull() ? e->angleDelta() : e->pixelDelta();
        // The larger of the two movements counts, and a tie goes to the vertical one. A plain
        // wheel giving (0, -120) thus counts as -120 along the strip, towards its end.
        const int along = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        const QScrollBar* bar = horizontalScrollBar();
        // A positive delta moves towards the start, a negative one towards the end. When all tiles
        // fit, minimum and maximum are equal and both tests hold, so the strip lets the page
        // scroll in either direction. Ignoring the event is what makes Qt offer it to the parent.
        if ((along > 0 && bar->value() <= bar->minimum()) || (along < 0 && bar->value() >= bar->maximum())) {
            e->ignore();
            return;
        }
        DSList::wheelEvent(e);
    }

private:
    // DSListDelegate: each row is a tile and the gap after it; the tiles draw themselves.
    static constexpr int step = MasterTileView::width + DS::Space::s;
    int count() const override { return int(m_tiles.size()); }
    int rowHeight(int, int) const override { return step; }
    std::optional<int> uniformRowHeight(int) const override { return step; }
    void paintRow(QPainter&, int, const QRect&, const DSListRowState&) const override {}
    QString accessibleText(int row) const override
    {
        return m_tiles.at(row).label + u", "_s + m_tiles.at(row).subtitle;
    }
    DSListFrame frame(int) const override { return DSListFrame::plain; }
    bool isFocusable(int) const override { return false; }
    bool isActivatable(int) const override { return true; }
    void activate(int row) override { m_onTap(m_tiles.at(row).name); }
    bool isSelected(int row) const override { return m_tiles.at(row).selected; }
    QString rowId(int row) const override { return m_keys.at(row); }
    // The tile without a name and the tiles of named masters are separate kinds, so that a tile
    // built for one is not bound to the other.
    int widgetKind(int row) const override { return m_tiles.at(row).name ? 1 : 0; }
    QWidget* createWidget(int kind, QWidget* parent) override
    {
        // The empty name only tells the constructor which kind of tile to build; the real name and
        // texts arrive in bindWidget().
        const std::optional<QString> name = kind == 1 ? std::optional<QString>(QString()) : std::nullopt;
        auto* tile = new MasterTileView(name, QString(), QString(), QString(), QString(), {}, {}, parent);
        return tile;
    }
    void bindWidget(int row, QWidget* widget) override
    {
        auto* tile = static_cast<MasterTileView*>(widget);
        const MasterTile& shows = m_tiles.at(row);
        const std::optional<QString> name = shows.name;
        const std::optional<Worker> master = shows.master;
        // The handlers capture copies of the name and the master, not the row or a reference into
        // m_tiles, because setTiles() may replace that list while the tile stays on screen.
        tile->bind(name.value_or(QString()), shows.label, shows.subtitle,
                   master ? master->avatar.value_or(QString()) : QString(), t::worksAndReviews(m_ru),
                   [this, name] { m_onTap(name); },
                   [this, master] {
                       if (master)
                           m_onOpen(*master);
                   });
        // The selection is not part of the row's key, so a tile that is bound again would
        // otherwise keep the mark of the master it showed before.
        tile->setSelected(shows.selected);
        tile->setObjectName(name ? u"master:"_s + *name : u"master:any"_s);
        if (tile->link())
            tile->link()->setObjectName(u"masterLink:"_s + name.value_or(QString()));
    }
    void releaseWidget(QWidget* widget) override
    {
        // Only tiles in the strip go by their master's name.
        auto* tile = static_cast<MasterTileView*>(widget);
        tile->setObjectName(QString());
        if (tile->link())
            tile->link()->setObjectName(QString());
    }
    QRect widgetRect(int, const QRect& rowRect) const override
    {
        // The row is wider than its tile by the gap of DS::Space::s that `step` adds, and the tile
        // is kept to its own width at the row's start.
        return QRect(rowRect.topLeft(), QSize(MasterTileView::width, rowRect.height()));
    }

    Tap m_onTap;
    Open m_onOpen;
    QList<MasterTile> m_tiles;
    // One key per tile, in the order of m_tiles; handed to the list as row ids.
    QStringList m_keys;
    bool m_ru = false;
    // The language the height was measured for, as 0 or 1. The starting -1 equals neither, so the
    // first setTiles() measures.
    int m_measuredRu = -1;
};

} // namespace booking_ui

// Meant to be called before a wizard is opened, as an open one works with the copy it took. An
// empty source turns the drive estimate off.
void setBookingTravelSource(BookingTravelSource source)
{
    travelSource() = std::move(source);
}

// Without a Navigator around `context` nothing is created and the call has no effect. The
// arguments are passed on as they came; whether a booking by the place is honoured is decided by
// checkedOpening() in the screen's constructor.
void openBooking(QWidget* context, AppStore& store, const Salon& salon, BookingArgs args)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    Opening opening;
    opening.salon = salon;
    opening.bySalon = args.bySalon;
    opening.clientName = std::move(args.clientName);
    opening.clientPhone = std::move(args.clientPhone);
    opening.preselected = std::move(args.preselected);
    opening.start = std::move(args.start);
    opening.worker = std::move(args.worker);
    auto* screen = new BookingScreen(store, std::move(opening));
    // The late text moves with the clock.
    ui::refreshOn(context, store, screen,
                  Change::catalogue | Change::staff | Change::bookings | Change::session | Change::timePassed,
                  &BookingScreen::refresh);
    nav->push(screen, RouteKind::fullscreenDialog);
}

// The logic is set up in the initialiser list because the build methods below already read it, for
// example for the name and phone the client fields start with.
BookingScreen::BookingScreen(AppStore& store, Opening opening, QWidget* parent)
    : QWidget(parent), m_store(store), m_logic(checkedOpening(store, std::move(opening)), store.clock().now()),
      m_travelSource(travelSource())
{
    setObjectName(u"bookingScreen"_s);
    const ui::BarPage bp = ui::pageWithBar(this);
    m_bar = bp.bar;
    m_page = bp.page;
    m_page->setMaxWidth(DS::Width::column);
    m_page->setBottomPadding(footSpace);
    m_bottom = new BottomBarView([this] { press(); }, this);
    layout()->addWidget(m_bottom);

    // The order here is the order on the page, since each widget is added as it is reached. The
    // braces also guarantee that the build methods run from left to right. m_blocks keeps the
    // widgets by block so that render() can show and hide them.
    const QList<std::pair<Block, QWidget*>> blocks{
        {Block::header, buildHeader()},       {Block::client, buildClientStep()},
        {Block::branch, buildBranchStep()},   {Block::services, buildServicesStep()},
        {Block::rental, buildRentalStep()},   {Block::master, buildMasterStep()},
        {Block::visitMode, buildVisitModeStep()}, {Block::day, buildDayStep()},
        {Block::time, buildTimeStep()},       {Block::plan, buildPlanCard()},
        {Block::promo, buildPromoRow()},
    };
    for (const auto& [block, widget] : blocks) {
        m_blocks.insert(block, widget);
        m_page->addBlock(widget);
    }
    // The day chips exist from the start, so that the first choice does not pay for them, and
    // their fonts and the summary's are made ready once the screen is up.
    renderDays(m_store.clock().now(), isRussian);
    // The first full redraw. It needs all the blocks built, as render() reaches into their widgets
    // without checking for null.
    stateChanged();
    QTimer::singleShot(0, this, [] {
        DSDayChip::prepareFonts();
        BottomBarView::prepareFonts();
    });
}

BookingScreen::~BookingScreen() = default;

void BookingScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A widget can be shown more than once, for instance after being hidden; the flag keeps the
    // opening choice and load to the first time.
    if (m_started)
        return;
    m_started = true;
    // After the first frame: the only choice, then the first load.
    QTimer::singleShot(0, this, [this] { apply(m_logic.firstFrame(m_store)); });
}

// ---- building ----

QWidget* BookingScreen::buildHeader()
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::m);
    m_placeAvatar = new DSAvatar(m_logic.opening().salon.name, placeAvatar, w);
    row->addWidget(m_placeAvatar, 0, Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_placeName = ui::wrappedText(T::headline, w);
    texts->addWidget(m_placeName);
    m_placeAddress = ui::secondaryText(T::caption, w);
    texts->addWidget(m_placeAddress);
    row->addLayout(texts, 1);
    return w;
}

QWidget* BookingScreen::buildClientStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_clientTitle = new StepTitle(w);
    col->addWidget(m_clientTitle);
    m_name = new DSField(QString(), 1, w);
    m_name->setObjectName(u"clientName"_s);
    m_name->setIcon(u"person_outlined"_s);
    m_name->setKeyboardType(Qt::ImhNone);
    // The text goes in before the handler is attached. The other blocks are not built yet at this
    // point, and a redraw started from here would reach widgets that do not exist.
    m_name->setText(m_logic.state().name);
    // Typing goes straight to the state and redraws, since what the page offers may depend on it.
    // While a suggestion is being written into both fields m_syncingFields turns this off, so that
    // one redraw follows the pair instead of one after each field.
    m_name->setOnChanged([this](const QString& text) {
        if (m_syncingFields)
            return;
        m_logic.state().name = text;
        stateChanged();
    });
    col->addWidget(m_name);
    m_phone = new DSField(QString(), 1, w);
    m_phone->setObjectName(u"clientPhone"_s);
    m_phone->setIcon(u"phone_outlined"_s);
    m_phone->setHint(t::phoneHint());
    m_phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
    m_phone->setText(m_logic.state().phone);
    m_phone->setOnChanged([this](const QString& text) {
        if (m_syncingFields)
            return;
        m_logic.state().phone = text;
        stateChanged();
    });
    col->addWidget(m_phone);
    const Strip strip = makeStrip(w, DS::Space::s);
    m_suggestionRow = strip.row;
    m_suggestionRow->setObjectName(u"suggestions"_s);
    m_suggestionStrip = strip.layout;
    col->addWidget(m_suggestionRow);
    return w;
}

QWidget* BookingScreen::buildBranchStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_branchTitle = new StepTitle(w);
    col->addWidget(m_branchTitle);
    col->addWidget(listCard(m_branchColumn, w));
    return w;
}

QWidget* BookingScreen::buildServicesStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_servicesTitle = new StepTitle(w);
    col->addWidget(m_servicesTitle);
    col->addWidget(listCard(m_servicesColumn, w));
    return w;
}

QWidget* BookingScreen::buildRentalStep()
{
    // The stepper is the whole block. Its texts and handlers stay empty until renderRental() sets
    // them, which it does on each redraw that shows the block.
    m_stepper = new DSStepperField(QString(), QString(), QString(), QString());
    m_stepper->setObjectName(u"rentalStepper"_s);
    return m_stepper;
}

QWidget* BookingScreen::buildMasterStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::s);
    m_masterTitle = new StepTitle(w);
    col->addWidget(m_masterTitle);
    m_mastersCaption = ui::secondaryText(T::caption, w);
    col->addWidget(m_mastersCaption);
    // A tap on a tile is a choice and goes through apply(), so it may reload or scroll; the link
    // in a tile opens the master's own page instead and changes nothing until a choice is made
    // there.
    m_masterStrip = new MasterStrip(
        [this](const std::optional<QString>& name) { apply(m_logic.tapMaster(name, m_store, m_store.clock().now())); },
        [this](const Worker& master) { openMaster(master); }, w);
    col->addWidget(m_masterStrip);
    return w;
}

QWidget* BookingScreen::buildVisitModeStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_modeTitle = new DSText(QString(), T::headline, w);
    m_modeTitle->setAccessibleRole(QAccessible::Heading);
    col->addWidget(m_modeTitle);
    QHBoxLayout* options = ui::row(DS::Space::s);
    // Each option sets a fixed value rather than flipping the current one, so tapping the selected
    // option asks for the same mode again. Which one looks selected is decided by the state in
    // renderVisitMode().
    m_together = new ModeOption(u"groups_outlined"_s, [this] { apply(m_logic.setTogether(true)); }, w);
    m_together->setObjectName(u"mode:together"_s);
    m_oneByOne = new ModeOption(u"schedule"_s, [this] { apply(m_logic.setTogether(false)); }, w);
    m_oneByOne->setObjectName(u"mode:oneByOne"_s);
    options->addWidget(m_together, 1);
    options->addWidget(m_oneByOne, 1);
    col->addLayout(options);
    return w;
}

QWidget* BookingScreen::buildDayStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_dayTitle = new StepTitle(w);
    col->addWidget(m_dayTitle);
    m_dayRow = new DSChipRow({}, w);
    m_dayRow->setObjectName(u"days"_s);
    m_dayRow->setFixedHeight(dayRowHeight);
    addDayChips(chipDays(m_store.clock().now()).size());
    col->addWidget(m_dayRow);
    return w;
}

void BookingScreen::addDayChips(qsizetype count)
{
    // The chips are the row's own, made with the page (so that they stand in the focus chain
    // where they show) and moved to other days as the days go by: the row is one Tab stop and its
    // arrows move between them. A tap reads its day when it comes, so no chip is remade inside
    // its own tap.
    QList<QWidget*> added;
    // Chips are added up to `count` and never removed here, so a call with a smaller or equal
    // count does nothing. The position is taken before the append, so it is the index the new chip
    // will have.
    while (m_dayChips.size() < count) {
        const qsizetype i = m_dayChips.size();
        auto* chip = new DSDayChip(QDateTime(), QString(), QString(), false, {});
        // The handler keeps its position, not a date: chip 0 picks whatever day m_chipDays holds
        // at 0 when it is tapped. The bounds test is needed because chips can outnumber the days,
        // as before the first renderDays().
        chip->setChipOnTap([this, i] {
            if (i < m_chipDays.size())
                apply(m_logic.tapDay(m_chipDays.at(i)));
        });
        chip->setFixedHeight(dayRowHeight);
        // The gap belongs before a chip and not before the first, so chips added later are still
        // spaced from those already there. Thirty chips in an empty row come with 29 gaps, 59
        // widgets in all.
        if (i > 0) {
            auto* gap = new QWidget;
            gap->setFixedWidth(DS::Space::s);
            added.append(gap);
        }
        m_dayChips.append(chip);
        added.append(chip);
    }
    if (!added.isEmpty())
        m_dayRow->addChildren(added);
}

QWidget* BookingScreen::buildTimeStep()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::m);
    m_timeTitle = new StepTitle(w);
    col->addWidget(m_timeTitle);
    // The skeleton, the failure holder, the time groups and the closed card stand one under
    // another in this column, and renderTimes() makes one of them visible at a time.
    m_skeleton = new DSTimeGridSkeleton(w);
    m_skeleton->setObjectName(u"timeSkeleton"_s);
    col->addWidget(m_skeleton);
    // Empty until the first failed load, but it needs its layout now: renderTimesFailed() adds the
    // message through layout() without testing it.
    m_failedHolder = new QWidget(w);
    ui::column(m_failedHolder);
    col->addWidget(m_failedHolder);
    m_groups = new QWidget(w);
    m_groups->setObjectName(u"timeGroups"_s);
    QVBoxLayout* groups = ui::column(m_groups, DS::Space::m);
    const QStringList icons{u"wb_twilight"_s, u"wb_sunny_outlined"_s, u"dark_mode_outlined"_s};
    // Index g means the same group in the icons, the three member arrays and TimeGrid::groups: 0
    // morning, 1 afternoon, 2 evening. Changing the order of one means changing them all.
    for (int g = 0; g < 3; ++g) {
        auto* head = new QWidget(m_groups);
        QHBoxLayout* headRow = ui::row(head, DS::Space::s);
        headRow->addWidget(new DSIconView(icons.at(g), groupIcon, [] { return DS::palette().inkSecondary; }, head));
        auto* name = new DSText(QString(), T::captionBold, head);
        name->setColorFn([] { return DS::palette().inkSecondary; });
        headRow->addWidget(name, 1);
        groups->addWidget(head);
        auto* wrap = new DSChipGrid(DS::Space::s, m_groups);
        groups->addWidget(wrap);
        m_groupHeads[g] = head;
        m_groupNames[g] = name;
        m_groupWraps[g] = wrap;
    }
    col->addWidget(m_groups);
    auto* closedBody = new QWidget;
    QVBoxLayout* closedCol = ui::column(closedBody, DS::Space::m);
    m_closedText = ui::secondaryText(T::callout, closedBody);
    m_closedText->setObjectName(u"closedText"_s);
    closedCol->addWidget(m_closedText);
    // Made without a handler. renderTimesClosed() attaches one together with the label, so that
    // the button picks the very time it names.
    m_nearest = new DSButton(QString(), DS::st::compact, {}, closedBody);
    m_nearest->setObjectName(u"nearest"_s);
    closedCol->addWidget(m_nearest);
    m_closedCard = new DSCard(closedBody, w);
    col->addWidget(m_closedCard);
    return w;
}

QWidget* BookingScreen::buildPlanCard()
{
    auto* body = new QWidget;
    // The card's contents are made by renderPlan(), which empties and refills this column when the
    // plan changes.
    m_planColumn = ui::column(body, DS::Space::m);
    auto* card = new DSCard(body);
    card->setObjectName(u"planCard"_s);
    return card;
}

QWidget* BookingScreen::buildPromoRow()
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::s);
    m_promo = new DSField(QString(), 1, w);
    m_promo->setObjectName(u"promo"_s);
    m_promo->setOptional(true);
    m_promo->setOnChanged([this](const QString& text) {
        m_logic.editPromo(text);
        stateChanged();
    });
    row->addWidget(m_promo, 1, Qt::AlignTop);
    m_check = new DSButton(QString(), DS::st::side, [this] { checkPromo(); }, w);
    m_check->setObjectName(u"checkPromo"_s);
    m_check->setFixedWidth(DSActionBar::leadingWidth);
    // Level with the field's input under its label.
    QVBoxLayout* checkCol = ui::column();
    checkCol->addStretch(1);
    checkCol->addWidget(m_check);
    row->addLayout(checkCol);
    return w;
}

// ---- rendering ----

void BookingScreen::stateChanged()
{
    // A newly chosen time is watched for the late-arrival check, once the frame is drawn.
    const std::optional<QDateTime> watched = m_logic.state().time;
    // The logic's watchTravel() stands first in the condition so that it runs at each state
    // change, even with no time chosen or no source set; it keeps track of the time being watched.
    // The time is copied into the timer's handler because the state may hold another one when it
    // runs.
    if (m_logic.watchTravel(m_store.clock().now()) && watched && m_travelSource)
        QTimer::singleShot(0, this, [this, at = *watched] { watchTravel(at); });
    refresh();
}

void BookingScreen::refresh()
{
    // Blocks and rows shown by one refresh are laid out once, after it: the page's column too,
    // which every block shown would lay out again at once. The column takes its new height
    // first; laid out at the old one, every row would be squeezed, then laid out again.
    ui::withLayoutsHeld(m_blocks.value(Block::header)->parentWidget(), [this] {
        render();
        // The request is sent, not posted, so the page handles it before this function returns and
        // while the layouts are still held. A posted event would come only after the blocks had
        // been laid out at the old height.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_page, &request);
    });
}

void BookingScreen::render()
{
    // One moment serves the whole redraw, so that the days, the free times, the plan and the
    // bottom bar cannot disagree when a slot's start passes midway.
    const QDateTime now = m_store.clock().now();
    const bool ru = isRussian;
    m_bar->setTitle(m_logic.appBarTitle(ru));
    // Blocks that are left out are hidden, not destroyed, and keep their old contents. Most render
    // methods below are skipped for them; a block is brought up to date in the same redraw that
    // shows it again.
    const QList<Block> shown = m_logic.blocks(m_store, now);
    for (auto it = m_blocks.cbegin(); it != m_blocks.cend(); ++it)
        it.value()->setVisible(shown.contains(it.key()));

    const Salon salon = m_logic.salon(m_store);
    m_placeAvatar->setName(salon.name);
    m_placeName->setPlain(salon.name);
    m_placeAddress->setPlain(salon.addressLine());
    m_placeAddress->setVisible(!salon.addressLine().isEmpty());

    if (shown.contains(Block::client))
        renderClient(now, ru);
    if (shown.contains(Block::branch))
        renderBranches(ru);
    renderServices(ru);
    if (shown.contains(Block::rental))
        renderRental(ru);
    if (shown.contains(Block::master))
        renderMasters(ru);
    if (shown.contains(Block::visitMode))
        renderVisitMode(ru);
    if (shown.contains(Block::day))
        renderDays(now, ru);
    if (shown.contains(Block::time))
        renderTimes(now, ru);
    if (shown.contains(Block::plan))
        renderPlan(now, ru);
    if (shown.contains(Block::promo))
        renderPromo(ru);
    renderBar(now, ru);
    // Comes last because it links the widgets that the render methods above may just have made or
    // put in place.
    orderDaysAndTimes();
}

void BookingScreen::orderDaysAndTimes()
{
    // Rows, tiles and chips made after the page stand at the end of the focus chain: Tab follows
    // the page's steps only when the chain is put in their order again.
    QWidget* before = nullptr;
    // Appends a widget to the chain, with `before` carrying the last link from one call to the
    // next. A widget that takes focus itself is linked alone, without looking inside it; one that
    // does not is searched for descendants that do. Null is skipped, as a time chip's QPointer may
    // have been cleared.
    const auto chain = [&before](QWidget* w) {
        if (!w)
            return;
        const QList<QWidget*> inside = w->focusPolicy() != Qt::NoFocus ? QList<QWidget*>{w}
                                                                       : w->findChildren<QWidget*>();
        for (QWidget* c : inside) {
            if (c->focusPolicy() == Qt::NoFocus)
                continue;
            if (before)
                QWidget::setTabOrder(before, c);
            before = c;
        }
    };
    // The three loops together follow the page from top to bottom: fields, lists and options, then
    // the day chips, the time chips in the order shown, and last the nearest button, the retry
    // message, the promo row and the submit button. A new block with a focusable widget needs its
    // place here.
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_phone),
                       static_cast<QWidget*>(m_suggestionRow), m_branchColumn->parentWidget(),
                       m_servicesColumn->parentWidget(), static_cast<QWidget*>(m_stepper),
                       static_cast<QWidget*>(m_masterStrip), static_cast<QWidget*>(m_together),
                       static_cast<QWidget*>(m_oneByOne)})
        chain(w);
    for (DSDayChip* chip : std::as_const(m_dayChips))
        chain(chip);
    for (const QPointer<QWidget>& chip : std::as_const(m_shownTimeChips))
        chain(chip);
    for (QWidget* w : {static_cast<QWidget*>(m_nearest), m_failedHolder, static_cast<QWidget*>(m_promo),
                       static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_bottom->button())})
        chain(w);
}

void BookingScreen::renderClient(const QDateTime&, bool ru)
{
    m_clientTitle->set(m_logic.numberOf(Step::client, m_store), t::client(ru));
    m_name->setLabel(t::clientName(ru));
    m_phone->setLabel(t::phone(ru));
    QList<Suggestion> list = m_logic.suggestions(m_store);
    const auto same = [](const QList<Suggestion>& a, const QList<Suggestion>& b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].name != b[i].name || a[i].phone != b[i].phone)
                return false;
        }
        return true;
    };
    // The visibility is set before the early return, so an unchanged list still gets it right.
    m_suggestionRow->setVisible(!list.isEmpty());
    // An empty list equals the initial m_suggestions, so the flag tells "not built yet" from
    // "built and the same". Typing in the fields redraws often, and the chips stay as they are
    // unless the list differs.
    if (m_suggestionsBuilt && same(list, m_suggestions))
        return;
    m_suggestionsBuilt = true;
    m_suggestions = list;
    QList<QWidget*> chips;
    for (int i = 0; i < list.size(); ++i) {
        const Suggestion s = list.at(i);
        // The chip holds its own copy of the suggestion, since m_suggestions may be replaced while
        // its handler is running.
        auto* chip = new DSChip(s.name, false, [this, s] {
            m_logic.pickSuggestion(s);
            // Both fields are written with their handlers switched off, and a single
            // stateChanged() follows. Without the flag the first setText() could redraw the page
            // with a new name beside the old phone.
            m_syncingFields = true;
            m_name->setText(s.name);
            m_phone->setText(s.phone);
            m_syncingFields = false;
            stateChanged();
        });
        chip->setIcon(u"history"_s);
        chip->setObjectName(u"suggestion:"_s + QString::number(i));
        chips.append(chip);
    }
    fillStrip(m_suggestionStrip, chips);
}

void BookingScreen::renderBranches(bool ru)
{
    m_branchTitle->set(m_logic.numberOf(Step::branch, m_store), t::branch(ru));
    const QList<Salon> list = m_logic.branchList(m_store);
    QStringList ids;
    // The key joins the id with the name and the address, so a branch that keeps its id but is
    // renamed or moved still gets a new row.
    for (const Salon& s : list)
        ids.append(s.id + u'\n' + s.name + u'\n' + s.addressLine());
    if (ids != m_branchIds) {
        m_branchIds = ids;
        m_branchRows.clear();
        QList<QWidget*> rows;
        for (const Salon& s : list) {
            const QString id = s.id;
            // The row remembers the id and looks the branch up when tapped, so the choice uses the
            // store's current data. If the branch is no longer there the tap does nothing.
            auto* row = new MarkRow(MarkRow::branch(), s.name, s.addressLine(), QString(), [this, id] {
                if (const std::optional<Salon> branch = m_store.salonById(id))
                    apply(m_logic.pickBranch(*branch, m_store));
            });
            row->setObjectName(u"branch:"_s + id);
            m_branchRows.append(row);
            rows.append(row);
        }
        fillRows(m_branchColumn, rows);
    }
    const QString current = m_logic.salon(m_store).id;
    // The indexes match because equal keys mean the same branches in the same order as when the
    // rows were made. The mark is set on each redraw, as a choice changes it without changing the
    // keys.
    for (int i = 0; i < m_branchRows.size(); ++i)
        m_branchRows[i]->setOn(list.at(i).id == current);
}

void BookingScreen::renderServices(bool ru)
{
    m_servicesTitle->set(m_logic.numberOf(Step::services, m_store), t::services(ru));
    const QList<Service> visible = m_logic.visibleServices(m_store);
    // Rows carry texts of one language, so a switch retires them all, hidden ones included. Both
    // containers are emptied, since m_serviceRows points to the same rows.
    if (ru != m_servicesRu) {
        m_servicesRu = ru;
        for (const KeptRow& kept : std::as_const(m_serviceRowById)) {
            if (kept.row)
                ui::retire(kept.row);
        }
        m_serviceRowById.clear();
        m_serviceRows.clear();
    }
    // A row stays while its service is the same (what it shows and books with, the hourly terms
    // included); a service left out keeps its row hidden, so that a selection narrowing the list
    // and widening it again makes no rows.
    QList<MarkRow*> listed;
    listed.reserve(visible.size());
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const Service& s = visible.at(i);
        // Makes an empty entry for a service seen for the first time; its null row then leads to a
        // new one just below.
        KeptRow& kept = m_serviceRowById[s.id];
        if (!kept.row || !(kept.shows == s)) {
            if (kept.row)
                ui::retire(kept.row);
            const QString id = s.id;
            kept.shows = s;
            // The tap looks for the service by id in the list visible at that moment, so the logic
            // gets its current data and a service that has left the list is ignored. The function
            // returns right after apply(), because the redraw inside it may retire this row.
            kept.row = new MarkRow(MarkRow::service(), s.title, WizardLogic::serviceLine(s, ru), servicePriceText(s, ru), [this, id] {
                const QList<Service> now = m_logic.visibleServices(m_store);
                for (const Service& v : now) {
                    if (v.id == id) {
                        apply(m_logic.tapService(v, m_store));
                        return;
                    }
                }
            });
        }
        listed.append(kept.row);
    }
    // The layout is touched only when the rows or their order differ; a tap that merely changes
    // the marks skips this part.
    if (listed != m_serviceRows) {
        // Only listed rows go by their service's name.
        for (MarkRow* row : std::as_const(m_serviceRows)) {
            if (row && !listed.contains(row))
                row->setObjectName(QString());
        }
        for (qsizetype i = 0; i < listed.size(); ++i)
            listed.at(i)->setObjectName(u"service:"_s + visible.at(i).id);
        m_serviceRows = listed;
        ui::placeRows(m_servicesColumn, QList<QWidget*>(listed.cbegin(), listed.cend()),
                      [] { return new DSDivider(); });
    }
    // From here m_serviceRows equals `listed`, which was filled from `visible` one for one, so the
    // same index fits both.
    for (int i = 0; i < m_serviceRows.size(); ++i)
        m_serviceRows[i]->setOn(m_logic.isChosen(visible.at(i).id));
}

void BookingScreen::renderRental(bool ru)
{
    // A service booked by the hour is what gives a stepper; with none there is nothing to fill in.
    const std::optional<Stepper> s = m_logic.stepper(ru);
    if (!s)
        return;
    m_stepper->setLabel(s->label);
    m_stepper->setValueTexts(s->value, s->increasedValue, s->decreasedValue);
    // At a limit the stepper gets an empty function in place of a handler, so the number of
    // minutes cannot leave its range from here. Both handlers are set again on each redraw,
    // because one step can reach or leave a limit.
    m_stepper->setOnDecrease(s->canDecrease ? std::function<void()>([this] { apply(m_logic.stepRental(false)); })
                                            : std::function<void()>());
    m_stepper->setOnIncrease(s->canIncrease ? std::function<void()>([this] { apply(m_logic.stepRental(true)); })
                                            : std::function<void()>());
}

void BookingScreen::renderMasters(bool ru)
{
    m_masterTitle->set(m_logic.numberOf(Step::master, m_store), m_logic.stepTitle(Step::master, m_store, ru));
    const QString caption = m_logic.mastersCaption(ru);
    m_mastersCaption->setPlain(caption);
    m_mastersCaption->setVisible(!caption.isEmpty());
    QList<MasterTile> tiles = m_logic.masterTiles(m_store, ru);
    QStringList keys;
    keys.reserve(tiles.size());
    for (const MasterTile& tile : tiles) {
        // The language is part of the key because the link text of a tile depends on it and is not
        // otherwise included. A tile without a name uses a control character in its place, which
        // keeps it apart from a master whose name is empty. The selection is left out on purpose:
        // a change of it must not rebuild the strip.
        keys.append((ru ? u"ru\n"_s : u"en\n"_s) + tile.name.value_or(u"\x01"_s) + u'\n' + tile.label + u'\n' +
                    tile.subtitle + u'\n' + (tile.master ? tile.master->avatar.value_or(QString()) : QString()));
    }
    // Two masters of one name showing the same have a tile each.
    QHash<QString, int> seen;
    for (QString& key : keys) {
        // The counter is read and raised under the unchanged key, then the key is extended. Three
        // equal keys K become K, K with 1 and K with 2, each after a line break, so row ids stay
        // distinct.
        if (const int n = seen[key]++; n > 0)
            key += u'\n' + QString::number(n);
    }
    m_masterStrip->setTiles(std::move(tiles), std::move(keys), ru);
}

void BookingScreen::renderVisitMode(bool ru)
{
    m_modeTitle->setPlain(t::visitMode(ru));
    m_together->setTexts(t::together(ru), t::togetherLine(ru));
    m_oneByOne->setTexts(t::oneByOne(ru), t::oneByOneLine(ru));
    m_together->setSelected(m_logic.state().together);
    m_oneByOne->setSelected(!m_logic.state().together);
}

void BookingScreen::renderDays(const QDateTime& now, bool ru)
{
    m_dayTitle->set(m_logic.numberOf(Step::day, m_store), t::day(ru), monthYearText(m_logic.state().day, ru));
    const QList<DayChip> chips = m_logic.dayChips(now, ru);
    if (chips.isEmpty())
        return;
    // Chips are added before any index is used, and m_chipDays is cut to the days shown, so that a
    // spare chip has no day to pick.
    addDayChips(chips.size());
    m_chipDays.resize(chips.size());
    for (qsizetype i = chips.size(); i < m_dayChips.size(); ++i)
        m_dayChips.at(i)->hide();
    for (int i = 0; i < chips.size(); ++i) {
        const DayChip& c = chips.at(i);
        DSDayChip* chip = m_dayChips.at(i);
        m_chipDays[i] = c.day;
        // A chip that was never shown also reports isHidden(), and Qt shows it together with its
        // row. The second test picks out chips that were hidden by an explicit call, such as the
        // loop above; those stay hidden until they are shown explicitly.
        if (chip->isHidden() && chip->testAttribute(Qt::WA_WState_ExplicitShowHide))
            chip->show();
        chip->setDate(c.day);
        chip->setObjectName(u"day:"_s + dateKey(c.day));
        chip->setWeekdayLabel(weekdayText(c.day, ru));
        // Read as shown: the weekday, the date and the free count under it.
        chip->setSemanticLabel(dayChipName(c.day, c.accessibleValue, ru));
        chip->setSelected(c.selected);
        chip->setSubLabel(c.sub);
        // Green needs a known count of at least 1. A day that was not loaded and a day with 0 free
        // times both pass nullopt, which sets no colour of its own.
        chip->setSubColor(c.free && *c.free >= 1 ? std::optional<QColor>(DS::green()) : std::nullopt);
        chip->setMuted(c.muted);
        chip->setSemanticValue(c.accessibleValue);
    }
}

void BookingScreen::renderTimes(const QDateTime& now, bool ru)
{
    m_timeTitle->set(m_logic.numberOf(Step::time, m_store), t::time(ru));
    const TimeContent content = m_logic.timeContent(now);
    // Exactly one of the four parts becomes visible, as a closed day and a fully booked one share
    // a card. The skeleton needs no filling; the others are filled below only when they are the
    // one shown.
    m_skeleton->setVisible(content == TimeContent::placeholder);
    m_failedHolder->setVisible(content == TimeContent::failed);
    m_groups->setVisible(content == TimeContent::times);
    m_closedCard->setVisible(content == TimeContent::closed || content == TimeContent::fullyBooked);
    if (content == TimeContent::failed)
        renderTimesFailed(ru);
    if (content == TimeContent::closed || content == TimeContent::fullyBooked)
        renderTimesClosed(now, content == TimeContent::closed, ru);
    if (content == TimeContent::times)
        renderTimeGrid(now, ru);
}

void BookingScreen::renderTimesFailed(bool ru)
{
    // The message depends on nothing but the language, so repeated failures reuse it.
    if (m_failed && m_failedRu == ru)
        return;
    if (m_failed)
        ui::retire(m_failed);
    m_failedRu = ru;
    auto* empty = new DSEmpty(u"wifi_off"_s, t::noConnection(ru), t::noConnectionLine(ru), t::retry(ru),
                              [this] { load(); }, m_failedHolder);
    if (empty->actionButton())
        empty->actionButton()->setObjectName(u"retry"_s);
    m_failed = empty;
    m_failedHolder->layout()->addWidget(empty);
}

void BookingScreen::renderTimesClosed(const QDateTime& now, bool closed, bool ru)
{
    m_closedText->setPlain(closed ? t::closedDay(ru) : t::fullyBooked(ru));
    const std::optional<QDateTime> nearest = m_logic.nearest(now);
    m_nearest->setVisible(nearest.has_value());
    if (!nearest)
        return;
    m_nearest->setLabel(m_logic.nearestLabel(now, ru));
    // The time is fixed when the button is labelled. Working it out again at the tap could pick a
    // later slot than the one the label names, if the clock had moved on.
    const QDateTime at = *nearest;
    m_nearest->setOnPressed([this, at] {
        m_logic.pickTime(at);
        stateChanged();
    });
}

void BookingScreen::renderTimeGrid(const QDateTime& now, bool ru)
{
    // The chips are arranged again only when the grid differs from the last one shown, so choosing
    // a time or typing in a field leaves them alone.
    if (TimeGrid grid = timeGrid(m_logic.free(m_logic.state().day, now), ru); m_grid.changed(grid)) {
        // Cleared first and refilled by timeChip() for the chips of the new grid. A kept chip with
        // no entry here has no start on the shown day, so its tap does nothing and it is not
        // marked as selected.
        m_chipStarts.clear();
        QList<QPointer<QWidget>> shownChips;
        for (int g = 0; g < 3; ++g) {
            const TimeGrid::Group& group = grid.groups[g];
            m_groupHeads[g]->setVisible(group.shown);
            m_groupNames[g]->setPlain(group.name);
            m_groupWraps[g]->setVisible(group.shown);
            QList<QWidget*> items;
            for (const TimeGrid::Chip& c : group.chips)
                items.append(timeChip(c));
            // Chips are kept for reuse: the ones left out are hidden, not deleted.
            DSWrap* wrap = m_groupWraps[g];
            const QList<QWidget*> old = wrap->widgets();
            wrap->setWidgets(items);
            for (QWidget* w : old) {
                if (!items.contains(w))
                    w->hide();
            }
            for (QWidget* w : std::as_const(items))
                w->setVisible(true);
            wrap->setWidgets(items);
            for (QWidget* w : std::as_const(items))
                shownChips.append(w);
        }
        // Only the chips in use, in the order shown, for orderDaysAndTimes(); the hidden ones in
        // m_timeChips are left out.
        m_shownTimeChips = shownChips;
    }
    // Stands outside the block above because a choice of time changes the selection but not the
    // grid.
    const std::optional<QDateTime> chosen = m_logic.state().time;
    for (auto it = m_timeChips.cbegin(); it != m_timeChips.cend(); ++it) {
        const auto start = m_chipStarts.constFind(it.key());
        // The full moments are compared, not the clock times: with 6 March 09:00 chosen, the chip
        // "09:00" is not selected while 7 March is shown.
        it.value()->setSelected(chosen && start != m_chipStarts.cend() && *chosen == *start);
    }
}

DSTimeChip* BookingScreen::timeChip(const TimeGrid::Chip& c)
{
    // One chip per clock time, kept for the life of the wizard: a day or master change only
    // moves chips between the groups.
    const QString label = c.label;
    // Done for reused chips too, and before anything else: this is how a chip moves to another
    // day. The chip "09:00" made for 6 March picks 7 March 09:00 once that day's grid has been
    // built.
    m_chipStarts.insert(label, c.start);
    DSTimeChip* chip = m_timeChips.value(label);
    if (!chip) {
        chip = new DSTimeChip(label, false, {});
        // The handler keeps the label and looks up the start at the tap. Keeping the start itself
        // would pick the day for which the chip was first made.
        chip->setChipOnTap([this, label] {
            const auto at = m_chipStarts.constFind(label);
            if (at == m_chipStarts.cend())
                return;
            m_logic.pickTime(*at);
            stateChanged();
        });
        chip->setObjectName(u"time:"_s + label);
        chip->setFixedWidth(timeChipWidth);
        auto* badge = new PlanBadge(chip);
        badge->setObjectName(u"planBadge"_s);
        m_timeChips.insert(label, chip);
    }
    // Found by its object name, so the name given when the badge was made must stay the same as
    // here; the result is used without a null test.
    auto* badge = chip->findChild<PlanBadge*>(u"planBadge"_s);
    badge->setCount(c.masters);
    // Placed after setCount(), as the width may depend on the number. The badge ends at the chip's
    // right edge: one 18 wide starts at x = 60 of the chip's 78.
    badge->move(timeChipWidth - badge->width(), 0);
    badge->setVisible(c.masters > 0);
    chip->setAccessibleName(c.accessibleName);
    return chip;
}

void BookingScreen::renderPlan(const QDateTime& now, bool ru)
{
    const std::optional<QList<PlanPart>> plan = m_logic.selectedPlan(now);
    if (!plan)
        return;
    const PlanCard card = planCard(*plan, m_store.services(), ru);
    // The language is compared along with the card because the heading is written here and is not
    // part of PlanCard. An unchanged plan keeps its widgets.
    if (!m_planShown.changed({ru, card}))
        return;
    ui::clearLayout(m_planColumn);
    auto* head = new QWidget;
    QHBoxLayout* headRow = ui::row(head, DS::Space::s);
    headRow->addWidget(new DSIconView(u"groups_outlined"_s, planIcon, [] { return DS::palette().accent; }, head));
    headRow->addWidget(new DSText(t::visitPlan(ru), T::headline, head), 1);
    headRow->addWidget(new DSText(card.times, [] { return T::numeric(T::caption()); }, head));
    m_planColumn->addWidget(head);
    for (const PlanCard::Row& r : card.rows) {
        auto* row = new QWidget;
        QHBoxLayout* line = ui::row(row, DS::Space::m);
        line->addWidget(new DSAvatar(r.master, planAvatar, row), 0, Qt::AlignVCenter);
        QVBoxLayout* texts = ui::column(DS::Space::xxs);
        auto* titles = new DSText(r.titles, T::captionBold, row);
        titles->setColorFn([] { return DS::palette().ink; });
        titles->setMaxLines(1);
        // With the horizontal hint ignored, long joined titles cannot widen the row and push the
        // bar out; the text gets what space is left and stays on one line.
        titles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(titles);
        auto* sub = new DSText(r.line, T::caption, row);
        sub->setColorFn([] { return DS::palette().inkSecondary; });
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        // Position and width are in the units of the plan bar's track, 90 long, and planSegment()
        // has already kept the segment inside it.
        auto* bar = new PlanBar(r.segment.x, r.segment.width, row);
        bar->setObjectName(u"planBar"_s);
        line->addWidget(bar, 0, Qt::AlignVCenter);
        m_planColumn->addWidget(row);
    }
    auto* caption = ui::secondaryText(T::caption, nullptr, card.caption);
    caption->setObjectName(u"planCaption"_s);
    m_planColumn->addWidget(caption);
}

void BookingScreen::renderPromo(bool ru)
{
    const WizardState& s = m_logic.state();
    m_promo->setLabel(t::promo(ru));
    m_promo->setHint(t::promoHint(ru));
    m_promo->setIcon(s.promoOk ? u"verified_outlined"_s : u"confirmation_number_outlined"_s);
    // The same note goes either under the field as help or into its error, never both, and the
    // other one is cleared. Without a note both are empty.
    m_promo->setHelpText(s.promoOk ? s.promoNote.value_or(QString()) : QString());
    m_promo->setError(s.promoOk ? QString() : s.promoNote.value_or(QString()));
    m_check->setLabel(t::check(ru));
    m_check->setLoading(s.checkingPromo);
}

void BookingScreen::renderBar(const QDateTime& now, bool ru)
{
    const BottomBar bar = m_logic.bottomBar(now, ru);
    m_bottom->setSummary(bar.summaryRow, bar.summary, bar.duration, bar.price);
    m_bottom->setLate(bar.late);
    DSButton* button = m_bottom->button();
    button->setLabel(bar.button);
    button->setLoading(bar.busy);
    // While booking is not possible the button has an empty handler. Since `enabled` is worked out
    // for the time of this redraw, press() checks again.
    button->setOnPressed(bar.enabled ? std::function<void()>([this] { press(); }) : std::function<void()>());
}

// ---- choices ----

void BookingScreen::apply(const Effect& effect)
{
    // A load refreshes the page itself.
    if (effect.reload)
        load();
    else
        stateChanged();
    // Comes after the redraw, so a step that the choice has just brought onto the page is already
    // visible. This holds for a reload too: load() redraws once before it starts to wait.
    if (effect.reveal)
        reveal(*effect.reveal);
}

QWidget* BookingScreen::stepWidget(Step step) const
{
    switch (step) {
    case Step::client: return m_blocks.value(Block::client);
    case Step::branch: return m_blocks.value(Block::branch);
    case Step::services: return m_blocks.value(Block::services);
    case Step::master: return m_blocks.value(Block::master);
    case Step::day: return m_blocks.value(Block::day);
    case Step::time: return m_blocks.value(Block::time);
    }
    return nullptr;
}

void BookingScreen::reveal(Step step)
{
    const QPointer<QWidget> target = stepWidget(step);
    // Waits for the event loop, so that the layout of the last redraw has settled before positions
    // are measured. By then the step may be hidden again or gone, hence the tests.
    QTimer::singleShot(0, this, [this, target] {
        if (!target || target->isHidden() || !m_page->widget())
            return;
        QScrollBar* bar = m_page->verticalScrollBar();
        const int top = target->mapTo(m_page->widget(), QPoint(0, 0)).y();
        const int viewport = m_page->viewport()->height();
        int to = bar->value();
        // Scrolls as little as needed. With the bar at 0 and a view 600 high, a step at 500 that
        // is 300 high ends at 800, so the target is 200. A step 900 high would give 800, and min()
        // takes its top, 500, so that its beginning stays in view. A step wholly in view changes
        // nothing.
        if (top < to)
            to = top;
        else if (top + target->height() > to + viewport)
            to = std::min(top, top + target->height() - viewport);
        to = std::clamp(to, bar->minimum(), bar->maximum());
        if (to == bar->value())
            return;
        // Owned by the scroll bar and deleted when it stops, so it can neither outlive the bar nor
        // pile up. No start value is set: it begins from where the bar is.
        auto* anim = new QPropertyAnimation(bar, "value", bar);
        anim->setDuration(DS::motion(revealMs));
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setEndValue(to);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void BookingScreen::openMaster(const Worker& master)
{
    const QPointer<BookingScreen> self(this);
    const QString name = master.name;
    // The callback belongs to another page and may run after this one has gone, so it goes through
    // the QPointer. A choice made there sets the master and redraws, without the Effect handling
    // that a tap on a tile gets.
    pushMasterScreen(m_store, this, master, m_logic.salon(m_store), [self, name] {
        if (!self)
            return;
        self->m_logic.chooseMaster(name);
        self->stateChanged();
    });
}

void BookingScreen::press()
{
    const QDateTime now = m_store.clock().now();
    // Asked again at the press, as the answer depends on the time: the chosen start may have
    // passed since the last redraw enabled the button.
    if (!m_logic.canSubmit(now))
        return;
    // A late text means the drive estimate makes the chosen time doubtful, so the user is asked
    // first; otherwise the order goes out at once.
    if (m_logic.lateText(now, isRussian))
        confirmLate();
    else
        submit();
}

// ---- loading and submission ----

QCoro::Task<> BookingScreen::load()
{
    const QPointer<BookingScreen> self(this);
    // Empties the free times and outdates any load under way when no service is chosen. The redraw
    // below comes before the test of `ask`, so the page follows in that case as well.
    const std::optional<SlotsLoad> ask = m_logic.beginLoad(m_store);
    ++m_loadsStarted;
    stateChanged();
    if (!ask)
        co_return;
    // The request is held in the coroutine's own frame, so later choices on the page do not alter
    // what was asked for. A missing answer stands for a failed load and is passed to the logic
    // like any other.
    const std::optional<QList<SlotsDay>> answer =
        co_await m_store.bookingOps().loadSlots(ask->salon, ask->services, ask->minutes, ask->together);
    if (!self)
        co_return;
    // An older answer that arrives after a newer load started is dropped.
    if (m_logic.applyLoad(ask->number, answer, m_store.clock().now()))
        stateChanged();
}

QCoro::Task<> BookingScreen::submit()
{
    const QPointer<BookingScreen> self(this);
    // The order is put together before the wait and before the state is marked as submitting, so
    // what is sent is what the page showed at the press.
    const BookingOrder order = m_logic.order(m_store, m_store.clock().now());
    m_logic.beginSubmit();
    stateChanged();
    const BookResult result = co_await m_store.bookingOps().book(order);
    if (!self)
        co_return;
    // Ends the submitting state before either sheet opens, and records the result that success()
    // reads for its texts.
    m_logic.endSubmit(result);
    stateChanged();
    // Only a rejected order leads to the refusal; every other result goes on to the success sheet,
    // after which the wizard closes.
    if (result.result == SubmitResult::rejected)
        co_await refuse(result.code);
    else
        co_await showSuccess();
}

QCoro::Task<> BookingScreen::refuse(std::optional<QString> code)
{
    const QPointer<BookingScreen> self(this);
    // The refused time suggests that the loaded slots are out of date, so they are fetched again
    // first and the offered time is taken from the new ones. If the reload fails, the refusal is
    // still shown.
    co_await load();
    if (!self)
        co_return;
    const bool ru = isRussian;
    const Refusal refusal = m_logic.refusal(code, m_store.clock().now(), ru);
    QList<ConfirmChoice<QDateTime>> choices;
    // Without a free time to offer the sheet opens with no choices and just gives the reason.
    if (refusal.offered)
        choices.append({refusal.pickLabel, *refusal.offered});
    const std::optional<QDateTime> picked =
        co_await showConfirmSheet<QDateTime>(this, choices, refusal.title, refusal.reason);
    // Closing the sheet without a choice keeps the wizard as it was. A picked time is only
    // selected, together with its day; the user still has to press the button to book it.
    if (!self || !picked)
        co_return;
    m_logic.pickOffered(*picked);
    stateChanged();
}

QCoro::Task<> BookingScreen::showSuccess()
{
    const QPointer<BookingScreen> self(this);
    const Success texts = m_logic.success(isRussian);
    // The sheet is a child of the window and not of this page, so the two can go away in either
    // order. That is why the button and the code after the wait each hold a QPointer.
    auto* sheet = new BottomSheet(window());
    sheet->setObjectName(u"successSheet"_s);
    QVBoxLayout* col = sheet->content();
    col->setSpacing(DS::Space::m);
    col->addWidget(new SuccessMark(sheet), 0, Qt::AlignHCenter);
    auto* title = new DSText(texts.title, T::title, sheet);
    title->setObjectName(u"successTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    title->setAccessibleRole(QAccessible::Heading);
    col->addWidget(title);
    DSText* text = ui::secondaryText(T::callout, sheet, texts.text);
    text->setObjectName(u"successText"_s);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    const QPointer<BottomSheet> guard(sheet);
    auto* done = new DSButton(texts.done, DS::st::primary, [guard] {
        if (guard)
            guard->done(0);
    }, sheet);
    done->setObjectName(u"successDone"_s);
    col->addWidget(done);
    sheet->open();
    co_await detail::awaitSheet(sheet);
    // However the sheet closed, the wizard closes after it.
    if (self)
        close();
}

void BookingScreen::close()
{
    // Names this page to the navigator instead of popping whatever is on top, so another page
    // opened over the wizard is not closed by mistake.
    if (Navigator* nav = Navigator::of(this))
        nav->popPage(this);
}

QCoro::Task<> BookingScreen::confirmLate()
{
    const QPointer<BookingScreen> self(this);
    const LateQuestion q = m_logic.lateQuestion(m_store.clock().now(), isRussian);
    // Remembered before the sheet opens: it serves as the answer of the "book anyway" choice and
    // later shows whether the selection changed meanwhile.
    const std::optional<QDateTime> chosen = m_logic.state().time;
    if (!chosen)
        co_return;
    QList<ConfirmChoice<QDateTime>> choices;
    if (q.alternative)
        choices.append({q.alternativeLabel, *q.alternative});
    choices.append({q.bookAnyway, *chosen, q.bookAnywayDestructive});
    const std::optional<QDateTime> answer = co_await showConfirmSheet<QDateTime>(this, choices, q.title, q.message);
    if (!self || !answer)
        co_return;
    // With 10:00 chosen and 11:00 offered, the answer 10:00 means "book anyway" and submits,
    // provided 10:00 is still selected. The answer 11:00 falls through and just becomes the
    // selected time. So does 10:00 if the selection moved while the sheet was open: it is selected
    // again and no order is sent.
    if (*answer == *chosen && m_logic.state().time == chosen) {
        co_await submit();
        co_return;
    }
    m_logic.pickLateAlternative(*answer);
    stateChanged();
}

QCoro::Task<> BookingScreen::checkPromo()
{
    const QPointer<BookingScreen> self(this);
    // One check at a time: the flag is set before the wait below and cleared after the answer, so
    // a second press in between does nothing.
    if (m_logic.state().checkingPromo)
        co_return;
    // Code, place and total are taken together before the wait, so the quote belongs to one
    // consistent request.
    const PromoAsk ask = m_logic.promoAsk(m_store);
    m_logic.beginPromoCheck();
    stateChanged();
    const PromoQuote quote = co_await m_store.bookingOps().quotePromo(ask.code, ask.providerId, ask.amount);
    if (!self)
        co_return;
    m_logic.applyPromoQuote(quote, isRussian);
    m_logic.endPromoCheck();
    stateChanged();
}

QCoro::Task<> BookingScreen::watchTravel(QDateTime forTime)
{
    const QPointer<BookingScreen> self(this);
    if (!m_travelSource)
        co_return;
    const Salon salon = m_logic.salon(m_store);
    // A local copy keeps the callable, with anything it captured, alive through the wait. The
    // member is destroyed with the screen, which can happen before the estimate arrives.
    const BookingTravelSource source = m_travelSource;
    std::optional<DriveEstimate> estimate;
    // The estimate is a convenience, so an exception from the source is treated like having no
    // answer: nothing is changed and booking goes on without a warning.
    try {
        estimate = co_await source(salon.latitude, salon.longitude);
    } catch (...) {
        estimate.reset();
    }
    if (!self || !estimate)
        co_return;
    // An estimate asked for 10:00 is dropped if the user has since moved to 12:00; the logic
    // compares the times and reports whether there is anything to redraw.
    if (m_logic.applyTravel(forTime, *estimate))
        stateChanged();
}
