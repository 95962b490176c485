/*
 * Provides the schedule's header, block heading, request, question and branch cards, and a column
 * that keeps cards by key. The widgets build their children and tap handlers once, with empty
 * texts, and render() fills in the texts for the current data. The cards' handlers read the id
 * stored by the last render, so a card can be bound to other data without being wired again.
 * KeyedColumn::sync() knows nothing of what its cards show: the caller's make creates a card for a
 * new key and bind fills it.
 */
#include "screens/schedule/schedule_blocks.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/controls/ds_avatar.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/text_action.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "screens/schedule/branch_switcher.h"
#include "screens/schedule/schedule_texts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace schedule {

namespace {

namespace t = txt::schedule;

constexpr int avatarSize = 44;
constexpr int iconSize = 22;
constexpr qreal borderOpacity = 0.7;
// The answers' buttons.
constexpr DSButtonStyle answerPrimary{false, false, DS::Height::touch};
constexpr DSButtonStyle answerSecondary{true, false, DS::Height::touch};

// The accent case leaves the switch for the shared return, which also gives a value outside the
// enum a colour.
QColor toneColour(HistoryLine::Tone tone)
{
    switch (tone) {
    case HistoryLine::Tone::red: return DS::red();
    case HistoryLine::Tone::green: return DS::green();
    case HistoryLine::Tone::accent: break;
    }
    return DS::palette().accent;
}

DSCard* orangeCard(DSCard* card)
{
    card->setBorderColor(DS::alpha(DS::orange(), borderOpacity));
    return card;
}

// The top of a request's or a question's card: the client's avatar beside a column of texts; the
// card's own column below it takes the answers.
struct CardHead {
    QVBoxLayout* column;
    QVBoxLayout* texts;
    QHBoxLayout* row;
    DSAvatar* avatar;
};
// Builds the frame shared by the request and question cards and makes it the card's child. The
// pointers returned are for filling and extending it; they carry no ownership.
CardHead cardHead(DSCard* card)
{
    orangeCard(card);
    auto* body = new QWidget;
    QVBoxLayout* column = ui::column(body, DS::Space::m);
    auto* top = new QWidget;
    QHBoxLayout* row = ui::row(top, DS::Space::m);
    auto* avatar = new DSAvatar(QString(), avatarSize);
    // The client's name is already in the texts beside it.
    avatar->setDecorative(true);
    row->addWidget(avatar, 0, Qt::AlignTop);
    QVBoxLayout* texts = ui::column(DS::Space::xxs);
    // The stretch gives the texts all the spare width, so whatever is added to the row later, such
    // as a request's chevron, ends up at the right edge.
    row->addLayout(texts, 1);
    column->addWidget(top);
    card->setChild(body);
    return {column, texts, row, avatar};
}

// Two buttons of equal width side by side.
QWidget* pair(DSButton* a, DSButton* b)
{
    auto* w = new QWidget;
    QHBoxLayout* row = ui::row(w, DS::Space::s);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return w;
}

} // namespace

// ---- keyed column ----

KeyedColumn::KeyedColumn(int spacing, QWidget* parent) : QWidget(parent), m_column(ui::column(this, spacing)) {}

// Brings the cards in line with `keys`, reusing those whose key stays, and returns whether the
// list of keys differs from the last one; a new order counts as a difference. Keys must be
// distinct, as equal ones would share a single card. From a, b, c to c, a: b is retired, c moves
// from index 1 to 0, and a is then already at 1.
bool KeyedColumn::sync(const QStringList& keys, const std::function<QWidget*(int)>& make,
                       const std::function<void(QWidget*, int)>& bind)
{
    const bool changed = keys != m_keys;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!keys.contains(it.key())) {
            // Taken out of the layout first, so that the index checks below count only the cards
            // that stay.
            m_column->removeWidget(it.value());
            ui::retire(it.value());
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A reference into the map: a new key gets a null entry here, which make then fills. make
        // and bind must not call sync() on this column, since that would change the map under the
        // reference.
        QWidget*& card = m_cards[keys.at(i)];
        if (!card) {
            card = make(int(i));
            card->setParent(this);
        }
        // Runs for kept cards too, even when the keys are the same, so that new data under an old
        // key gets shown.
        bind(card, int(i));
        if (m_column->indexOf(card) != i) {
            m_column->removeWidget(card);
            m_column->insertWidget(int(i), card);
        }
        // Needed for a new card: setParent() leaves a widget hidden, even when its parent is
        // already on screen.
        card->show();
    }
    m_keys = keys;
    return changed;
}

// ---- header ----

