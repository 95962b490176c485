#pragma once

// The wizard's own painted parts: the numbered step title, the rows of the services and branch
// steps, a master tile, a visit-mode option, the plan bar and the bar under the page.

#include "kit/ds.h"
#include "kit/ds_pressable.h"

#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <optional>

class DSAvatar;
class DSButton;
class DSIconView;
class DSText;
class TextAction;

namespace booking_ui {

// A circular badge with the step's number, the title and an optional trailing text; a heading.
class StepTitle : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit StepTitle(QWidget* parent = nullptr);

    void set(int number, const QString& title, const QString& trailing = {});
    int number() const { return m_number; }
    QString title() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
    QString accessibleText() const override;
    bool accessibleMergesChildren() const override { return true; }

private:
    class Badge;
    Badge* m_badge;
    DSText* m_title;
    DSText* m_trailing;
    int m_number = 0;
};

// A row of the services or branch step: a mark (filled when on), the title over a line, and an
// optional trailing text.
class MarkRow : public DSPressable {
    Q_OBJECT
public:
    struct Look {
        QString onIcon;
        std::function<TextStyle()> titleStyle;
    };
    // A service: a check circle, the title over its length, the price.
    static Look service();
    // A branch: a radio mark, the name over its address.
    static Look branch();

    MarkRow(const Look& look, const QString& title, const QString& line, const QString& trailing,
            std::function<void()> onTap, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State& state) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString m_onIcon;
    // The row's content and its layout. The row answers heights from those it keeps, so a long
    // list's layout pass does not measure every text again (the list's layout asks at more than
    // one width).
    QWidget* m_body;
    DSIconView* m_mark;
    DSText* m_title;
    DSText* m_line;
    // The price of a service row, read after the line.
    QString m_trailing;
    bool m_on = false;
    mutable std::array<std::pair<int, int>, 4> m_heights;
    mutable size_t m_nextHeight = 0;
    // The height with no text wrapped, and the narrowest width seen to give it: any wider one
    // gives it too.
    mutable int m_unwrapped = -1;
    mutable int m_unwrappedFrom = -1;
};

// A tile of the master step, 88 wide: the ringed avatar (a sparkle for "Any"), the label, the
// subtitle and, for a member, the link to his page.
class MasterTileView : public DSPressable {
    Q_OBJECT
public:
    // No name: the "Any" tile.
    MasterTileView(const std::optional<QString>& name, const QString& label, const QString& subtitle,
                   const QString& avatar, const QString& linkLabel, std::function<void()> onTap,
                   std::function<void()> onLink, QWidget* parent = nullptr);

    // Shows another master (the "Any" tile takes only the texts).
    void bind(const QString& name, const QString& label, const QString& subtitle, const QString& avatar,
              const QString& linkLabel, std::function<void()> onTap, std::function<void()> onLink);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    TextAction* link() const { return m_link; }

    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State& state) const override;

    static constexpr int width = 88;
    // Where the selection ring goes; the focus ring goes around it, so the two never meet.
    QRectF ringRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:

    bool m_any;
    QString m_label;
    QString m_subtitle;
    DSAvatar* m_avatar = nullptr;
    DSText* m_labelText;
    DSText* m_subtitleText;
    TextAction* m_link = nullptr;
    bool m_selected = false;
};

// One of the two visit modes: icon, title and line on a card, filled and framed when selected.
class ModeOption : public DSPressable {
    Q_OBJECT
public:
    ModeOption(const QString& icon, std::function<void()> onTap, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& line);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State& state) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DSText* m_title;
    DSText* m_line;
    bool m_selected = false;
};

// A plan part's place on the visit: a track with the part's segment on it.
class PlanBar : public QWidget {
    Q_OBJECT
public:
    PlanBar(qreal x, qreal width, QWidget* parent = nullptr);

    qreal segmentX() const { return m_x; }
    qreal segmentWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    qreal m_x;
    qreal m_width;
};

// The pill over a time chip's corner: a group icon and the number of masters of its plan.
class PlanBadge : public QWidget {
    Q_OBJECT
public:
    explicit PlanBadge(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_count = 0;
};

// The green disc with a white check of the success sheet.
class SuccessMark : public QWidget {
    Q_OBJECT
public:
    explicit SuccessMark(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The bar pinned under the page: the summary row, the late-arrival row and the button.
class BottomBarView : public QWidget {
    Q_OBJECT
public:
    explicit BottomBarView(std::function<void()> onPress, QWidget* parent = nullptr);

    void setSummary(bool shown, const QString& summary, const QString& duration, const QString& price);
    void setLate(const std::optional<QString>& late);
    // Loads the fonts of the summary, which comes in with the first service chosen.
    static void prepareFonts();
    DSButton* button() const { return m_button; }
    DSText* summaryText() const { return m_summary; }
    DSText* priceText() const { return m_price; }
    DSText* lateText() const { return m_late; }

    // The content stays inside a centred column of at most this width.
    static constexpr int maxWidth = DS::Width::column;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* m_summaryRow;
    DSText* m_summary;
    DSText* m_duration;
    DSText* m_price;
    QWidget* m_lateRow;
    DSText* m_late;
    DSButton* m_button;
};

} // namespace booking_ui
