#pragma once

// Choice controls: the scrolling chip row, option tiles, check and switch rows, and the day and
// time chips of the booking strips. They keep no state of their own: the caller sets the value and
// the callbacks report what the user asked for.

#include "kit/ds_focus.h"
#include "kit/ds_pressable.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QScrollArea>

#include <optional>

class QHBoxLayout;
class QVariantAnimation;

// Views (usually chips) side by side in one horizontally scrolling line, in the given order, with
// no space added between them. The mouse wheel scrolls it sideways; a focused child is scrolled
// into view.
class DSChipRow : public QScrollArea, public DS::FocusGroup {
    Q_OBJECT
public:
    explicit DSChipRow(const QList<QWidget*>& children = {}, QWidget* parent = nullptr);
    ~DSChipRow() override;

    // Replaces the children (the old ones are deleted).
    void setChildren(const QList<QWidget*>& children);
    void addChild(QWidget* child);
    // Appends the children in order and lays the row out once.
    void addChildren(const QList<QWidget*>& children);
    QList<QWidget*> childViews() const { return m_children; }

    int scrollOffset() const;
    int maxScrollOffset() const;
    // The ends the row runs on past (Qt::LeftEdge, Qt::RightEdge): they fade out.
    Qt::Edges overflowEdges() const;

    // For the keyboard the row is one Tab stop: the chip last focused, else the selected one, else
    // the first; Left, Right, Home and End move between the chips.
    QList<QWidget*> tabStops(const QList<QWidget*>& inside) const override;
    QWidget* stopFor(QWidget* inside) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void relayout();
    // The focusable views along the row, in order.
    QList<QWidget*> chips() const;
    QWidget* childOf(QWidget* w) const;

    QWidget* m_content;
    QHBoxLayout* m_layout;
    QList<QWidget*> m_children;
    QPointer<QWidget> m_current;
    QWidget* m_fade = nullptr;
    QMetaObject::Connection m_focusWatch;
};

// One option of a choice: an icon and a label of up to two lines on a rounded tile.
class DSSelectTile : public DSPressable {
    Q_OBJECT
public:
    DSSelectTile(const QString& label, const QString& icon, bool selected, std::function<void()> onTap,
                 QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setIcon(const QString& icon);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QColor fillColor() const;
    QColor contentColor() const;
    QColor iconColor() const;

    QString accessibleText() const override { return m_label; }
    void addAccessibleState(QAccessible::State& state) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_label;
    QString m_icon;
    bool m_selected;
};

// A list row with a tick box first and the title after it; the row and the box both toggle.
class DSCheckRow : public DSPressable {
    Q_OBJECT
public:
    DSCheckRow(const QString& title, bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setValue(bool value);
    bool value() const { return m_value; }
    void setOnChanged(std::function<void(bool)> onChanged);

    // The tick box, in the row's coordinates.
    QRectF boxRect() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleText() const override { return m_title; }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_title;
    bool m_value;
    std::function<void(bool)> m_onChanged;
};

// A row with a title, an optional subtitle and a switch at the end. Tapping anywhere on it asks
// for the opposite value; without a callback the row and the switch are disabled. The thumb slides
// when the value changes.
class DSToggleRow : public DSPressable {
    Q_OBJECT
public:
    DSToggleRow(const QString& title, bool value, std::function<void(bool)> onChanged = {},
                QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setValue(bool value);
    bool value() const { return m_value; }
    void setOnChanged(std::function<void(bool)> onChanged);

    // Where the thumb is: 0 off, 1 on (between the two while it slides).
    qreal switchPosition() const { return m_position; }
    QRectF switchRect() const;
    QColor trackColor() const;
    QColor thumbColor() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    // The title, or the accessible name given (the title with its day, say).
    QString accessibleText() const override { return accessibleName().isEmpty() ? m_title : accessibleName(); }
    QString accessibleDescription() const override { return m_subtitle; }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    qreal textWidth(qreal width) const;

    QString m_title;
    QString m_subtitle;
    bool m_value;
    std::function<void(bool)> m_onChanged;
    qreal m_position;
    QVariantAnimation* m_slide;
};

// One day of a day strip: weekday, day of the month and a sub-label. The caller gives the height.
class DSDayChip : public DSPressable {
    Q_OBJECT
public:
    DSDayChip(const QDateTime& date, const QString& weekdayLabel, const QString& semanticLabel, bool selected,
              std::function<void()> onTap, QWidget* parent = nullptr);

    void setDate(const QDateTime& date);
    void setWeekdayLabel(const QString& label);
    void setSemanticLabel(const QString& label);
    void setSemanticValue(const QString& value);
    void setSubLabel(const QString& subLabel);
    void setSubColor(std::optional<QColor> color);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    // A press gives a selection click, then calls the callback.
    void setChipOnTap(std::function<void()> onTap);

    // The colours the chip settles on (the fill and border slide toward them).
    QColor targetFill() const;
    QColor targetBorder() const;
    QColor dayColor() const;
    QColor subLabelColor() const;
    QString dayText() const;

    QString accessibleText() const override { return m_semanticLabel; }
    QString accessibleValueText() const override { return m_semanticValue; }
    void addAccessibleState(QAccessible::State& state) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Makes the chips' fonts ready on this thread, so that the first chips shown do not wait for
    // them: for a screen to call while the user cannot yet have chosen a day.
    static void prepareFonts();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The colours on screen now (between the old and the target ones while fading).
    QColor shownFill() const;
    QColor shownBorder() const;
    template <typename Change>
    void fadeAfter(Change change);

    QDateTime m_date;
    QString m_weekday;
    QString m_semanticLabel;
    QString m_semanticValue;
    QString m_subLabel;
    std::optional<QColor> m_subColor;
    bool m_selected;
    bool m_muted = false;
    QColor m_fromFill;
    QColor m_fromBorder;
    qreal m_fade = 1; // 0 at the old colours, 1 at the target ones
    QVariantAnimation* m_anim;
};

// One free time of a time grid: 78 × 48.
class DSTimeChip : public DSPressable {
    Q_OBJECT
public:
    DSTimeChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // A press gives a selection click, then calls the callback.
    void setChipOnTap(std::function<void()> onTap);

    QColor fillColor() const;
    QColor contentColor() const;

    QString label() const { return m_label; }
    // The label, or the accessible name given (the time with its group, say).
    QString accessibleText() const override { return accessibleName().isEmpty() ? m_label : accessibleName(); }
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_label;
    bool m_selected;
};

namespace DS {
// Whether the widget is a chip (plain, day or time) shown selected: a chip group's Tab stop.
bool isSelectedChip(const QWidget* widget);
} // namespace DS