ScheduleHeader::ScheduleHeader(AppStore& store, std::function<void()> onToday, std::function<void()> onBook,
                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"scheduleHeader"_s);
    QHBoxLayout* row = ui::row(this, DS::Space::s);
    QVBoxLayout* left = ui::column(DS::Space::xxs);
    m_switcher = new BranchSwitcher(store);
    left->addWidget(m_switcher, 0, Qt::AlignLeft);
    m_title = new DSText(QString(), T::largeTitle);
    m_title->setObjectName(u"dayTitle"_s);
    m_title->setAccessibleRole(QAccessible::Heading);
    m_title->setMaxLines(1);
    left->addWidget(m_title);
    row->addLayout(left, 1);
    m_today = new TextAction(QString(), std::move(onToday));
    m_today->setObjectName(u"todayButton"_s);
    m_today->setMinimumSize(DS::Height::touch, DS::Height::touch);
    row->addWidget(m_today, 0, Qt::AlignBottom);
    m_plus = new DSIconButton(u"add"_s, std::move(onBook));
    m_plus->setObjectName(u"bookButton"_s);
    m_plus->setFilled(true);
    m_plus->setCircleSize(44);
    row->addWidget(m_plus, 0, Qt::AlignBottom);
}

void ScheduleHeader::render(const QString& title, bool today, bool canBook, bool russian)
{
    m_switcher->refresh();
    m_title->setPlain(title);
    m_today->setLabel(t::today(russian));
    // The way back to today is hidden while today is shown, whereas the booking button stays in
    // view and is only disabled.
    m_today->setVisible(!today);
    m_plus->setTooltip(t::bookClient(russian));
    m_plus->setEnabled(canBook);
}

// ---- block heading ----

