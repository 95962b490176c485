/*
 * Shows one booking as a page of cards and lets the user act on it, either as the client or in
 * work mode. The constructor builds the fixed blocks once, and refresh() then reads the booking
 * from the store, keeps it with its place and the user's rights in members, and has the render
 * functions fill or hide the blocks from them. renderClock() repeats just the parts that depend on
 * the time, using what the last refresh() kept. Blocks whose children are rebuilt first compare a
 * key with the last one shown, so an unchanged block keeps its widgets. Taps look the booking up
 * again by id or check the current list of actions, and changes go back through the store's
 * booking operations.
 */
#include "screens/bookings/booking_detail_screen.h"

#include "core/app_store.h"
#include "core/format.h"
#include "core/ops_bookings.h"
#include "core/values.h"
#include "kit/controls/ds_action_tile.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_marks.h"
#include "kit/ds_focus.h"
#include "kit/ds_text.h"
#include "kit/haptics.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/navigator.h"
#include "kit/overlays/toast.h"
#include "screens/bookings/booking_promo_card.h"
#include "screens/bookings/bookings_texts.h"
#include "screens/bookings/client_history_card.h"
#include "screens/bookings/reschedule_sheet.h"
#include "screens/chats/chats_openers.h"
#include "screens/client/client_openers.h"
#include "screens/client/review_rules.h"
#include "screens/common/platform_errors.h"
#include "ui/launch.h"
#include "ui/map/route_links.h"
#include "ui/platform/platform.h"
#include "ui/refresh_on.h"
#include "ui/travel/travel.h"
#include "ui/travel/travel_card.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using bookings::Action;

namespace {

constexpr int avatarSize = 56;

// The avatar with the name and the second line, read as one element.
class HeaderRow final : public QWidget, public AccessibleInfo {
public:
    using QWidget::QWidget;
    // Both stay null until buildHeader() fills them in; the row does not create them, and
    // accessibleText() skips a null one.
    DSText* name = nullptr;
    DSText* second = nullptr;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override
    {
        QStringList parts;
        for (const DSText* t : {name, second}) {
            if (t && !t->plain().isEmpty())
                parts << t->plain();
        }
        // An empty second line adds no separator, so a booking without a phone or address reads as
        // the name alone.
        return parts.join(u", "_s);
    }
    // Without this the name and the second line would also be offered to a screen reader one by
    // one, after the row had already read both.
    bool accessibleMergesChildren() const override { return true; }
};

// The red text button that cancels a booking: a close mark and the label, at least 48 high.
class CancelAction final : public DSPressable {
public:
    // The label is both painted and given as the accessible text, as there is no child widget to
    // carry it. The language is part of the key in renderActions(), so a switch builds a new
    // button instead of changing this one.
    CancelAction(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr)
        : DSPressable(parent), m_label(label)
    {
        setOnTap(std::move(onTap));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(DS::Height::touch);
    }
    QString accessibleText() const override { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red = DS::red();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), DS::Radius::control, DS::Radius::control);
        paintInkLayer(p, shape, red);
        const QFont font = T::callout().withWeight(QFont::DemiBold).font;
        const qreal icon = 20;
        // Rounded up with a little to spare, so that a fractional advance does not cut the last
        // letter: 61.3 counts as 62 plus the spare.
        const qreal text = std::ceil(QFontMetricsF(font).horizontalAdvance(m_label)) + DS::Space::xxs;
        // Icon, gap and label are centred as one group: 120 wide in a button of 300, they start at
        // 90. A label too long for the button caps the group at the full width, so it starts at 0
        // and the text gets what the icon and the gap leave.
        const qreal whole = std::min<qreal>(width(), icon + DS::Space::s + text);
        const qreal x = (width() - whole) / 2;
        DS::paintIcon(p, QRectF(x, (height() - icon) / 2, icon, icon), u"close"_s, red);
        paintTextLine(p, QRectF(x + icon + DS::Space::s, 0, whole - icon - DS::Space::s, height()), m_label, font, red);
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), DS::Radius::control);
    }

private:
    QString m_label;
};

} // namespace

