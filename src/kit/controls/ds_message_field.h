#pragma once

// The input of a chat composer: a fully rounded pill in the alternate surface, without a border
// line, whose height follows its text from one line to `maxLines`, after which it scrolls. Enter
// starts a new line and never sends; Tab moves on. An accent outline shows while it has focus.

#include "kit/ds.h"

#include <QtWidgets/QWidget>

#include <functional>

class QPlainTextEdit;

class DSMessageField : public QWidget {
    Q_OBJECT
public:
    explicit DSMessageField(const QString& hint, int maxLines = 5, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    QPlainTextEdit* editor() const { return m_edit; }
    // Every change of the text, as typed.
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
    // The lines the pill is tall enough for now.
    int shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int padH = DS::Space::l;
    static constexpr int padV = 10;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    int lineCount() const;

    QPlainTextEdit* m_edit;
    int m_maxLines;
    std::function<void(const QString&)> m_onChanged;
};
