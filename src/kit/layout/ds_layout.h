#pragma once

// Cards, grouped rows, icon tiles, section headers and the empty and inline-error states.

#include "kit/ds_pressable.h"
#include "kit/ds_tokens.h"

#include <QtCore/QMargins>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

class QPainter;
class QVBoxLayout;
class DSText;
class DSButton;
class DSIconView;

// A surface card around one child; tappable as a whole when given a callback.
class DSCard : public DSPressable {
    Q_OBJECT
public:
    explicit DSCard(QWidget* child = nullptr, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setPadding(const QMargins& padding);
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    // A stronger border (1.5 px) in place of the 0.6 px hairline.
    void setBorderColor(std::optional<QColor> color);
    QColor borderColor() const;
    qreal borderWidth() const { return m_border ? 1.5 : 0.6; }

    // What the card paints over rect: the shadow below, the surface, the ink layer of the given
    // opacity (0 for none), the border and the focus ring.
    static void paintFrame(QPainter& painter, const QRectF& rect, qreal radius, const QColor& border,
                           qreal borderWidth, qreal ink, bool focusRing);

    QAccessible::Role accessibleRole() const override
    {
        return hasOnTap() ? QAccessible::Button : QAccessible::Grouping;
    }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* m_child = nullptr;
    QVBoxLayout* m_layout;
    qreal m_radius = DS::Radius::card;
    std::optional<QColor> m_border;
};

// The theme's divider: a 0.6 px hairline starting `indent` px from the left, no extra space.
class DSDivider : public QWidget {
    Q_OBJECT
public:
    explicit DSDivider(int indent = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_indent;
};

// A tinted square holding an icon (32 inside rows; 36, 40 and 76 elsewhere).
class DSIconTile : public QWidget {
    Q_OBJECT
public:
    explicit DSIconTile(const QString& icon, int size = 40, QWidget* parent = nullptr);
    void setIcon(const QString& icon);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_icon;
    int m_size;
};

// A list row: icon tile, title and subtitle, an optional trailing view and, with a callback, a chevron.
class DSRow : public DSPressable {
    Q_OBJECT
public:
    DSRow(const QString& icon, const QString& title, const QString& subtitle = {}, QWidget* trailing = nullptr,
          std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setIcon(const QString& icon);
    void setTrailing(QWidget* trailing);
    void setRowOnTap(std::function<void()> onTap);
    bool chevronShown() const;

    QAccessible::Role accessibleRole() const override
    {
        return hasOnTap() ? QAccessible::Button : QAccessible::ListItem;
    }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DSIconTile* m_tile;
    DSText* m_title;
    DSText* m_subtitle;
    QWidget* m_trailing = nullptr;
    DSIconView* m_chevron;
    class QHBoxLayout* m_row;
};

// Rows on one card with dividers between them, under an optional upper-case header.
class DSGroup : public QWidget {
    Q_OBJECT
public:
    explicit DSGroup(const QString& header = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    int rowCount() const { return m_rows.size(); }
    int dividerCount() const;
    DSCard* card() const { return m_card; }

private:
    DSText* m_header;
    DSCard* m_card;
    QVBoxLayout* m_column;
    QList<QWidget*> m_rows;
};

// A section title with an optional accent action on the right.
class DSSectionHeader : public QWidget {
    Q_OBJECT
public:
    DSSectionHeader(const QString& title, const QString& actionLabel = {}, std::function<void()> onAction = {},
                    QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

private:
    DSText* m_title;
};

// The empty or failed state: a tinted icon circle, a title, a text and an optional action.
class DSEmpty : public QWidget {
    Q_OBJECT
public:
    DSEmpty(const QString& icon, const QString& title, const QString& text, const QString& actionLabel = {},
            std::function<void()> onAction = {}, QWidget* parent = nullptr);

    // The action button (nullptr without an action label).
    DSButton* actionButton() const { return m_button; }

private:
    DSButton* m_button = nullptr;
};

// A red error line, announced to screen readers when shown and whenever its text changes.
class DSInlineError : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    explicit DSInlineError(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    QString accessibleText() const override { return text(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void announce();

    DSText* m_text;
};
