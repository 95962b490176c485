/*
 * Shows two account pages: the reviews a user wrote, with editing and deleting, and the reviews
 * clients left about the user's work. In both, load() awaits the server, stores the reply or an
 * error text in members, and calls refresh(), which turns those members into widgets. The first
 * page builds a column of cards; editing and deleting go through a sheet, a server call and
 * afterChange(), which reloads the list. The second page is the delegate of a list: refresh()
 * works out which reviews are shown, and the list then asks for heights, cards and bindings by
 * row.
 */
#include "screens/profile/reviews_screens.h"

#include "core/app_store.h"
#include "core/ops_account.h"
#include "kit/controls/ds_button.h"
#include "kit/controls/ds_chip.h"
#include "kit/controls/ds_choice.h"
#include "kit/controls/ds_field.h"
#include "kit/controls/ds_marks.h"
#include "kit/controls/ds_skeleton.h"
#include "kit/controls/ds_stepper.h"
#include "kit/ds.h"
#include "kit/ds_text.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_layout.h"
#include "kit/layout/ds_page.h"
#include "kit/overlays/confirm_sheet.h"
#include "kit/overlays/toast.h"
#include "screens/common/platform_errors.h"
#include "screens/profile/account_page.h"
#include "screens/profile/profile_logic.h"
#include "screens/profile/profile_rows.h"
#include "screens/profile/profile_texts.h"
#include "ui/launch.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include <memory>

namespace t = txt::profile;
using namespace Qt::StringLiterals;

namespace {

constexpr int starSize = 14;
// The space under each card of the work reviews.
constexpr int cardGap = DS::Space::m;

// A name and its stars on one line.
QHBoxLayout* nameAndStars(QWidget* parent, DSText* name, DSStars* stars)
{
    // The row is made without a parent widget, so the name and the stars are given theirs by hand.
    // The stretch of 1 lets a long name take the spare width while the stars keep their own.
    QHBoxLayout* row = ui::row(DS::Space::s);
    name->setParent(parent);
    row->addWidget(name, 1, Qt::AlignVCenter);
    stars->setParent(parent);
    row->addWidget(stars, 0, Qt::AlignVCenter);
    return row;
}

// Placeholder rows for a first load. The block has no parent yet; the frame or list it is handed
// to places it.
QWidget* skeletonBlock()
{
    auto* w = new QWidget;
    QVBoxLayout* col = ui::column(w, DS::Space::s);
    for (QWidget* row : skeletonRows(3))
        col->addWidget(row);
    return w;
}

} // namespace

// ---- the reviews the user wrote ----

MyReviewsScreen::MyReviewsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"MyReviewsScreen"_s);
    m_skeletons = skeletonBlock();
    // The callback drops the task load() returns. A QCoro task starts at once and runs on without
    // its handle, so load() has to cope by itself with the screen going away.
    const AccountFrame frame = accountFrame(this, m_skeletons, [this] { load(); });
    m_bar = frame.bar;
    m_errorLine = frame.error;
    m_empty = new EmptyState(u"star_border"_s);
    frame.page->addBlock(m_empty);
    auto* cards = new QWidget;
    m_cards = ui::column(cards, DS::Space::m);
    frame.page->addBlock(cards);
    // Comes last because refresh() writes to the widgets made above. m_loading starts as true, so
    // this first pass shows the skeletons, not the empty state.
    refresh();
}

void MyReviewsScreen::push(QWidget* context, AppStore& store)
{
    // The places' names come from the catalogue.
    pushAccountPage<MyReviewsScreen>(context, store, Change::catalogue);
}

