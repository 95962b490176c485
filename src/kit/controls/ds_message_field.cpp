/*
 * Wraps a multi-line editor in a rounded field that grows with its text up to m_maxLines lines and
 * then scrolls. A change of text or wrapping calls updateGeometry, the layout asks for sizeHint,
 * and that counts the wrapped lines. The vertical size policy is Fixed, so the hint is the height
 * the field gets. The editor has no background of its own; the field paints the fill and the focus
 * ring.
 */
#include "kit/controls/ds_message_field.h"

#include "kit/controls/ds_field.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

#include <algorithm>

DSMessageField::DSMessageField(const QString& hint, int maxLines, QWidget* parent)
    : QWidget(parent), m_edit(new QPlainTextEdit(this)), m_maxLines(std::max(1, maxLines))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padH, padV, padH, padV);
    row->addWidget(m_edit);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setTabChangesFocus(true);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_edit->setInputMethodHints(Qt::ImhMultiLine);
    m_edit->document()->setDocumentMargin(0);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAutoFillBackground(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->installEventFilter(this);
    DS::styleScrollBars(m_edit);
    setHint(hint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        updateGeometry();
        if (m_onChanged) {
            const auto onChanged = m_onChanged; // may replace itself
            onChanged(m_edit->toPlainText());
        }
    });
    // A new width can wrap the same text into more or fewer lines without textChanged. The
    // connection belongs to this document's layout, so replacing the document would lose it.
    connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, &DSMessageField::restyle);
    restyle();
}

QString DSMessageField::text() const { return m_edit->toPlainText(); }

void DSMessageField::setText(const QString& text)
{
    // Setting the same text again keeps the cursor and undo history and fires no textChanged, so
    // an owner can write the text back from its callback without a loop.
    if (text == m_edit->toPlainText())
        return;
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}

void DSMessageField::setHint(const QString& hint)
{
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(hint);
}

int DSMessageField::lineCount() const
{
    int lines = 0;
    // Counts lines as wrapped, not paragraphs: one paragraph wrapped to three lines plus a short
    // one give 4. A block not laid out yet counts as one.
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    return std::max(1, lines);
}

int DSMessageField::shownLines() const { return std::min(lineCount(), m_maxLines); }

QSize DSMessageField::sizeHint() const
{
    const int line = QFontMetrics(m_edit->font()).lineSpacing();
    return {240, std::max(DS::Height::compact, shownLines() * line + 2 * padV + 2)};
}

QSize DSMessageField::minimumSizeHint() const { return {120, sizeHint().height()}; }

void DSMessageField::restyle()
{
    applyInputPalette(m_edit);
    m_edit->setFont(T::body().font);
    // The line spacing of the new font enters sizeHint, so the height has to be asked for again.
    updateGeometry();
    update();
}

void DSMessageField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Half the height rounds a one-line field's ends fully; a taller field stops at the compact
    // radius and keeps the same corners as it grows.
    const qreal radius = std::min<qreal>(DS::Height::compact / 2.0, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(DS::palette().surfaceAlt);
    p.drawRoundedRect(r, radius, radius);
    if (m_edit->hasFocus() && isEnabled()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(DS::palette().accent, 2));
        p.drawRoundedRect(r, radius, radius);
    }
}

bool DSMessageField::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_edit && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, e);
}

void DSMessageField::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}
