/*
 * Draws the kit's framed text input and builds a labelled field around it, with an optional mark,
 * an error line and a help line. The frame takes over one editor, strips its border and background
 * and paints its own, so changes of focus, error or enabled state must end in a repaint. The field
 * passes the editor's signals to its callbacks and leaves the choice between error and help to
 * refreshTexts. Both classes follow the theme notifier: the frame recolours the editor, the field
 * refreshes its texts.
 */
#include "kit/controls/ds_field.h"

#include "kit/ds_text.h"
#include "kit/haptics.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

namespace {

constexpr int pad = 14;
constexpr qreal radius = DS::Radius::control;

} // namespace

// The editor becomes a child and dies with the frame. The event filter is needed because focus
// lands on the editor, while the frame draws the focus border.
DSInputFrame::DSInputFrame(QWidget* editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(10);
    editor->setParent(this);
    row->addWidget(editor, 1);
    editor->installEventFilter(this);
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setFrame(false);
        line->setTextMargins(0, 0, 0, 0);
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(editor)) {
        multi->setFrameShape(QFrame::NoFrame);
        multi->document()->setDocumentMargin(0);
        multi->viewport()->setAutoFillBackground(false);
    }
    editor->setAutoFillBackground(false);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, &DSInputFrame::restyleEditor);
    restyleEditor();
}

void DSInputFrame::setIcon(const QString& icon)
{
    m_icon = icon;
    // The icon is painted, not laid out, so the margin must leave room for it: 14 + 24 + 10 gives
    // 48 px on the left.
    layout()->setContentsMargins(icon.isEmpty() ? pad : pad + 24 + 10, pad, pad, pad);
    update();
}

void DSInputFrame::setHint(const QString& hint)
{
    if (auto* line = qobject_cast<QLineEdit*>(m_editor))
        line->setPlaceholderText(hint);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(m_editor))
        multi->setPlaceholderText(hint);
}

void DSInputFrame::setShowsError(bool error)
{
    m_error = error;
    update();
}

QColor DSInputFrame::borderColor() const
{
    // Error comes before focus, so a focused field with an error has a red border that is still 2
    // px wide.
    if (m_error)
        return DS::red();
    if (m_editor->hasFocus() && isEnabled())
        return DS::palette().accent;
    return DS::palette().outline;
}

qreal DSInputFrame::borderWidth() const { return m_editor->hasFocus() && isEnabled() ? 2 : 1; }

void applyInputPalette(QWidget* editor)
{
    const Palette& c = DS::palette();
    QPalette p = editor->palette();
    // Inactive gets the same colours as Active, so text and selection look alike when the window
    // loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, c.ink);
        p.setColor(group, QPalette::Base, Qt::transparent);
        p.setColor(group, QPalette::PlaceholderText, c.inkTertiary);
        p.setColor(group, QPalette::Highlight, DS::alpha(c.accent, 0.3));
        p.setColor(group, QPalette::HighlightedText, c.ink);
    }
    p.setColor(QPalette::Disabled, QPalette::Text, c.inkTertiary);
    p.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, c.inkTertiary);
    editor->setPalette(p);
}

void DSInputFrame::restyleEditor()
{
    applyInputPalette(m_editor);
    if (!m_editor->testAttribute(Qt::WA_SetFont)) // a text style set on the field stays
        m_editor->setFont(T::body().font);
    update();
}

void DSInputFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = borderWidth();
    // A pen is centred on its path, so the rectangle moves in by half the width (1 px for a 2 px
    // border); otherwise the outer half would be clipped.
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.setBrush(isEnabled() ? DS::palette().surface : DS::palette().surfaceAlt);
    p.setPen(QPen(borderColor(), w));
    p.drawRoundedRect(r, radius, radius);
    if (!m_icon.isEmpty())
        DS::paintIcon(p, QRectF(pad, height() / 2.0 - 12, 24, 24), m_icon, DS::palette().inkSecondary);
}

bool DSInputFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_editor && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, e);
}

void DSInputFrame::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

// The frame is made without a parent, so the caller owns it until it gets one, for example through
// a widget's layout.
DSInputFrame* dsInput(QWidget* editor, const QString& hint, const QString& icon)
{
    auto* frame = new DSInputFrame(editor);
    frame->setHint(hint);
    frame->setIcon(icon);
    return frame;
}