// The title, error line, skeletons and empty state are set on each call; the cards are rebuilt
// only when what they display has changed. This keeps a refresh that changes nothing from throwing
// away the buttons in use.
void MyReviewsScreen::refresh()
{
    m_bar->setTitle(t::myReviews());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_skeletons->setVisible(m_loading);
    // Until a load has ended, an empty list only means that nothing is known yet. m_loading never
    // goes back to true, so later reloads leave the cards in place of skeletons.
    const bool empty = !m_loading && m_reviews.isEmpty();
    if (empty)
        m_empty->setTexts(t::noReviewsYet(), t::reviewAfterVisit());
    m_empty->setVisible(empty);
    QList<ShownReview> shown;
    for (const OwnReview& r : m_reviews) {
        const std::optional<Salon> place = m_store.salonById(r.providerId);
        // A place that is not found gives an empty name. If a later refresh finds it, this entry
        // differs from the last one and the cards are rebuilt with the name.
        shown.append({r.id, r.stars, r.targetType, r.status, r.comment, r.anonymous, place ? place->name : QString()});
    }
    // The language is part of the key because the card texts are made in it: the same reviews
    // after a switch of language still need new cards.
    if (!m_shown.changed({isRussian, std::move(shown)}))
        return;
    ui::clearLayout(m_cards);
    for (const OwnReview& r : m_reviews)
        m_cards->addWidget(buildCard(r));
}

// Builds one card from a review. It is rebuilt, not updated, so nothing here has to follow later
// changes.
QWidget* MyReviewsScreen::buildCard(const OwnReview& review)
{
    const bool ru = isRussian;
    auto* body = new QWidget;
    QVBoxLayout* col = ui::column(body, DS::Space::s);
    const std::optional<Salon> place = m_store.salonById(review.providerId);
    auto* name = new DSText(place ? place->name : QString(), T::headline);
    name->setObjectName(u"placeName"_s);
    name->setWordWrap(true);
    col->addLayout(nameAndStars(body, name, new DSStars(review.stars, starSize)));
    col->addWidget(ui::secondaryText(T::caption, body, profile::ownReviewLine(review, ru)));
    if (!review.comment.isEmpty())
        col->addWidget(ui::wrappedText(T::body, body, review.comment));
    QHBoxLayout* buttons = ui::row(DS::Space::s);
    // The handler holds its own copy of the review, since a reload replaces m_reviews while the
    // button may still be there. "this->" is needed because the local button named edit hides the
    // method; the same goes for remove below.
    auto* edit = new DSButton(t::edit(), DS::st::secondary,
                              [this, review] { ui::launch("MyReviewsScreen::edit", this->edit(review)); });
    edit->setObjectName(u"edit_"_s + review.id);
    auto* remove = new DSButton(t::deleteAction(), DS::st::secondaryDestructive,
                                [this, review] { ui::launch("MyReviewsScreen::remove", this->remove(review)); });
    remove->setObjectName(u"delete_"_s + review.id);
    remove->setIcon(u"delete_outline"_s);
    buttons->addWidget(edit, 1);
    buttons->addWidget(remove, 1);
    col->addSpacing(DS::Space::xs);
    col->addLayout(buttons);
    auto* card = new DSCard(body);
    card->setObjectName(u"review_"_s + review.id);
    return card;
}

// Fetches the list, then writes state only if the screen still exists and m_loads accepts the
// ticket. A reply that is turned down leaves reviews, error and loading flag untouched.
QCoro::Task<> MyReviewsScreen::load(bool keepError)
{
    const QPointer<MyReviewsScreen> self(this);
    const quint64 ticket = m_loads.begin();
    const CallResult<QList<OwnReview>> reply = co_await m_store.accountOps().myReviews();
    // self is tested first: m_loads is a member, so it must not be reached once the screen is
    // gone.
    if (!self || !m_loads.end(ticket))
        co_return;
    // A success replaces the reviews; a failure keeps the old ones and shows its own text, even
    // when keepError is set. With keepError, a success leaves the text of the failed change on
    // screen.
    if (reply.ok()) {
        m_reviews = *reply.value;
        if (!keepError)
            m_error.clear();
    } else {
        m_error = platformErrorTextFull(reply.error, isRussian);
    }
    m_loading = false;
    refresh();
}

