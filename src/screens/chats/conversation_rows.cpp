/*
 * Supplies the rows of a conversation to a list: day labels and message bubbles are painted, while
 * rows with a photo or a decision to make also get a BubbleControls widget on top. The page
 * changes its Conversation first and then calls appended, changed or reset, which bring the
 * geometry cache and the height table into step before the list hears of it. Heights begin as
 * estimates in heightOf and become exact through geometryOf, whose cached result is shared by
 * painting, binding and widget placement. A photo reported as broken is remembered by message id
 * and its row is measured again.
 */
#include "screens/chats/conversation_rows.h"

#include "core/app_store.h"
#include "core/format.h"
#include "kit/ds.h"
#include "kit/pictures/photo_pager.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace chats {

namespace {

// A picture text that can give a picture (the rest show the broken box at once).
bool isPictureText(const QString& text)
{
    return text.startsWith("http"_L1) || text.startsWith("/uploads/"_L1) || text.startsWith("data:"_L1);
}

} // namespace

// The store and the view are held by reference and the height callback captures `this`, so both
// must outlive this object, and the object must stay where it was built.
ConversationRows::ConversationRows(AppStore& store, DSList* list, QWidget* context, const Conversation& view,
                                   Decide decide)
    : m_store(store), m_list(list), m_context(context), m_view(view), m_decide(std::move(decide)),
      m_sizes(list, [this](int row, int width, bool exact) { return heightOf(row, width, exact); })
{
}

void ConversationRows::appended(int first, int count)
{
    // resize adds blank entries at the end, so the cached geometry keeps matching its rows only
    // when the new rows come last.
    m_geometry.resize(size_t(m_view.items.size()));
    // Heights go first, since the list reads them through rowHeight and so from m_sizes.
    m_sizes.inserted(first, count);
    m_list->rowsInserted(first, count);
}

void ConversationRows::changed(int row)
{
    m_geometry.resize(size_t(m_view.items.size()));
    // A blank entry has width -1, which matches no column, so the bubble is worked out again even
    // though the width is the same.
    m_geometry[size_t(row)] = {};
    m_sizes.changed(row, row);
    m_list->rowsChanged(row, row);
}

void ConversationRows::reset()
{
    // Unlike resize, assign also blanks the entries that remain, because a row may now stand for
    // another message.
    m_geometry.assign(size_t(m_view.items.size()), {});
    m_sizes.reset(int(m_view.items.size()));
    m_list->reset();
}

void ConversationRows::refine() { m_sizes.refine(); }

void ConversationRows::rebindPrepared()
{
    // The range is half-open, and a prepared row that has no widget is passed over.
    const auto [first, last] = m_list->preparedRows();
    for (int row = first; row < last; ++row) {
        if (QWidget* w = m_list->widgetForRow(row))
            bindWidget(row, w);
    }
}

int ConversationRows::rowOf(const QString& messageId) const
{
    for (int row = 0; row < m_view.items.size(); ++row) {
        const ConversationItem& item = m_view.items.at(row);
        // A day label points at a message too, so without the test of the kind the label above a
        // bubble could be returned in its place.
        if (item.kind == ConversationItem::Kind::message && m_view.messages.at(item.message).id == messageId)
            return row;
    }
    return -1;
}

bool ConversationRows::photoBroken(const ChatMessage& m) const
{
    return m.photo && (m_brokenPhotos.contains(m.id) || !isPictureText(*m.photo));
}

BubbleInput ConversationRows::bubbleInput(int message) const
{
    // The argument is an index into the messages, not a row; callers get it from the row's item.
    BubbleInput in;
    in.message = m_view.messages.at(message);
    in.mine = isMine(in.message, m_view.workMode);
    in.canDecide = canDecide(in.message, m_view.workMode);
    if (in.message.receipt)
        in.visitAt = receiptVisitAt(*in.message.receipt, m_store.bookings());
    in.photoBroken = photoBroken(in.message);
    in.russian = isRussian;
    return in;
}

const BubbleGeometry& ConversationRows::geometryOf(int row, int width, bool exact) const
{
    // Keeps the index below in range when the view has already changed size but no notice has come
    // yet.
    if (m_geometry.size() != size_t(m_view.items.size()))
        m_geometry.resize(size_t(m_view.items.size()));
    CachedGeometry& cached = m_geometry[size_t(row)];
    // An exact entry also serves an inexact request, but not the other way round: after {300,
    // false} an exact request at width 300 measures again. The reference returned lasts only until
    // the entry or the vector changes.
    if (cached.width != width || (exact && !cached.exact)) {
        const BubbleInput in = bubbleInput(m_view.items.at(row).message);
        const QSizeF text = bubbleTextSize(in.message.text, bubbleContentWidth(width), exact);
        cached = {width, exact, bubbleGeometry(in, width, text)};
    }
    return cached.geometry;
}

