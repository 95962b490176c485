#pragma once

// The day's free windows as chips to book from: the whole place (who is free when, while no master
// is chosen and the staff has two or more), then a card per master with their own windows; with
// no staff, the chips of every window under the title. A chip books its start with its master.

#include "kit/ds_pressable.h"
#include "screens/schedule/board_logic.h"

#include <QtWidgets/QWidget>

#include <functional>

class DSText;
class QVBoxLayout;

namespace schedule {

// A free window's tile: its times and, for the whole place, who is free.
class FreeChip final : public DSPressable {
    Q_OBJECT
public:
    FreeChip(QString times, QString subtitle, std::function<void()> onTap, QWidget* parent = nullptr);

    // Shows another window (a chip taken again when the panel renders anew).
    void reset(QString times, QString subtitle, std::function<void()> onTap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_times;
    QString m_subtitle;
};

class FreeWindowsPanel final : public QWidget {
    Q_OBJECT
public:
    using OnBook = std::function<void(QDateTime start, std::optional<QString> master)>;

    explicit FreeWindowsPanel(OnBook onBook, QWidget* parent = nullptr);

    // `staff`: the place's staff names in order. False when it shows this already.
    bool render(const QList<FreeWindow>& windows, const std::optional<QString>& master, const QStringList& staff,
                bool russian);
    // The chips shown, in order.
    QList<FreeChip*> chips() const;

private:
    QWidget* card(const QString& title, bool whole, const QList<QWidget*>& chips, bool russian);
    FreeChip* chip(const QDateTime& start, const QDateTime& end, std::optional<QString> master,
                   const QString& subtitle);

    OnBook m_onBook;
    // The chips of the last render, taken again in order by the next one.
    QList<FreeChip*> m_spare;
    DSText* m_title = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QString m_key;
};

} // namespace schedule