// Blocks are added in the order they appear on the page. Each is built even if it may stay hidden,
// because the render functions use these pointers without a null check; the travel card is the
// exception and is made when first needed.
BookingDetailScreen::BookingDetailScreen(AppStore& store, QString bookingId, QWidget* parent)
    : QWidget(parent), m_store(store), m_bookingId(std::move(bookingId))
{
    setObjectName(u"BookingDetailScreen"_s);
    const ui::BarPage frame = ui::pageWithBar(this);
    m_bar = frame.bar;
    m_page = frame.page;
    m_page->setMaxWidth(DS::Width::column);
    m_page->setBottomPadding(DS::Space::xxl);

    m_page->addBlock(buildHeader());
    m_history = new ClientHistoryCard;
    m_page->addBlock(m_history);
    m_promo = new BookingPromoCard(m_store);
    m_page->addBlock(m_promo);
    m_travelHolder = new QWidget;
    ui::column(m_travelHolder);
    m_page->addBlock(m_travelHolder);
    m_page->addBlock(buildContacts());
    m_details = new QWidget;
    m_details->setObjectName(u"details"_s);
    ui::column(m_details);
    m_page->addBlock(m_details);
    m_actionsBlock = new QWidget;
    m_actionsBlock->setObjectName(u"actions"_s);
    ui::column(m_actionsBlock, DS::Space::m);
    m_page->addBlock(m_actionsBlock);
    // The booking is read again at the tap, so the sheet opens on its current state, and nothing
    // opens if it has gone. The label is empty here because renderReview() sets it on each
    // refresh.
    m_review = new DSButton(QString(), DS::st::primary, [this] {
        if (const std::optional<Booking> b = m_store.bookingById(m_bookingId))
            showReviewSheet(this, m_store, *b);
    });
    m_review->setObjectName(u"leaveReview"_s);
    m_review->setIcon(u"star"_s);
    m_page->addBlock(m_review);
    m_empty = new QWidget;
    m_empty->setObjectName(u"notFound"_s);
    ui::column(m_empty);
    m_page->addBlock(m_empty);
    // Must stay last: it touches every block created above.
    refresh();
}

QWidget* BookingDetailScreen::buildHeader()
{
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::m);
    auto* row = new HeaderRow;
    m_headerRow = row;
    QHBoxLayout* line = ui::row(row, DS::Space::m);
    m_avatar = new DSAvatar(QString(), avatarSize);
    // The row already reads out the name, so the avatar would only repeat it.
    m_avatar->setDecorative(true);
    line->addWidget(m_avatar, 0, Qt::AlignVCenter);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    m_name = ui::wrappedText(T::title);
    m_name->setObjectName(u"displayName"_s);
    m_second = ui::secondaryText(T::caption);
    m_second->setObjectName(u"secondLine"_s);
    texts->addWidget(m_name);
    texts->addWidget(m_second);
    line->addLayout(texts, 1);
    row->name = m_name;
    row->second = m_second;
    col->addWidget(row);
    m_badge = new DSBadge(QString(), DS::blue());
    m_badge->setObjectName(u"statusBadge"_s);
    col->addWidget(m_badge, 0, Qt::AlignLeft);
    m_header = new DSCard(body);
    m_header->setObjectName(u"header"_s);
    return m_header;
}

QWidget* BookingDetailScreen::buildContacts()
{
    m_contacts = new QWidget;
    m_contacts->setObjectName(u"contacts"_s);
    m_contactsRow = ui::row(m_contacts, DS::Space::s);
    return m_contacts;
}