// maxLines is raised to at least 1 and fixes the editor's kind for good: 0 or 1 gives a line edit,
// 3 a multi-line one. One of m_line and m_multi therefore stays null.
DSField::DSField(const QString& label, int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(qMax(1, maxLines))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(2, 0, 0, 6);
    labelRow->setSpacing(4);
    m_label = new DSText(label, T::captionBold, this);
    m_label->setVisible(!label.isEmpty()); // a field with only a hint has no label line
    m_optionalMark = new DSText(QString(), T::caption, this);
    m_optionalMark->setColorFn([] { return DS::palette().inkTertiary; });
    m_optionalMark->hide();
    labelRow->addWidget(m_label);
    labelRow->addWidget(m_optionalMark);
    labelRow->addStretch(1);
    column->addLayout(labelRow);

    QWidget* editor;
    if (m_maxLines == 1) {
        m_line = new QLineEdit;
        editor = m_line;
        // textChanged also fires when setText alters the text, so the callback hears changes made
        // in code as well as typing.
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString& t) {
            if (m_onChanged)
                m_onChanged(t);
        });
        // Return submits just in the one-line editor; in the multi-line one it adds a new line and
        // m_onSubmitted isn't called.
        connect(m_line, &QLineEdit::returnPressed, this, [this] {
            if (m_onSubmitted)
                m_onSubmitted(m_line->text());
        });
    } else {
        m_multi = new QPlainTextEdit;
        m_multi->setTabChangesFocus(true);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int lineH = QFontMetrics(T::body().font).lineSpacing();
        // With a line spacing of 20, three lines give 64 px; longer text scrolls.
        m_multi->setFixedHeight(lineH * m_maxLines + 4);
        editor = m_multi;
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (m_onChanged)
                m_onChanged(m_multi->toPlainText());
        });
    }
    editor->setAccessibleName(label);
    m_frame = new DSInputFrame(editor, this);
    column->addWidget(m_frame);

    m_errorRow = new QWidget(this);
    auto* errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(2, 6, 0, 0);
    errorLayout->setSpacing(4);
    auto* errorIcon = new DSIconView(QStringLiteral("error_outline"), 14, [] { return DS::red(); }, m_errorRow);
    m_errorLabel = new DSText(QString(), T::caption, m_errorRow);
    m_errorLabel->setColorFn([] { return DS::red(); });
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAccessibleRole(QAccessible::AlertMessage);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    errorLayout->addWidget(m_errorLabel, 1);
    m_errorRow->hide();
    column->addWidget(m_errorRow);

    m_help = new DSText(QString(), T::caption, this);
    m_help->setWordWrap(true);
    m_help->setMaxLines(3);
    m_help->setContentsMargins(2, 6, 0, 0);
    m_help->hide();
    column->addWidget(m_help);

    // Needs m_frame, and refreshTexts below needs the error and help labels, so both calls wait
    // until the widgets exist.
    setKeyboardType(std::nullopt);
    connect(DS::Notifier::instance(), &DS::Notifier::themeChanged, this, [this] { refreshTexts(); });
    refreshTexts();
}

QString DSField::text() const { return m_line ? m_line->text() : m_multi->toPlainText(); }

void DSField::setText(const QString& text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

void DSField::setLabel(const QString& label)
{
    m_label->setPlain(label);
    m_label->setVisible(!label.isEmpty());
    m_frame->editor()->setAccessibleName(label);
}

void DSField::setHelpText(const QString& help)
{
    m_help->setPlain(help);
    refreshTexts();
}

void DSField::setHint(const QString& hint) { m_frame->setHint(hint); }

void DSField::setError(const QString& error)
{
    // Compared before m_errorText is overwritten. "" to "A" is fresh and changed, "A" to "A" is
    // neither, and "A" to "" is changed but not fresh.
    const bool fresh = !error.isEmpty() && error != m_errorText;
    if (m_appeared && fresh)
        Haptics::instance().heavyImpact();
    const bool changed = error != m_errorText;
    m_errorText = error;
    refreshTexts();
    if (!changed)
        return;
    m_frame->editor()->setAccessibleDescription(error);
    // Comes after refreshTexts, so the label already holds the new text and its row is shown when
    // the alert goes out.
    if (fresh && isVisible()) {
        QAccessibleEvent alert(m_errorLabel, QAccessible::Alert);
        notifyAccessibility(alert);
    }
}

void DSField::setOptional(bool optional)
{
    m_optionalMark->setVisible(optional);
    refreshTexts();
}

void DSField::setIcon(const QString& icon) { m_frame->setIcon(icon); }

void DSField::setKeyboardType(std::optional<Qt::InputMethodHints> hints)
{
    m_keyboard = hints;
    m_frame->editor()->setInputMethodHints(keyboardHints());
}

// Given hints replace the default instead of adding to it, so a multi-line field loses
// ImhMultiLine unless the caller includes it. An explicit ImhNone counts as given; nullopt brings
// the default back.
Qt::InputMethodHints DSField::keyboardHints() const
{
    if (m_keyboard)
        return *m_keyboard;
    return m_maxLines > 1 ? Qt::ImhMultiLine : Qt::ImhNone;
}

void DSField::setTextStyle(const TextStyle& style)
{
    m_frame->editor()->setFont(style.font);
}

// isHidden reads the row's own flag, so the answer holds even before the field is on screen, when
// isVisible would be false.
bool DSField::errorShown() const { return !m_errorRow->isHidden(); }
bool DSField::optionalMarkShown() const { return !m_optionalMark->isHidden(); }

void DSField::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Focus waits for the next turn of the event loop, and the call is dropped if the editor is
    // gone by then. Just the first show counts, so setAutofocus has no effect after it.
    if (!m_appeared && m_autofocus)
        QTimer::singleShot(0, m_frame->editor(), qOverload<>(&QWidget::setFocus));
    m_appeared = true;
}

// Settles what shows below the input: an error hides the help, and clearing it brings back a help
// text that isn't empty.
void DSField::refreshTexts()
{
    m_optionalMark->setPlain(tr2(QStringLiteral(u"необязательно"), QStringLiteral("optional")));
    const bool hasError = !m_errorText.isEmpty();
    m_errorLabel->setPlain(m_errorText);
    m_errorRow->setVisible(hasError);
    m_help->setVisible(!hasError && !m_help->plain().isEmpty());
    m_frame->setShowsError(hasError);
}
