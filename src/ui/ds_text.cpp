/*
 * Keeps a label's full text apart from the text QLabel shows, so that it can be shortened and
 * restored as the width changes. Changes of text, case or line limit go to refreshText, which
 * derives the shown text from fullText(). Style, colour and theme changes go through restyle,
 * which ends there too because the font decides what fits. DSIconView paints a single icon in a
 * colour asked for at paint time.
 */
#include "ui/ds_text.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

DSText::DSText(const QString& text, StyleFn style, QWidget* parent)
    : QLabel(parent), m_text(text), m_style(std::move(style))
{
    installKitAccessibility();
    // Plain text keeps markup-like characters literal, so shortening cannot cut through a tag.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, &DSText::restyle);
    restyle();
}

void DSText::setStyle(StyleFn style)
{
    m_style = std::move(style);
    restyle();
}

void DSText::setColorFn(std::function<QColor()> color)
{
    m_color = std::move(color);
    restyle();
}

void DSText::setUpperCase(bool upper)
{
    m_upper = upper;
    refreshText();
}

void DSText::setPlain(const QString& text)
{
    m_text = text;
    refreshText();
}

void DSText::setMaxLines(int lines)
{
    m_maxLines = lines;
    refreshText();
}

void DSText::restyle()
{
    const TextStyle s = m_style ? m_style() : T::body();
    setFont(s.font);
    QPalette p = palette();
    const QColor c = m_color ? m_color() : s.color;
    // Setting all three groups keeps the colour the same when the window is inactive or the label
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::WindowText, c);
    setPalette(p);
    refreshText();
}

void DSText::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    if (m_maxLines > 0)
        refreshText();
}

bool DSText::isElided() const { return text() != fullText(); }

QSize DSText::sizeHint() const
{
    // QLabel's own hint measures the shortened text, so a label once elided would not ask for its
    // room back.
    if (!elidesOneLine())
        return QLabel::sizeHint();
    // As wide as the whole text, so layouts give it room before it has to elide.
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return {fm.horizontalAdvance(fullText()) + m.left() + m.right() + 1, QLabel::sizeHint().height()};
}

QSize DSText::minimumSizeHint() const
{
    if (!elidesOneLine())
        return QLabel::minimumSizeHint();
    // Any width will do: what does not fit ends in an ellipsis.
    return {0, QLabel::minimumSizeHint().height()};
}

void DSText::refreshText()
{
    QString shown = fullText();
    if (elidesOneLine() && width() > 0) {
        const QMargins m = contentsMargins();
        shown = QFontMetrics(font()).elidedText(shown, Qt::ElideRight, width() - m.left() - m.right());
    } else if (m_maxLines > 0 && wordWrap() && width() > 0) {
        // Lay the text out at the current width and cut it after the last allowed line.
        QTextLayout layout(shown, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        int cut = -1;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            if (++lines == m_maxLines)
                cut = line.textStart();
            if (lines > m_maxLines)
                break;
        }
        layout.endLayout();
        if (lines > m_maxLines && cut >= 0) {
            const QFontMetricsF fm(font());
            shown = shown.left(cut) + fm.elidedText(shown.mid(cut).simplified(), Qt::ElideRight, width());
        }
    }
    // setText can set off a new layout and another resizeEvent, so it is skipped when nothing
    // changed.
    if (text() != shown)
        setText(shown);
}

DSIconView::DSIconView(const QString& icon, int size, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color))
{
    setFixedSize(size, size);
    // Presses go on to the widget that holds the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DSIconView::setIcon(const QString& icon)
{
    m_icon = icon;
    update();
}

void DSIconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DS::paintIcon(p, QRectF(rect()), m_icon, m_color ? m_color() : DS::palette().ink);
}