BlockHeading::BlockHeading(const QString& icon, QWidget* parent) : QWidget(parent)
{
    installKitAccessibility();
    QHBoxLayout* row = ui::row(this, DS::Space::s);
    row->addWidget(new DSIconView(icon, iconSize, [] { return DS::orange(); }), 0, Qt::AlignVCenter);
    m_title = new DSText(QString(), T::title);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_count = new DSBadge(QString(), DS::orange());
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void BlockHeading::render(const QString& title, int count)
{
    m_title->setPlain(title);
    m_count->setText(QString::number(count));
    // The badge is given a colour value, not a function as the icon is, so each render hands it
    // the current orange.
    m_count->setColor(DS::orange());
}

QString BlockHeading::accessibleText() const { return m_title->plain() + u", "_s + m_count->accessibleText(); }

// ---- a request ----

RequestCard::RequestCard(OnAnswer onAnswer, OnOpen onOpen, QWidget* parent) : DSCard(nullptr, parent)
{
    const CardHead head = cardHead(this);
    m_avatar = head.avatar;
    m_name = new DSText(QString(), T::headline);
    m_name->setMaxLines(1);
    m_line = ui::secondaryText(T::caption);
    m_master = ui::secondaryText(T::caption);
    m_history = new DSText(QString(), T::captionBold);
    m_history->setObjectName(u"historyLine"_s);
    for (DSText* text : {m_name, m_line, m_master, m_history})
        head.texts->addWidget(text);
    head.row->addWidget(new DSIconView(u"chevron_right"_s, iconSize, [] { return DS::palette().inkTertiary; }), 0,
                        Qt::AlignVCenter);
    // onAnswer is copied into the handler because the parameter ends with the constructor, while
    // m_id is read at the tap. The callbacks are called without a check, so they must not be
    // empty.
    m_decline = new DSButton(QString(), answerSecondary, [this, onAnswer] { onAnswer(m_id, BookingStatus::canceled); });
    m_confirm = new DSButton(QString(), answerPrimary, [this, onAnswer] { onAnswer(m_id, BookingStatus::booked); });
    head.column->addWidget(pair(m_decline, m_confirm));
    setOnTap([this, onOpen] { onOpen(m_id); });
}

// Separate from render(), which leaves this line alone: a card bound to another booking keeps the
// earlier history until this is called again.
void RequestCard::setHistory(const HistoryLine& h)
{
    m_history->setPlain(h.text);
    // The tone is copied, since the function is kept after `h` may be gone.
    m_history->setColorFn([tone = h.tone] { return toneColour(tone); });
}

void RequestCard::render(const AppStore& store, const Booking& b, bool russian)
{
    m_id = b.id;
    setObjectName(u"request_"_s + b.id);
    m_decline->setObjectName(u"decline_"_s + b.id);
    m_confirm->setObjectName(u"confirm_"_s + b.id);
    m_avatar->setName(b.clientName);
    m_name->setPlain(b.clientName);
    m_line->setPlain(store.titleOf(b) + u" · "_s + dateText(b.startAt, russian) + u", "_s + timeText(b.startAt));
    // No worker and an empty worker name are treated alike: the master's line is hidden and takes
    // no stale text.
    const bool named = b.worker && !b.worker->isEmpty();
    m_master->setPlain(named ? t::masterLine(russian, *b.worker) : QString());
    m_master->setVisible(named);
    m_decline->setLabel(t::decline(russian));
    m_confirm->setLabel(t::confirm(russian));
    // Has to follow the filling of m_line, whose text it reads back.
    setAccessibleName(b.clientName + u", "_s + m_line->plain());
}

// ---- a visit question ----

QuestionCard::QuestionCard(OnAnswer onAnswer, QWidget* parent) : DSCard(nullptr, parent)
{
    const CardHead head = cardHead(this);
    m_avatar = head.avatar;
    m_question = new DSText(QString(), T::headline);
    m_detail = ui::secondaryText(T::caption);
    head.texts->addWidget(m_question);
    head.texts->addWidget(m_detail);
    QVBoxLayout* col = head.column;

    // Makes a tap handler for a given answer. The inner lambda carries its own copy of onAnswer
    // and looks up m_id when tapped, so the five controls below differ only in the answer they
    // report.
    const auto answer = [this, onAnswer](Answer a) { return [this, onAnswer, a] { onAnswer(m_id, a); }; };
    m_arrival = new QWidget;
    QVBoxLayout* arrival = ui::column(m_arrival, DS::Space::xs);
    m_came = new DSButton(QString(), answerPrimary, answer(Answer::came));
    m_late = new DSButton(QString(), answerSecondary, answer(Answer::late));
    arrival->addWidget(pair(m_came, m_late));
    m_noShow = new TextAction(QString(), answer(Answer::noShow));
    m_noShow->setMinimumHeight(DS::Height::touch);
    m_noShow->setColor([] { return DS::red(); });
    arrival->addWidget(m_noShow, 0, Qt::AlignHCenter);
    col->addWidget(m_arrival);

    // Both sets of answers exist from the start; render() shows this one or the arrival one,
    // depending on q.arrival.
    m_finish = new QWidget;
    QVBoxLayout* finish = ui::column(m_finish, DS::Space::s);
    m_paid = new DSButton(QString(), answerPrimary, answer(Answer::paid));
    m_working = new DSButton(QString(), answerSecondary, answer(Answer::stillWorking));
    finish->addWidget(m_paid);
    finish->addWidget(m_working);
    col->addWidget(m_finish);
}

void QuestionCard::render(const AppStore& store, const Question& q, bool russian)
{
    const Booking& b = q.booking;
    // Gives a line such as "client · title · start–end · master · late mark". The master drops out
    // when unset or empty, and the late mark is added only while the question is about arrival.
    QStringList parts{b.clientName, store.titleOf(b), timeText(b.startAt) + u'–' + timeText(store.endOf(b))};
    if (b.worker && !b.worker->isEmpty())
        parts.append(*b.worker);
    if (b.clientLate && q.arrival)
        parts.append(t::lateMark(russian));
    // Gathers what the widgets below depend on. Anything new that render() shows must be added
    // here too, or the early return would leave it outdated. The id belongs to it because two
    // bookings can have the same texts, yet the answers must go to the right one.
    Shown shown{b.id, b.clientName, parts.join(u" · "_s), money(store.priceOf(b)), q.arrival, russian};
    // The same texts as shown: nothing to set again.
    if (m_shown == shown)
        return;
    // `shown` is moved from here on, so the lines below read the detail and the price from
    // m_shown.
    m_shown = std::move(shown);
    m_id = b.id;
    setObjectName(u"question_"_s + b.id);
    m_came->setObjectName(u"came_"_s + b.id);
    m_late->setObjectName(u"late_"_s + b.id);
    m_noShow->setObjectName(u"noShow_"_s + b.id);
    m_paid->setObjectName(u"paid_"_s + b.id);
    m_working->setObjectName(u"stillWorking_"_s + b.id);
    m_avatar->setName(b.clientName);
    m_question->setPlain(q.arrival ? t::hasCome(russian) : t::finished(russian));
    m_detail->setPlain(m_shown->detail);
    m_arrival->setVisible(q.arrival);
    m_finish->setVisible(!q.arrival);
    m_came->setLabel(t::came(russian));
    m_late->setLabel(t::late(russian));
    m_noShow->setLabel(t::noShow(russian));
    m_paid->setLabel(t::paidAnswer(russian, m_shown->price));
    m_working->setLabel(t::stillWorking(russian));
}

// ---- another branch's requests ----

BranchRequestsCard::BranchRequestsCard(std::function<void(const QString&)> onOpen, QWidget* parent)
    : DSCard(nullptr, parent)
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::m);
    row->addWidget(new DSIconView(u"notifications_active"_s, iconSize, [] { return DS::orange(); }), 0,
                   Qt::AlignVCenter);
    m_text = ui::wrappedText(T::callout);
    row->addWidget(m_text, 1);
    // Plain text in the accent colour, with no handler of its own: the whole card is the tap
    // target.
    m_open = new DSText(QString(), T::callout);
    m_open->setColorFn([] { return DS::palette().accent; });
    row->addWidget(m_open, 0, Qt::AlignVCenter);
    setChild(body);
    setOnTap([this, onOpen] { onOpen(m_placeId); });
}

void BranchRequestsCard::render(const Salon& place, int count, bool russian)
{
    m_placeId = place.id;
    setObjectName(u"branchRequests_"_s + place.id);
    m_text->setPlain(t::requestsAt(russian, place.name, count));
    m_open->setPlain(t::open(russian));
    // Built from both texts just set, so a reader hears the request count together with the
    // action.
    setAccessibleName(m_text->plain() + u", "_s + m_open->plain());
}

} // namespace schedule
