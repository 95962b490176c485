#pragma once

// The kit's input look (dsInput) and the labelled text field built on it.

#include "kit/ds.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class DSText;

// The framed input: surface fill, 14 px padding, radius 12, a border that shows focus and errors,
// an optional leading icon and the hint. It holds one editor (a line or a multi-line edit).
class DSInputFrame : public QWidget {
    Q_OBJECT
public:
    explicit DSInputFrame(QWidget* editor, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setHint(const QString& hint);
    void setShowsError(bool error);
    bool showsError() const { return m_error; }
    QWidget* editor() const { return m_editor; }

    // The border in force: its colour and width.
    QColor borderColor() const;
    qreal borderWidth() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void restyleEditor();

    QWidget* m_editor;
    QString m_icon;
    bool m_error = false;
};

// Applies the kit's input look to an editor: a framed widget that holds it.
DSInputFrame* dsInput(QWidget* editor, const QString& hint, const QString& icon = {});

// The text colours of the kit's inputs on an editor (ink, the hint in tertiary ink, the accent's
// selection) over a transparent base, in the theme in force.
void applyInputPalette(QWidget* editor);

class DSField : public QWidget {
    Q_OBJECT
public:
    explicit DSField(const QString& label, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The editor: a QLineEdit for one line, a QPlainTextEdit for more.
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_multi; }
    DSInputFrame* input() const { return m_frame; }

    void setLabel(const QString& label);
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
    void setOnSubmitted(std::function<void(const QString&)> onSubmitted) { m_onSubmitted = std::move(onSubmitted); }
    void setHelpText(const QString& help);
    void setHint(const QString& hint);
    // The error under the field ("" for none). A new, different error gives a heavy haptic once the
    // field has appeared, and is announced to screen readers; clearing it gives neither. While it
    // shows, the error is the editor's accessible description.
    void setError(const QString& error);
    QString error() const { return m_errorText; }
    void setOptional(bool optional);
    void setIcon(const QString& icon);
    // The keyboard kind; without one a one-line field gets a plain keyboard and a longer one the
    // multi-line keyboard.
    void setKeyboardType(std::optional<Qt::InputMethodHints> hints);
    Qt::InputMethodHints keyboardHints() const;
    void setTextStyle(const TextStyle& style);
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    int maxLines() const { return m_maxLines; }

    bool errorShown() const;
    bool optionalMarkShown() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refreshTexts();

    int m_maxLines;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
    DSInputFrame* m_frame;
    DSText* m_label;
    DSText* m_optionalMark;
    QWidget* m_errorRow;
    DSText* m_errorLabel;
    DSText* m_help;
    QString m_errorText;
    std::optional<Qt::InputMethodHints> m_keyboard;
    std::function<void(const QString&)> m_onChanged;
    std::function<void(const QString&)> m_onSubmitted;
    bool m_appeared = false;
    bool m_autofocus = false;
};
