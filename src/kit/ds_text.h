#pragma once

// A label in one of the kit's text styles. Plain text only (what it shows may be other people's
// words); the style is re-read when the theme changes.

#include "kit/ds.h"
#include "kit/ds_accessible.h"

#include <QtWidgets/QLabel>

#include <functional>
#include <memory>

class QPainter;
class QTextLayout;

class DSText : public QLabel, public AccessibleInfo {
    Q_OBJECT
public:
    using StyleFn = std::function<TextStyle()>;

    DSText(const QString& text, StyleFn style, QWidget* parent = nullptr);
    ~DSText() override;

    void setStyle(StyleFn style);
    // A colour read from the theme in force instead of the style's own.
    void setColorFn(std::function<QColor()> color);
    // Upper-cases the text as shown.
    void setUpperCase(bool upper);
    void setPlain(const QString& text);
    QString plain() const { return m_text; }
    // Caps the number of lines shown, ending the last one in an ellipsis. A text that does not
    // wrap and is capped at one line ends in an ellipsis where the width runs out.
    void setMaxLines(int lines);
    // Whether the text shown is shorter than the whole text (the rest elided).
    bool isElided() const;

    // Applies the style again (theme change).
    void restyle();

    // Read as static text unless told otherwise (a heading, say).
    void setAccessibleRole(QAccessible::Role role) { m_role = role; }
    QAccessible::Role accessibleRole() const override { return m_role; }
    // The whole text, also where the label shows it elided.
    QString accessibleText() const override { return accessibleName().isEmpty() ? fullText() : accessibleName(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void refreshText();
    // Whether the text is one line that paints from the laid-out copy below.
    bool paintsOneLine() const;
    QString fullText() const { return m_upper ? m_text.toUpper() : m_text; }
    bool elidesOneLine() const { return m_maxLines == 1 && !wordWrap(); }

    QString m_text;
    StyleFn m_style;
    std::function<QColor()> m_color;
    bool m_upper = false;
    int m_maxLines = 0;
    QAccessible::Role m_role = QAccessible::StaticText;
    // The line as shaped for the last paint: lists repaint their rows at every scroll step.
    std::unique_ptr<QTextLayout> m_line;
    QString m_lineText;
    QFont m_lineFont;
};

// A line of plain text as a one-line DSText shows it: ended in an ellipsis where box's width runs
// out, on the left, centred in box's height (clipped to it when taller).
void paintTextLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color);

// An icon drawn in a colour read from the theme in force; ignores the mouse.
class DSIconView : public QWidget {
    Q_OBJECT
public:
    DSIconView(const QString& icon, int size, std::function<QColor()> color, QWidget* parent = nullptr);
    void setIcon(const QString& icon);
    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_icon;
    std::function<QColor()> m_color;
};