// Safe to call again at any time, since it derives the page from the store anew. The members set
// here (m_shown, m_workMode, m_place, m_mayAct) have to be assigned before the render functions,
// which read them instead of taking them as arguments.
void BookingDetailScreen::refresh()
{
    m_shown = m_store.bookingById(m_bookingId);
    const bool found = m_shown.has_value();
    // Just the blocks that every found booking has are switched here. The others have conditions
    // of their own further down, so they are hidden when the booking is missing but not shown
    // merely because it is there.
    for (QWidget* block : {static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_contacts), m_details})
        block->setVisible(found);
    m_empty->setVisible(!found);
    if (!found) {
        m_bar->setTitle(QString());
        for (QWidget* block : {static_cast<QWidget*>(m_history), static_cast<QWidget*>(m_promo), m_travelHolder,
                               m_actionsBlock, static_cast<QWidget*>(m_review)})
            block->setVisible(false);
        // With the list empty, runAction() ignores a tap that still arrives. The key is dropped
        // along with it, so that the buttons are built anew if the booking comes back.
        m_actions.clear();
        m_actionsShown.reset();
        // The empty state's texts follow the language.
        const QString key = txt::bookings::notFound();
        if (m_emptyShown.changed(key)) {
            ui::clearLayout(m_empty->layout());
            auto* empty = new DSEmpty(u"event_busy"_s, key, txt::bookings::notFoundText());
            m_empty->layout()->addWidget(empty);
            empty->show();
        }
        return;
    }
    // Refers into m_shown, so it holds only until m_shown is assigned again by another refresh().
    const Booking& b = *m_shown;
    m_workMode = m_store.workMode();
    m_place = m_store.salonById(b.providerId);
    // Outside work mode this is false whatever the rights say; the promo card and the choice of
    // actions both receive it.
    m_mayAct = m_workMode && bookings::mayActOn(m_store, b);
    m_bar->setTitle(txt::bookings::title());
    renderHeader(b);
    m_history->setVisible(m_workMode);
    if (m_workMode)
        m_history->setHistory(m_store.clientHistory(b.clientPhone, b.providerId));
    m_promo->setVisible(b.promo.has_value());
    if (b.promo)
        m_promo->render(b, m_mayAct);
    renderContacts(b);
    renderDetails(b);
    renderReview(b);
    renderClock();
}

// Runs at the end of refresh() and again by itself as time passes. It does not read the booking
// again, so between refreshes it works on the copy in m_shown.
void BookingDetailScreen::renderClock()
{
    if (!m_shown)
        return;
    // Read once, so that the travel card and the actions are decided for the same moment.
    const QDateTime now = m_store.clock().now();
    renderTravel(*m_shown, now);
    renderActions(now);
}

// Each side sees the other: in work mode the client's name and phone, otherwise the place's name
// and address. With the place unknown both texts are empty and the second line is hidden, so it
// leaves no gap.
void BookingDetailScreen::renderHeader(const Booking& b)
{
    const QString name = m_workMode ? b.clientName : m_place ? m_place->name : QString();
    const QString second = m_workMode ? phoneText(b.clientPhone) : m_place ? m_place->addressLine() : QString();
    m_avatar->setName(name);
    m_name->setPlain(name);
    m_second->setPlain(second);
    m_second->setVisible(!second.isEmpty());
    // A queued booking is recognised by its id, and this comes before its status: whatever status
    // it holds, the badge shows the queued text.
    if (isQueuedBookingId(b.id)) {
        m_badge->setText(queuedBookingText(isRussian));
        m_badge->setColor(DS::orange());
        m_badge->setIcon(u"cloud_off"_s);
    } else {
        m_badge->setText(statusText(b.status, isRussian));
        m_badge->setColor(statusColor(b.status));
        m_badge->setIcon(statusIcon(b.status));
    }
}

