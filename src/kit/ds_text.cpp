#include "kit/ds_text.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyleOption>

DSText::DSText(const QString& text, StyleFn style, QWidget* parent)
    : QLabel(parent), m_text(text), m_style(std::move(style))
{
    installKitAccessibility();
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Its colour is the window-text role whatever it stands on: on a scroll area's viewport (whose
    // background is the base role) a label would take the text role instead.
    setForegroundRole(QPalette::WindowText);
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

DSText::~DSText() = default;

void DSText::setPlain(const QString& text)
{
    // What is shown follows the text, the width, the font and the caps; the rest keeps it.
    if (text == m_text && !text.isEmpty())
        return;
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
    if (text() != shown)
        setText(shown);
}

bool DSText::paintsOneLine() const
{
    if (wordWrap() || margin() != 0 || indent() > 0 || frameWidth() != 0 || buddy() || !pixmap().isNull())
        return false;
    const QString& t = text();
    if (t.isEmpty() || t.front().isSpace() || t.isRightToLeft())
        return false;
    // Breaks, tabs and length variants take the general path.
    return std::none_of(t.cbegin(), t.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator;
    });
}

void DSText::paintEvent(QPaintEvent* e)
{
    if (!paintsOneLine()) {
        m_line.reset();
        QLabel::paintEvent(e);
        return;
    }
    // As the label paints a line of plain text, from a layout shaped once per text and font.
    QPainter p(this);
    const QFont font = p.font();
    if (!m_line || m_lineText != text() || m_lineFont != font) {
        m_lineText = text();
        m_lineFont = font;
        m_line = std::make_unique<QTextLayout>(m_lineText, font, this);
        m_line->setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        m_line->setTextOption(option);
        m_line->beginLayout();
        QTextLine line = m_line->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        m_line->endLayout();
    }
    const QTextLine line = m_line->lineAt(0);
    const QRectF r(contentsRect());
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    // Unrounded, as the label measures it (QTextLine::height() rounds up).
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal advance = line.horizontalAdvance();
    qreal yoff = 0;
    if (align & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (align & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    if (align & Qt::AlignRight)
        xoff = r.width() - advance;
    else if (align & Qt::AlignHCenter)
        xoff = (r.width() - advance) / 2;
    QStyleOption opt;
    opt.initFrom(this);
    p.setPen(QPen(opt.palette.brush(foregroundRole()), p.pen().widthF()));
    const qreal left = align & Qt::AlignRight     ? r.width() - width
                       : align & Qt::AlignHCenter ? (r.width() - width) / 2
                                                  : 0;
    const QRectF bounds(r.x() + left, r.y() + yoff, width, height);
    if (!r.contains(bounds))
        p.setClipRect(r, Qt::IntersectClip);
    line.draw(&p, QPointF(r.x() + xoff, r.y() + yoff));
}

void paintTextLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color)
{
    if (text.isEmpty())
        return;
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(box.width()));
    const QFontMetricsF fm(font);
    const qreal height = fm.ascent() + fm.descent();
    p.save();
    // The elided text fits the width; a line taller than the box is cut as the label cuts it.
    if (height > box.height())
        p.setClipRect(box, Qt::IntersectClip);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(box.left(), box.top() + (box.height() - height) / 2 + fm.ascent()), shown);
    p.restore();
}

DSIconView::DSIconView(const QString& icon, int size, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color))
{
    setFixedSize(size, size);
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
