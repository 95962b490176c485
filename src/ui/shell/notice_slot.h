#pragma once

// The shell's one place near the bottom for short messages: the notice card, the slot that
// switches cards with a slide and fade, and the new-requests banner.

#include "core/app_notice.h"
#include "core/booking.h"
#include "kit/ds_pressable.h"
#include "kit/memo.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class AppStore;
class DSButton;
class DSIconView;
class DSText;
class QVBoxLayout;
#include "ui/shell/transition.h"

// The colour of a notice's icon square.
QColor noticeColor(NoticeKind kind);

// A card with an icon square, a title, a text of at most three lines, a close cross and an
// optional action area. Dragging it down past a threshold, or the cross, dismisses it once.
// Screen readers hear the card as an alert with its title and text when it appears.
class NoticeCard : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    NoticeCard(const QString& icon, QColor color, const QString& title, const QString& text,
               std::function<void()> onDismiss, QWidget* actionArea = nullptr, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setColor(QColor color);
    // New texts; a card with other texts starts fresh (a dismissal may come again).
    void setTexts(const QString& title, const QString& text);
    QString title() const;
    QString text() const;
    QWidget* actionArea() const { return m_action; }
    QWidget* closeButton() const { return m_close; }
    QColor color() const { return m_color; }

    // Calls the dismiss callback, once per set of texts.
    void dismiss();

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    QString accessibleText() const override { return title(); }
    QString accessibleDescription() const override { return text(); }

    // Room around the visible card for its shadow.
    static constexpr int shadow = 12;
    static constexpr int maxCardWidth = 560;
    // How far down a drag must go to dismiss.
    static constexpr int dismissDrag = 48;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Tells screen readers of texts they have not heard yet (the card shown).
    void announce();

    QString m_icon;
    QColor m_color;
    struct Texts {
        QString title;
        QString text;
        bool operator==(const Texts&) const = default;
    };
    // The texts shown; a dismissal counts for one set of them, and screen readers hear each once.
    Texts m_texts;
    ui::Memo<Texts> m_swipe;
    ui::Memo<Texts> m_announced;
    bool m_dismissed = false;
    std::function<void()> m_onDismiss;
    QWidget* m_square;
    DSText* m_title;
    DSText* m_text;
    DSPressable* m_close;
    QWidget* m_action;
    std::optional<int> m_pressY;
    int m_restY = 0;
};

// The new-requests banner: a notice card about the earliest pending request, with "Later" (which
// turns the buttons into delay choices) and "Show".
class RequestBanner : public NoticeCard {
    Q_OBJECT
public:
    RequestBanner(AppStore& store, std::function<void()> onShow, QWidget* parent = nullptr);

    // The pending requests, earliest first (at least one).
    void setRequests(const QList<Booking>& requests);
    // Re-reads the texts in the language in force.
    void refresh();
    bool delayShown() const { return m_delayShown; }
    // "Later": the delay choices in place of the buttons, keyboard focus on the first.
    void showDelayChoices();
    // Back to the buttons without a delay (Esc).
    void hideDelayChoices();

    // The banner's texts for a list of requests.
    static QString titleFor(int count);
    static QString textFor(const AppStore& store, const Booking& first);

    DSButton* laterButton() const { return m_later; }
    DSButton* showButton() const { return m_show; }
    QList<DSButton*> delayButtons() const { return m_delays; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    AppStore& m_store;
    QList<Booking> m_requests;
    bool m_delayShown = false;
    QWidget* m_mainRow;
    QWidget* m_delayRow;
    DSButton* m_later;
    DSButton* m_show;
    QList<DSButton*> m_delays;
};

// Pinned to the bottom of its parent, across its width; holds one card at a time and switches
// cards with a slide and fade. Content with the same identity stays; another replaces it.
class BottomNoticeSlot : public QWidget {
    Q_OBJECT
public:
    explicit BottomNoticeSlot(QWidget* parent);

    // Takes the content (nullptr: nothing). Equal identities keep the content shown and delete
    // the one passed.
    void setContent(QWidget* content, const QString& identity);
    QWidget* content() const { return m_content; }
    QString identity() const { return m_identity; }
    // Distance of the slot's bottom edge above the parent's bottom.
    void setBottomOffset(int offset);
    int bottomOffset() const { return m_bottom; }
    bool isAnimating() const { return bool(m_transition); }

Q_SIGNALS:
    // The content that held the keyboard focus has gone.
    void focusLeft();

public:
    // Ends a running switch at once.
    void finishAnimation();
    // Lays the slot and its content out in the parent again.
    void place();

    static constexpr int enterMs = 320;
    static constexpr int leaveMs = 220;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QRect contentRect(QWidget* content) const;

    QPointer<QWidget> m_content;
    QString m_identity;
    int m_bottom = 16;
    QPointer<SnapshotTransition> m_transition;
};