// Rebuilds the row of tiles only when something visible about it changes. The call label in the
// key stands for the language. The number itself is not in the key, because a tap looks it up
// again: a corrected phone needs no new tiles, while one that loses its last digit does, to switch
// them off.
void BookingDetailScreen::renderContacts(const Booking& b)
{
    namespace t = txt::bookings;
    const QString phone = m_workMode ? b.clientPhone : m_place ? m_place->phone : QString();
    const bool dials = !digitsOf(phone).isEmpty();
    const bool placeKnown = m_place.has_value();
    if (!m_contactsShown.changed({m_workMode, t::call(), dials, placeKnown}))
        return;
    ui::clearLayout(m_contactsRow);
    // Each tap reads the booking and its place again: the page may be older than the store.
    const auto open = [this](const QString& scheme) {
        // The tiles keep copies of this function, which holds the page and not the booking, so
        // nothing read at build time is dialled.
        const std::optional<Booking> now = m_store.bookingById(m_bookingId);
        if (!now)
            return;
        const std::optional<Salon> place = m_store.salonById(now->providerId);
        const QString digits = digitsOf(m_store.workMode() ? now->clientPhone : place ? place->phone : QString());
        if (digits.isEmpty())
            return;
        // Platforms may offer no launcher, and then the tap does nothing. The digits come without
        // a plus sign, so it is added here: "tel" and 123 give "tel:+123".
        if (UrlLauncher* launcher = Platform::urlLauncher())
            (void)launcher->open(QUrl(scheme + u":+"_s + digits, QUrl::StrictMode));
    };
    auto add = [&](const char* name, const QString& icon, const QString& label, bool enabled, std::function<void()> tap) {
        // A disabled tile is still shown, with an empty function in place of its tap, so the row
        // keeps its shape.
        auto* tile = new ActionTile(icon, label, enabled ? std::move(tap) : std::function<void()>());
        tile->setObjectName(QString::fromLatin1(name));
        m_contactsRow->addWidget(tile, 1);
    };
    add("call", u"phone_outlined"_s, t::call(), dials, [open] { open(u"tel"_s); });
    // Needs the place and not a phone number, so it can be enabled while calling is not. The
    // booking is passed on with the place it belongs to.
    add("message", u"chat_bubble_outlined"_s, t::message(), placeKnown, [this] {
        const std::optional<Booking> now = m_store.bookingById(m_bookingId);
        const std::optional<Salon> place = now ? m_store.salonById(now->providerId) : std::nullopt;
        if (place)
            openChat(this, m_store, *place, now);
    });
    // The third tile depends on the side: staff write to the client's phone, a client asks for the
    // way to the place.
    if (m_workMode) {
        add("sms", u"sms_outlined"_s, t::sms(), dials, [open] { open(u"sms"_s); });
    } else {
        add("route", u"directions"_s, t::route(), placeKnown, [this] {
            const std::optional<Booking> now = m_store.bookingById(m_bookingId);
            const std::optional<Salon> place = now ? m_store.salonById(now->providerId) : std::nullopt;
            if (place)
                showRouteSheet(this, isRussian, place->latitude, place->longitude);
        });
    }
}

// Collects the rows as plain data first and builds widgets only if that data differs from what is
// shown. The whole list is the key, so a new text that goes into a row must be put into its line,
// or the page will not notice when it changes.
void BookingDetailScreen::renderDetails(const Booking& b)
{
    namespace t = txt::bookings;
    const bool ru = isRussian;
    using Line = DetailLine;
    QList<Line> lines;
    lines.append({u"timeRow"_s, u"event_outlined"_s, dateTimeText(b.startAt, ru),
                  t::until() + u' ' + timeText(m_store.endOf(b)) + u" · "_s + QString::number(m_store.durationOf(b)) +
                      u' ' + t::minutes(),
                  {}});
    lines.append({u"servicesRow"_s, u"content_cut"_s, m_store.titleOf(b), {}, money(m_store.priceOf(b))});
    lines.append({u"masterRow"_s, u"person_outlined"_s, b.worker.value_or(t::noMaster()), t::master(), {}});
    // The actual end is shown only together with an actual start; an end without a start adds no
    // row.
    if (b.actualStartAt) {
        QString started = t::started() + u' ' + timeText(*b.actualStartAt);
        if (b.actualEndAt)
            started += u" · "_s + t::finished() + u' ' + timeText(*b.actualEndAt);
        lines.append({u"startedRow"_s, u"timer_outlined"_s, started, {}, {}});
    }
    if (b.prepaymentAmount)
        lines.append({u"prepaymentRow"_s, u"verified_outlined"_s, t::prepayment() + u": "_s + money(*b.prepaymentAmount), {}, {}});
    // An amount alone is not enough: a booking with a paid amount whose status is not completed
    // gets no such row.
    if (b.paidAmount && b.status == BookingStatus::completed)
        lines.append({u"paidRow"_s, u"payments_outlined"_s, t::paidRow() + u": "_s + money(*b.paidAmount), {}, {}});

    if (!m_detailsShown.changed({t::details(), lines}))
        return;
    QLayout* col = m_details->layout();
    ui::clearLayout(col);
    auto* group = new DSGroup(t::details());
    for (const Line& l : std::as_const(lines)) {
        // Stays null for lines without a trailing text, and the row is then made with no price
        // widget.
        DSText* price = nullptr;
        if (!l.trailing.isEmpty()) {
            price = new DSText(l.trailing, [] { return T::numeric(T::captionBold()); });
            price->setObjectName(u"price"_s);
        }
        auto* row = new DSRow(l.icon, l.title, l.subtitle, price);
        row->setObjectName(l.name);
        group->addRow(row);
    }
    col->addWidget(group);
    group->show();
}

