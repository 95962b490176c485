#pragma once

// A round avatar: the photo when its picture text gives one, else up to two initials of the name
// on the name's tone.

#include "kit/ds_accessible.h"
#include "kit/pictures/data_image.h"

#include <QtWidgets/QWidget>

class QPainter;

class DSAvatar : public QWidget, public AccessibleInfo {
    Q_OBJECT
public:
    DSAvatar(const QString& name, int size = 40, QWidget* parent = nullptr);
    DSAvatar(const QString& name, int size, const QString& photoUrl, QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const { return m_name; }
    // The picture text of the photo; empty for none.
    void setPhotoUrl(const QString& photoUrl);
    QString photoUrl() const { return m_photo.text(); }
    // Whether the photo is drawn now (else the initials).
    bool showsPhoto() const { return m_photo.hasPicture(); }
    PictureLink& photo() { return m_photo; }

    // Initials of a name: the first letters of its first two words in upper case, or "•".
    static QString initials(const QString& name);
    // What the avatar paints over circle: the photo (null for none) or the initials on the name's tone.
    static void paint(QPainter& painter, const QRectF& circle, const QString& name, const QPixmap& photo);

    // A decorative avatar (beside the same name) has no name of its own for screen readers.
    void setDecorative(bool decorative) { m_decorative = decorative; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return m_decorative ? QString() : m_name; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_name;
    bool m_decorative = false;
    int m_size;
    PictureLink m_photo;
};
