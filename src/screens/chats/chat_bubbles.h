#pragma once

// The rows of a conversation as a list delegate paints them: the day labels and the message
// bubbles with their receipt head, photo, text, decision buttons and meta line. The geometry is
// worked out here once for painting, heights and the places of the bubble's controls; the photo
// and the decision buttons are real widgets (BubbleControls), pooled by the list for the rows in
// view.
//
// A long conversation is not measured whole when it opens: RowSizes estimates the rows far from
// the end and measures them exactly as they come near the view.

#include "core/chat_message.h"
#include "kit/ds.h"
#include "kit/pictures/data_image.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class DSButton;
class DSList;
class QPainter;

namespace chats {

inline constexpr int bubbleMaxWidth = 300;
inline constexpr int bubbleRadius = 18;
inline constexpr int bubbleTailRadius = 4;
inline constexpr int bubbleGap = 6;
inline constexpr QSize photoSize{220, 260};
inline constexpr QSize brokenPhotoSize{220, 120};

// What a bubble shows.
struct BubbleInput {
    ChatMessage message;
    bool mine = false;
    bool canDecide = false;
    std::optional<QDateTime> visitAt;
    // The photo gives no picture (its text is not a picture text, or it failed to load).
    bool photoBroken = false;
    bool russian = true;
};

// The parts of a bubble, in the row's coordinates (x from the column's left edge, y from the
// row's top). Empty rectangles for the parts it lacks.
struct BubbleGeometry {
    QRectF bubble;
    QRectF head;    // the receipt line: icon and title
    QRectF visit;   // "запись …"
    QRectF pill;
    QRectF photo;
    QRectF text;
    QRectF accept;
    QRectF reject;
    QRectF meta;
    int rowHeight = 0;
};

// The size of a text wrapped to `width` in the bubble font: measured, or estimated from the
// font's average character width (cheap, for rows far from the view).
QSizeF bubbleTextSize(const QString& text, qreal width, bool exact, const QFont& font = T::body().font);
// The largest width a bubble's content may take in a column of `columnWidth`.
qreal bubbleContentWidth(int columnWidth);
BubbleGeometry bubbleGeometry(const BubbleInput& in, int columnWidth, const QSizeF& textSize);
// The row height of a bubble from its parts alone, the text's lines guessed from its length: for
// the rows far from the view, before they are measured.
int estimatedBubbleRow(const ChatMessage& m, bool canDecide, bool hasVisit, bool photoBroken, int columnWidth);
// "📌 " when pinned, "изменено · " when edited, then the time.
QString bubbleMetaText(const ChatMessage& m, bool russian);
// The bubble as a screen reader reads it.
QString bubbleAccessibleText(const BubbleInput& in);
// Paints the bubble at `origin` (the row's top-left); the photo and the buttons are the
// controls' to paint.
void paintBubble(QPainter& painter, const BubbleInput& in, const BubbleGeometry& g, const QPointF& origin);

// A bar holding `content` in the page's centred column (at most the column width, the page's side
// margins), with the given space above and below.
QWidget* columnBar(QWidget* content, int above, int below, QWidget* parent = nullptr);

// The empty state of a chat list in the language in force. Its texts are fixed when it is made,
// so it is made again after the language changed.
class EmptyState {
public:
    using Text = QString (*)(bool russian);
    EmptyState(QString icon, Text title, Text text, QString name = {})
        : m_icon(std::move(icon)), m_title(title), m_text(text), m_name(std::move(name))
    {
    }
    // Puts it at `index` of the layout, made anew when the language changed.
    void render(class QBoxLayout* layout, int index);

private:
    QString m_icon;
    Text m_title;
    Text m_text;
    QString m_name;
    QPointer<QWidget> m_shown;
    std::optional<bool> m_language;
};

// A day label row: its height and its painting, centred in the row.
int dayLabelHeight();
void paintDayLabel(QPainter& painter, const QRect& row, const QString& text);

// The widgets of a bubble: its photo (a tap opens it) and the two decision buttons. Placed over
// the bubble's rectangle; what lies between them belongs to the list.
class BubbleControls : public QWidget {
    Q_OBJECT
public:
    explicit BubbleControls(QWidget* parent = nullptr);

    // Shows the message's photo and buttons as the geometry places them (relative to the bubble).
    void bind(const QString& messageId, const std::optional<QString>& photo, bool mine, const BubbleGeometry& g,
              bool russian);
    QString messageId() const { return m_messageId; }
    class BubblePhoto* photo() const { return m_photo; }
    DSButton* acceptButton() const { return m_accept; }
    DSButton* rejectButton() const { return m_reject; }

    // What the controls ask of the screen, by message id.
    std::function<void(const QString& id)> onPhoto;
    std::function<void(const QString& id, bool accept)> onDecide;
    // The photo turned out not to be a picture: the row shrinks to the broken box.
    std::function<void(const QString& id)> onBroken;

private:
    QString m_messageId;
    class BubblePhoto* m_photo;
    DSButton* m_accept;
    DSButton* m_reject;
};

// The picture of a message, cropped to fill its box with rounded corners; while it loads a soft
// fill, and the broken-image icon when it gives none.
class BubblePhoto : public QWidget {
    Q_OBJECT
public:
    explicit BubblePhoto(QWidget* parent = nullptr);

    void setPhoto(const QString& text, bool mine);
    bool isBroken() const;
    bool showsPicture() const { return m_picture.hasPicture(); }
    std::function<void()> onTap;
    std::function<void()> onBroken;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void sourceFinished();

    PictureLink m_picture;
    QMetaObject::Connection m_watch;
    bool m_mine = false;
};

// Row heights of a long list of wrapped texts: exact for the rows within `exactTail` of the end
// and for the rows the list prepares, estimated for the rest until the view comes near them.
class RowSizes {
public:
    using Height = std::function<int(int row, int width, bool exact)>;
    RowSizes(DSList* list, Height height);

    int rowHeight(int row, int width);
    void reset(int count);
    void inserted(int first, int n);
    void changed(int first, int last);
    // Measures the rows the list prepares that hold an estimate; tells the list of those that
    // changed height.
    void refine();
    bool isExact(int row) const { return row >= 0 && row < int(m_state.size()) && m_state[size_t(row)] == 2; }

    static constexpr int exactTail = 60;

private:
    DSList* m_list;
    Height m_height;
    int m_width = -1;
    std::vector<signed char> m_state; // 0 unknown, 1 estimated, 2 exact
    std::vector<int> m_heights;
    bool m_refining = false;
};

} // namespace chats