// Only for a client whose visit is still ahead and whose place is known. The card is created the
// first time these hold and is then kept: when they stop holding, its holder is hidden, and when
// they hold again the same card is refreshed.
void BookingDetailScreen::renderTravel(const Booking& b, const QDateTime& now)
{
    const bool shown = !m_workMode && m_place && isUpcomingVisit(b, now);
    m_travelHolder->setVisible(shown);
    if (!shown)
        return;
    if (!m_travel) {
        m_travel = new TravelToSalonCard(m_store, b, *m_place);
        m_travel->setObjectName(u"travelCard"_s);
        m_travelHolder->layout()->addWidget(m_travel);
    } else {
        m_travel->refresh();
    }
}

// Needs a booking in m_shown; renderClock() checks that before calling.
void BookingDetailScreen::renderActions(const QDateTime& now)
{
    const Booking& b = *m_shown;
    m_actions = bookings::actionsFor({b.status, m_workMode, m_mayAct, isQueuedBookingId(b.id), b.startAt, now});
    // The keyboard stays on the page when the button it was on goes.
    QWidget* focus = QApplication::focusWidget();
    // Has to be asked before the block is hidden or cleared, since Qt moves the focus away from a
    // widget that is hidden.
    const bool hadFocus = focus && m_actionsBlock->isAncestorOf(focus);
    m_actionsBlock->setVisible(!m_actions.isEmpty());
    // Time passing usually leaves the list as it was, and then the existing buttons stay, with
    // their focus and a press under way. They are replaced when the actions or the language
    // differ.
    if (!m_actionsShown.changed({isRussian, m_actions}))
        return;
    QLayout* col = m_actionsBlock->layout();
    // The buttons go after their own tap: retired, never deleted in it.
    ui::clearLayout(col);
    // Indexed by the number of the action, so the order must follow bookings::Action; an action
    // added there needs its name at the same position here.
    static const char* const names[] = {"confirm", "arrived", "noShow", "moveOrChange",
                                        "finish",  "paid",    "reschedule", "cancel"};
    for (Action a : std::as_const(m_actions)) {
        QWidget* w = nullptr;
        if (a == Action::cancel) {
            w = new CancelAction(bookings::actionLabel(a), [this, a] { runAction(a); });
        } else {
            auto* button = new DSButton(bookings::actionLabel(a),
                                        bookings::isPrimary(a) ? DS::st::primary : DS::st::secondary,
                                        [this, a] { runAction(a); });
            button->setIcon(bookings::actionIcon(a));
            w = button;
        }
        w->setObjectName(QString::fromLatin1(names[int(a)]));
        col->addWidget(w);
        // Shown now and not on the layout's later turn, because refocus() below looks for a
        // control to focus within this same call.
        w->show();
    }
    if (hadFocus)
        refocus();
}

// When the last action has gone the block is hidden, so the focus goes to the first control of the
// page. If there is none either, the focus is left alone.
void BookingDetailScreen::refocus()
{
    // The first action left, else the page's first control.
    QWidget* to = m_actionsBlock->isVisible() ? DS::firstStopIn(m_actionsBlock) : nullptr;
    if (!to)
        to = DS::firstStopIn(this);
    if (to)
        DS::giveFocus(to);
}

