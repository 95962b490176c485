#pragma once

// A group of rows that open screens, each with an icon, a title, an optional count before the
// chevron and an optional accent badge. The rows are made again only when the set of rows (or the
// header) changes; otherwise their texts change in place.

#include "screens/profile/profile_logic.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class DSBadge;
class DSGroup;
class DSRow;
class DSText;
class QVBoxLayout;

// A heading over a group, as the kit's groups write theirs (small, upper case).
DSText* groupHeading(QWidget* parent = nullptr);

// The kit's empty state, made again only when its texts change (a language switch).
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(QString icon, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& text);

private:
    QString m_icon;
    QString m_shown;
    QVBoxLayout* m_layout;
};

class RowGroup : public QWidget {
    Q_OBJECT
public:
    explicit RowGroup(std::function<void(const QString& key)> open, QWidget* parent = nullptr);

    // Hidden without rows.
    void setRows(const QString& header, const QList<RowContent>& rows);
    QStringList keys() const { return m_keys; }
    DSGroup* group() const { return m_group; }

private:
    struct Shown {
        DSRow* row;
        DSText* count;
        DSBadge* badge;
    };
    void fill(const Shown& shown, const RowContent& content);

    std::function<void(const QString&)> m_open;
    QVBoxLayout* m_layout;
    DSGroup* m_group = nullptr;
    QString m_header;
    QStringList m_keys;
    QList<Shown> m_shown;
};