// Opens a sheet on a draft, sends the draft if the user saves, and leaves the rest to
// afterChange(). The review is taken by value so that it lasts across each co_await.
QCoro::Task<> MyReviewsScreen::edit(OwnReview review)
{
    const QPointer<MyReviewsScreen> self(this);
    // The draft is shared: the sheet's callbacks write to it, and the coroutine reads it after the
    // sheet has been answered, without needing the sheet's widgets any more.
    struct Draft {
        int stars;
        QString comment;
        bool anonymous;
    };
    // Filled member by member: a temporary holding text, made inside a coroutine, would be destroyed
    // twice by GCC 12.
    auto draft = std::make_shared<Draft>();
    draft->stars = profile::editStartStars(review.stars);
    draft->comment = review.comment;
    draft->anonymous = review.anonymous;
    SheetBody body = [draft](QWidget* sheet, std::function<void()>) -> QWidget* {
        auto* w = new QWidget(sheet);
        QVBoxLayout* col = ui::column(w, DS::Space::m);
        auto* stars = new DSStarPicker(draft->stars, {}, w);
        stars->setObjectName(u"editStars"_s);
        // The handler is set after construction because it captures the picker's own pointer,
        // which has no value until the constructor has returned. The toggle below follows the same
        // order.
        stars->setOnChanged([draft, stars](int value) {
            draft->stars = value;
            stars->setStars(value);
        });
        col->addWidget(stars, 0, Qt::AlignHCenter);
        auto* field = new DSField(t::review(), 3, w);
        field->setObjectName(u"editComment"_s);
        field->setOptional(true);
        field->setHint(t::reviewHint());
        field->setText(draft->comment);
        field->setOnChanged([draft](const QString& text) { draft->comment = text; });
        col->addWidget(field);
        auto* anonymous = new DSToggleRow(t::postAnonymously(), draft->anonymous, {}, w);
        anonymous->setObjectName(u"editAnonymous"_s);
        anonymous->setSubtitle(t::nameHidden());
        anonymous->setOnChanged([draft, anonymous](bool on) {
            draft->anonymous = on;
            anonymous->setValue(on);
        });
        col->addWidget(anonymous);
        return w;
    };
    // The only choice carries true, so a sheet closed without a choice gives no value, which
    // value_or(false) below treats as a cancel: nothing is sent.
    const QList<ConfirmChoice<bool>> choices{{t::save(), true, false}};
    const std::optional<bool> chosen = co_await showConfirmSheet<bool>(this, choices, t::review(), QString(), body);
    if (!self || !chosen.value_or(false))
        co_return;
    // A named value: g++ 12 destroys a brace-initialised temporary of an awaited call twice.
    RatingEdit change;
    change.stars = draft->stars;
    change.comment = draft->comment;
    change.anonymous = draft->anonymous;
    // An empty optional means the server took the change; otherwise it holds the error that
    // afterChange() will show.
    const std::optional<CallError> error = co_await m_store.accountOps().editRating(review.id, change);
    if (!self)
        co_return;
    co_await afterChange(error, t::reviewSaved(), false);
}

// Asks first, then deletes on the server. The card is not taken away here: it goes when the reload
// in afterChange() brings a list without it.
QCoro::Task<> MyReviewsScreen::remove(OwnReview review)
{
    const QPointer<MyReviewsScreen> self(this);
    const bool sure =
        co_await confirmAction(this, t::deleteAction(), t::deleteReviewTitle(), t::deleteReviewMessage());
    if (!self || !sure)
        co_return;
    const std::optional<CallError> error = co_await m_store.accountOps().deleteRating(review.id);
    if (!self)
        co_return;
    co_await afterChange(error, t::reviewDeleted(), true);
}

// The common end of edit() and remove(). A failure is shown at once and survives the reload; a
// success syncs the store, clears the error and shows a toast. Both then reload the list.
QCoro::Task<> MyReviewsScreen::afterChange(std::optional<CallError> error, QString doneText, bool info)
{
    const QPointer<MyReviewsScreen> self(this);
    if (error) {
        m_error = platformErrorTextFull(*error, isRussian);
        // Shows the failure now, without waiting for the reload at the end.
        refresh();
    } else {
        co_await m_store.sync();
        // The sync is another suspension, so the screen may have gone since the caller's own
        // check.
        if (!self)
            co_return;
        m_error.clear();
        showToast(this, doneText, info ? ToastKind::info : ToastKind::success);
    }
    // With an error this is load(true), which keeps the text set above; without one it is
    // load(false), which clears it.
    co_await load(bool(error));
}