// Called from refresh() but not from renderClock(), so time passing alone neither shows nor hides
// the button.
void BookingDetailScreen::renderReview(const Booking& b)
{
    m_review->setLabel(txt::bookings::leaveReview());
    m_review->setVisible(!m_workMode && hasReviewLeft(m_store, b));
}

void BookingDetailScreen::runAction(Action action)
{
    // A button can outlive the list it was made for, because clearing the layout retires it
    // instead of deleting it at once. A tap on an action no longer offered ends here.
    if (!m_actions.contains(action))
        return;
    switch (action) {
    case Action::moveOrChange:
    case Action::reschedule:
        openReschedule();
        return;
    case Action::cancel:
        cancel();
        return;
    default:
        break;
    }
    // Actions that set no status give an empty value and do nothing here.
    if (const std::optional<BookingStatus> status = bookings::statusSetBy(action)) {
        Haptics::instance().mediumImpact();
        // Shown at once by the store; a refusal comes back with the next synchronisation.
        m_store.bookingOps().setStatus(m_bookingId, *status);
    }
}

// Reads the booking and the place again, and opens nothing if either has gone. A place is looked
// up only through a booking, so having the place also means *b can be read.
void BookingDetailScreen::openReschedule()
{
    const std::optional<Booking> b = m_store.bookingById(m_bookingId);
    const std::optional<Salon> place = b ? m_store.salonById(b->providerId) : std::nullopt;
    if (place)
        showRescheduleSheet(this, m_store, *place, *b);
}

QCoro::Task<> BookingDetailScreen::cancel()
{
    namespace t = txt::bookings;
    // The page can be closed during either wait below. This pointer then turns null, and after
    // each wait it must be tested before a member is touched.
    const QPointer<BookingDetailScreen> self(this);
    const std::optional<Booking> b = m_store.bookingById(m_bookingId);
    // The booking is a copy held by the coroutine, so its id and title stay valid even if the
    // store changes while the sheet is open.
    if (!b || m_canceling.busy())
        co_return;
    try {
        const bool sure = co_await confirmAction(this, t::cancelBooking(), t::cancelTitle(),
                                                 m_store.titleOf(*b) + u" · "_s + dateTimeText(b->startAt, isRussian));
        // Busy is tested a second time because m_canceling begins only after the answer: two
        // sheets could both have passed the first test, and the second answer must not send
        // another cancellation.
        if (!self || !sure || m_canceling.busy())
            co_return;
        const quint64 ticket = m_canceling.begin();
        const StatusOutcome o = co_await m_store.bookingOps().setStatus(b->id, BookingStatus::canceled);
        // A ticket that is no longer the current one means this outcome is out of date, so no
        // toast is shown for it.
        if (!self || !m_canceling.end(ticket))
            co_return;
        if (o.taken()) {
            showToast(this, t::canceled(), ToastKind::info);
        } else {
            // Refused, or neither sent nor queued: the next synchronisation shows the server's status.
            const CallError error = CallError::refusal(o.kind == StatusOutcome::Kind::notSaved
                                                           ? std::optional<QString>(u"not_saved"_s)
                                                           : o.code);
            showToast(this, platformErrorText(error, isRussian), ToastKind::error);
        }
    } catch (...) {
        // A failure of the kit's sheet: nothing was changed.
        ui::reportCaught("BookingDetailScreen::cancel");
    }
}

// Does nothing when the context has no navigator. That is checked before the page is created,
// because the page is made without a parent and would otherwise be left with no owner.
void pushBookingDetail(QWidget* context, AppStore& store, const QString& bookingId)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    auto* page = new BookingDetailScreen(store, bookingId);
    ui::refreshOn(context, store, page, Change::bookings | Change::catalogue | Change::staff | Change::rights | Change::session,
                  &BookingDetailScreen::refresh);
    // Kept apart from the subscription above so that the passing of time updates only the travel
    // card and the actions, without reading the booking or filling the other blocks again.
    ui::refreshOn(context, store, page, Change::timePassed, &BookingDetailScreen::renderClock);
    nav->push(page);
}
