#pragma once

// Modal bottom sheets and the confirmation sheet built on them. A sheet is opened with open() and
// reports its end through finished(); awaiting it never runs a nested event loop.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;
class QScrollArea;

// A modal sheet over the whole window: a scrim that closes it, a panel rising from the bottom
// (surface, top corners 28, a drag handle), Esc / Alt+Left / the mouse back button and a drag
// down on the panel to dismiss. The focus goes to its first control as it opens and back to where
// it was (or to a named control of the page) as it closes; Tab stays inside while it is open.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int Dismissed = -1;

    explicit BottomSheet(QWidget* window);
    ~BottomSheet() override;

    // The column the content goes into (20 px in from the sides, 20 above the bottom edge).
    QVBoxLayout* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }

    void open();
    // Closes with a result (a choice index, or Dismissed); the first call wins.
    void done(int result);
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void finished(int result);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void place();

    QWidget* m_panel;
    QScrollArea* m_scroll;
    QVBoxLayout* m_content;
    QVariantAnimation* m_slide;
    qreal m_shown = 0; // 0 hidden below the edge, 1 fully up
    qreal m_drag = 0;
    qreal m_dragStart = -1;
    bool m_finished = false;
    // Where the focus was when the sheet opened: it goes back there when the sheet closes.
    QList<QPointer<QWidget>> m_opener; // the control that had the focus and those around it
};

template <class V>
struct ConfirmChoice {
    QString label;
    V value;
    bool destructive = false;
};

// Builds the optional extra content of a confirmation sheet; `rebuild` builds it again.
using SheetBody = std::function<QWidget*(QWidget* sheet, std::function<void()> rebuild)>;

namespace detail {
struct ChoiceButton {
    QString label;
    bool destructive;
};
// Opens the sheet on the window of `context` (nullptr when there is none).
BottomSheet* openConfirmSheet(QWidget* context, const QList<ChoiceButton>& choices, const QString& title,
                              const QString& message, const SheetBody& body);
// The index of the pressed choice, or BottomSheet::Dismissed.
QCoro::Task<int> awaitSheet(BottomSheet* sheet);
} // namespace detail

// Asks with one button per choice, then "Отмена" / "Cancel" (or "Понятно" / "OK" without choices).
// The focus starts on the first choice, or on "Отмена" when any choice is destructive.
// The value of the pressed choice; nothing when the sheet closes any other way.
template <class V>
QCoro::Task<std::optional<V>> showConfirmSheet(QWidget* context, QList<ConfirmChoice<V>> choices, QString title,
                                               QString message = {}, SheetBody body = {})
{
    QList<detail::ChoiceButton> buttons;
    for (const auto& c : choices)
        buttons.append({c.label, c.destructive});
    BottomSheet* sheet = detail::openConfirmSheet(context, buttons, title, message, body);
    const int index = co_await detail::awaitSheet(sheet);
    if (index < 0 || index >= choices.size())
        co_return std::nullopt;
    co_return choices[index].value;
}

// One destructive choice labelled `actionLabel`: true only when it is taken.
QCoro::Task<bool> confirmAction(QWidget* context, QString actionLabel, QString title, QString message = {});