// ---- the reviews about the user's work ----

// One review of the work as a card: the client and the stars, the line, the text, the reply and
// the "About me" badge. The list binds it to the rows in view.
class WorkReviewCard final : public QWidget {
public:
    // Builds all parts once, without content; bind() fills them for whichever review the card is
    // given.
    explicit WorkReviewCard(QWidget* parent = nullptr) : QWidget(parent)
    {
        QVBoxLayout* outer = ui::column(this);
        // The gap is a bottom margin inside the card widget, so the measured height already
        // includes it and the list needs no spacing of its own.
        outer->setContentsMargins(0, 0, 0, cardGap);
        auto* body = new QWidget;
        QVBoxLayout* col = ui::column(body, DS::Space::s);
        m_name = new DSText(QString(), T::captionBold);
        m_name->setObjectName(u"clientName"_s);
        m_name->setWordWrap(true);
        m_stars = new DSStars(0, starSize);
        col->addLayout(nameAndStars(body, m_name, m_stars));
        m_line = ui::secondaryText(T::micro, body);
        col->addWidget(m_line);
        m_comment = ui::wrappedText(T::body, body);
        m_comment->setObjectName(u"comment"_s);
        col->addWidget(m_comment);
        m_reply = ui::secondaryText(T::caption, body);
        col->addWidget(m_reply);
        m_badge = new DSBadge(QString(), DS::green(), body);
        col->addWidget(m_badge, 0, Qt::AlignLeft);
        outer->addWidget(new DSCard(body));
    }

    // Sets each text, colour and visibility anew, including those that are empty for this review.
    // A card can be bound again to another review, and a skipped part would still show the
    // previous one.
    void bind(const WorkReview& review)
    {
        const bool ru = isRussian;
        m_name->setPlain(review.clientName);
        m_stars->setStars(review.stars);
        m_line->setPlain(profile::workReviewLine(review, ru));
        // A missing comment and an empty one are treated alike: the score-only line takes the
        // place of the text.
        const bool text = review.comment && !review.comment->isEmpty();
        m_comment->setPlain(text ? *review.comment : t::scoreOnly(ru));
        // Set in both cases, so the secondary ink of a score-only review does not stay when the
        // card next gets a real comment. The palette is read when the function runs, not at
        // binding.
        m_comment->setColorFn(text ? std::function<QColor()>() : [] { return DS::palette().inkSecondary; });
        m_reply->setPlain(review.reply ? t::replied(ru, *review.reply) : QString());
        m_reply->setVisible(review.reply.has_value());
        m_badge->setText(t::aboutMe(ru));
        m_badge->setColor(DS::green());
        m_badge->setVisible(review.mine);
    }

    // The card's height at a width for what it is bound to now (it need not be shown).
    int heightFor(int width)
    {
        // A card that is not shown keeps the measures of its first binding unless told.
        for (QWidget* w : findChildren<QWidget*>())
            w->updateGeometry();
        for (QLayout* l : findChildren<QLayout*>())
            l->invalidate();
        layout()->invalidate();
        // A layout that has no height for width answers with a negative number; the size hint is
        // used then.
        const int height = layout()->totalHeightForWidth(width);
        return height >= 0 ? height : sizeHint().height();
    }

