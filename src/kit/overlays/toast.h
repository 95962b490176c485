#pragma once

// Toasts: one floating message bar at a time near the bottom of the frame, 3 seconds each; a new
// toast first sends the one on screen away.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QTimer;
class QVariantAnimation;

enum class ToastKind { success, error, info };

class ToastBar : public QWidget {
    Q_OBJECT
public:
    ToastBar(const QString& message, ToastKind kind, QWidget* parent);

    QString message() const { return m_message; }
    ToastKind kind() const { return m_kind; }
    // The kind's icon and its colour (the other theme's status colour, since the bar is ink).
    QString iconName() const;
    QColor iconColor() const;
    // How long the bar stays once shown.
    static constexpr int lifetimeMs = 3000;
    QTimer* lifeTimer() const { return m_timer; }
    bool isLeaving() const { return m_leaving; }

    void enter();
    void leave();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void gone();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_message;
    ToastKind m_kind;
    QTimer* m_timer;
    QVariantAnimation* m_fade;
    qreal m_opacity = 0;
    bool m_leaving = false;
};

// The message-bar host of a frame; showToast finds the nearest one above its context.
class ToastHost : public QObject {
    Q_OBJECT
public:
    // Creates the host of `frame` (once; later calls return the same host).
    static ToastHost* install(QWidget* frame);
    // The host of the context's nearest frame that has one, or nullptr.
    static ToastHost* of(const QWidget* context);

    void show(const QString& message, ToastKind kind);
    // The bar on screen (or still leaving), and the one waiting for it to leave.
    ToastBar* current() const { return m_current; }
    ToastBar* pending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit ToastHost(QWidget* frame);
    void place(ToastBar* bar);
    void showPending();

    QWidget* m_frame;
    QPointer<ToastBar> m_current;
    QPointer<ToastBar> m_pending;
};

void showToast(QWidget* context, const QString& message, ToastKind kind = ToastKind::success);