int ConversationRows::heightOf(int row, int width, bool exact) const
{
    const ConversationItem& item = m_view.items.at(row);
    // A label's height depends on neither width nor exactness, so its estimate is already final.
    if (item.kind == ConversationItem::Kind::day)
        return dayLabelHeight();
    if (exact)
        return geometryOf(row, width, true).rowHeight;
    const ChatMessage& m = m_view.messages.at(item.message);
    const bool hasVisit = m.receipt && receiptVisitAt(*m.receipt, m_store.bookings());
    return estimatedBubbleRow(m, canDecide(m, m_view.workMode), hasVisit, photoBroken(m), width);
}

int ConversationRows::count() const { return int(m_view.items.size()); }

int ConversationRows::rowHeight(int row, int width) const { return m_sizes.rowHeight(row, width); }

void ConversationRows::paintRow(QPainter& p, int row, const QRect& rect, const DSListRowState& state) const
{
    const ConversationItem& item = m_view.items.at(row);
    if (item.kind == ConversationItem::Kind::day) {
        // A label has no date of its own and takes the time of the message it points at.
        paintDayLabel(p, rect, relativeDay(m_view.messages.at(item.message).time, isRussian, m_store.clock().now()));
        return;
    }
    const BubbleGeometry& g = geometryOf(row, rect.width(), true);
    paintBubble(p, bubbleInput(item.message), g, rect.topLeft());
    // The bubble's rectangle is relative to the row, so it is moved to the row's place; the ring
    // then hugs the bubble and not the whole row.
    if (state.focused)
        DS::paintFocusRing(p, g.bubble.translated(rect.topLeft()), bubbleRadius);
}

QString ConversationRows::accessibleText(int row) const
{
    const ConversationItem& item = m_view.items.at(row);
    if (item.kind == ConversationItem::Kind::day)
        return relativeDay(m_view.messages.at(item.message).time, isRussian, m_store.clock().now());
    return bubbleAccessibleText(bubbleInput(item.message));
}

DSListFrame ConversationRows::frame(int) const { return DSListFrame::plain; }

bool ConversationRows::paintsFocusRing(int) const { return true; }

bool ConversationRows::isFocusable(int row) const
{
    return m_view.items.at(row).kind == ConversationItem::Kind::message;
}

bool ConversationRows::isActivatable(int row) const
{
    const ConversationItem& item = m_view.items.at(row);
    if (item.kind != ConversationItem::Kind::message)
        return false;
    const ChatMessage& m = m_view.messages.at(item.message);
    // A true answer implies that the photo is set, which lets activate dereference it without a
    // further test.
    return m.photo && isPictureText(*m.photo) && !m_brokenPhotos.contains(m.id);
}

void ConversationRows::activate(int row)
{
    if (isActivatable(row))
        showPhotos(m_context, {*m_view.messages.at(m_view.items.at(row).message).photo}, 0);
}

QString ConversationRows::rowId(int row) const
{
    const ConversationItem& item = m_view.items.at(row);
    const QString id = m_view.messages.at(item.message).id;
    // The prefix keeps a label's id apart from that of the bubble whose message it borrows:
    // message 42 gives "42" and "day:42".
    return item.kind == ConversationItem::Kind::day ? u"day:"_s + id : id;
}

int ConversationRows::widgetKind(int row) const
{
    const ConversationItem& item = m_view.items.at(row);
    if (item.kind != ConversationItem::Kind::message)
        return -1;
    const ChatMessage& m = m_view.messages.at(item.message);
    // There is a single kind of widget, 0, which is why createWidget ignores its first argument.
    return m.photo || canDecide(m, m_view.workMode) ? 0 : -1;
}

QWidget* ConversationRows::createWidget(int, QWidget* parent)
{
    auto* controls = new BubbleControls(parent);
    // One widget serves different rows over time, so its callbacks carry a message id and look the
    // message up when they fire. An id no longer in the view does nothing.
    controls->onPhoto = [this](const QString& id) {
        for (const ChatMessage& m : m_view.messages) {
            if (m.id == id) {
                if (m.photo)
                    showPhotos(m_context, {*m.photo}, 0);
                return;
            }
        }
    };
    controls->onDecide = [this](const QString& id, bool accept) { m_decide(id, accept); };
    controls->onBroken = [this](const QString& id) {
        // Without this return, each further report about the same photo would send the row through
        // changed() again.
        if (m_brokenPhotos.contains(id))
            return;
        m_brokenPhotos.insert(id);
        if (const int row = rowOf(id); row >= 0)
            changed(row);
    };
    return controls;
}

void ConversationRows::bindWidget(int row, QWidget* widget)
{
    const ConversationItem& item = m_view.items.at(row);
    const ChatMessage& m = m_view.messages.at(item.message);
    // The geometry is that of the column's present width, so a change of width calls for
    // rebindPrepared.
    const BubbleGeometry& g = geometryOf(row, m_list->columnRect().width(), true);
    static_cast<BubbleControls*>(widget)->bind(m.id, m.photo, isMine(m, m_view.workMode), g, isRussian);
}

QRect ConversationRows::widgetRect(int row, const QRect& rowRect) const
{
    const BubbleGeometry& g = geometryOf(row, rowRect.width(), true);
    // toAlignedRect rounds outwards, so the widget covers the whole bubble: edges at 10.4 and 50.2
    // become 10 and 51.
    return g.bubble.translated(rowRect.topLeft()).toAlignedRect();
}

} // namespace chats