    // What a screen reader reads for the card.
    static QString spoken(const WorkReview& review, bool ru)
    {
        // Works from the review, not from a card's widgets, with the same fallback for a missing
        // comment as bind(). A review gives four parts, or six with a reply and the "About me"
        // mark.
        QStringList parts{review.clientName, DSStarPicker::scoreText(review.stars), profile::workReviewLine(review, ru),
                          review.comment && !review.comment->isEmpty() ? *review.comment : t::scoreOnly(ru)};
        if (review.reply)
            parts << t::replied(ru, *review.reply);
        if (review.mine)
            parts << t::aboutMe(ru);
        return parts.join(u". "_s);
    }

private:
    DSText* m_name;
    DSStars* m_stars;
    DSText* m_line;
    DSText* m_comment;
    DSText* m_reply;
    DSBadge* m_badge;
};

WorkReviewsScreen::WorkReviewsScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"WorkReviewsScreen"_s);
    m_list = listWithBar(this, &m_bar);
    m_list->setObjectName(u"workReviewsList"_s);
    m_errorLine = new DSInlineError(QString());
    m_errorLine->setObjectName(u"error"_s);
    m_list->addHeaderBlock(m_errorLine);
    m_skeletons = skeletonBlock();
    m_list->addHeaderBlock(m_skeletons);
    m_list->addHeaderBlock(buildSummary());
    // Filtering uses the reply already held: the switch only changes the flag and refreshes, with
    // no new request.
    m_filter = new DSToggleRow(QString(), false, [this](bool on) {
        m_onlyMine = on;
        refresh();
    });
    m_filter->setObjectName(u"onlyMine"_s);
    m_list->addHeaderBlock(m_filter);
    m_noneText = ui::secondaryText(T::callout);
    m_none = new DSCard(m_noneText);
    m_none->setObjectName(u"noReviews"_s);
    m_list->addHeaderBlock(m_none);
    // Made before the delegate is set, because rowHeight() needs it as soon as the list asks for a
    // height. It has no parent and is never shown; the unique_ptr owns it.
    m_measure = std::make_unique<WorkReviewCard>();
    m_list->setDelegate(this);
    // Hands the list the task itself, so it can wait for the reload to end.
    m_list->setOnRefresh([this] { return load(); });
    afterFirstFrame(this, [this] { load(); });
    // Shows the state before any reply: skeletons, no summary, no rows.
    refresh();
}

WorkReviewsScreen::~WorkReviewsScreen()
{
    // Child widgets are deleted in QWidget's destructor, after this class's members and its
    // delegate base are gone. Without this line the list would still point at a destroyed
    // delegate.
    m_list->setDelegate(nullptr);
}

void WorkReviewsScreen::push(QWidget* context, AppStore& store)
{
    // No store changes are named: the contents come from the reply, not from the catalogue.
    pushAccountPage<WorkReviewsScreen>(context, store, {});
}

QWidget* WorkReviewsScreen::buildSummary()
{
    auto* body = new QWidget;
    QHBoxLayout* row = ui::row(body, DS::Space::l);
    m_average = new DSText(QString(), [] { return T::numeric(T::largeTitle()); }, body);
    m_average->setObjectName(u"average"_s);
    row->addWidget(m_average, 0, Qt::AlignVCenter);
    QVBoxLayout* lines = ui::column(DS::Space::xxs);
    m_count = new DSText(QString(), T::headline, body);
    m_count->setObjectName(u"reviewCount"_s);
    lines->addWidget(m_count);
    m_mine = ui::secondaryText(T::caption, body);
    m_mine->setObjectName(u"aboutMe"_s);
    lines->addWidget(m_mine);
    row->addLayout(lines, 1);
    m_summary = new DSCard(body);
    m_summary->setObjectName(u"summary"_s);
    return m_summary;
}

// m_rows has entries only while there is a reply, so m_reply is not read here before the first
// one.
QList<WorkReview> WorkReviewsScreen::shownReviews() const
{
    QList<WorkReview> out;
    for (const int i : m_rows)
        out.append(m_reply->reviews.at(i));
    return out;
}

