#pragma once

// A round avatar: up to two initials of the name on the name's tone.

#include "ui/ds_accessible.h"

#include <QtWidgets/QWidget>

class DSAvatar : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSAvatar(const QString& name, int size = 40, QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const { return m_name; }

    // Initials of a name: the first letters of its first two words in upper case, or "•".
    static QString initials(const QString& name);

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return m_name; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_name;
    int m_size;
};