// Besides filling the header blocks, this is the one place that computes m_rows, so it must run
// after each change of the reply or the filter.
void WorkReviewsScreen::refresh()
{
    const bool ru = isRussian;
    m_bar->setTitle(t::reviewsTitle());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    // Skeletons stand only for a first answer still awaited: an error takes their place, and a
    // reload over an existing reply keeps the cards.
    m_skeletons->setVisible(!m_reply && m_error.isEmpty());
    const bool summary = m_reply && m_reply->count > 0;
    m_summary->setVisible(summary);
    if (m_reply) {
        m_average->setPlain(profile::formatAverage(m_reply->average, ru));
        m_count->setPlain(t::reviewCount(ru, m_reply->count));
        const QString mine = profile::aboutMeLine(*m_reply, ru);
        m_mine->setPlain(mine);
        m_mine->setVisible(!mine.isEmpty());
    }
    const bool filter = m_reply && profile::offersMineFilter(*m_reply);
    m_filter->setVisible(filter);
    m_filter->setTitle(t::onlyAboutMe());
    m_filter->setValue(m_onlyMine);
    // Collects positions in the reply, not copies. If the second and third of three reviews are
    // marked mine, the rows are 1 and 2 with the filter on, and 0, 1 and 2 with it off.
    QList<int> rows;
    if (m_reply) {
        for (int i = 0; i < m_reply->reviews.size(); ++i) {
            if (!m_onlyMine || m_reply->reviews.at(i).mine)
                rows.append(i);
        }
    }
    // Also appears when the filter leaves no rows, but not before a reply has come.
    m_none->setVisible(m_reply && rows.isEmpty());
    m_noneText->setPlain(t::noWorkReviews());
    // Must be stored before the reset, after which the list asks for its rows through m_rows.
    m_rows = rows;
    // Texts may change with the language: every row is measured and bound again.
    m_list->reset();
}

// Runs after the first frame and on each pull-down. A failure keeps the last reply, so the error
// appears above the reviews already shown.
QCoro::Task<> WorkReviewsScreen::load()
{
    const QPointer<WorkReviewsScreen> self(this);
    const quint64 ticket = m_loads.begin();
    const CallResult<WorkReviews> reply = co_await m_store.accountOps().workReviews();
    if (!self || !m_loads.end(ticket))
        co_return;
    if (reply.ok()) {
        // No co_await may come between this and refresh(): until m_rows is rebuilt, its indices
        // belong to the previous reply.
        m_reply = *reply.value;
        m_error.clear();
    } else {
        m_error = platformErrorTextFull(reply.error, isRussian);
    }
    refresh();
}

int WorkReviewsScreen::count() const { return int(m_rows.size()); }

// Binds the spare card to the row's review and measures it, so a height is known without a card in
// view. With rows 1 and 2 shown, row 0 measures review 1. The result includes the gap under the
// card.
int WorkReviewsScreen::rowHeight(int row, int width) const
{
    m_measure->bind(m_reply->reviews.at(m_rows.at(row)));
    return m_measure->heightFor(width);
}

void WorkReviewsScreen::paintRow(QPainter&, int, const QRect&, const DSListRowState&) const
{
    // The bound card draws the row.
}

// Built from the data, since a row out of view may have no card bound to it.
QString WorkReviewsScreen::accessibleText(int row) const
{
    return WorkReviewCard::spoken(m_reply->reviews.at(m_rows.at(row)), isRussian);
}

DSListFrame WorkReviewsScreen::frame(int) const { return DSListFrame::plain; }

// One kind for all rows, so a card made for one row fits any other.
int WorkReviewsScreen::widgetKind(int) const { return 0; }

QWidget* WorkReviewsScreen::createWidget(int, QWidget* parent)
{
    return new WorkReviewCard(parent);
}

void WorkReviewsScreen::bindWidget(int row, QWidget* widget)
{
    // The cast relies on createWidget() making nothing but WorkReviewCard.
    static_cast<WorkReviewCard*>(widget)->bind(m_reply->reviews.at(m_rows.at(row)));
}

QRect WorkReviewsScreen::widgetRect(int, const QRect& rowRect) const
{
    // The card takes the whole row, matching the width and height that rowHeight() measured; its
    // own bottom margin leaves the gap.
    return rowRect;
}
