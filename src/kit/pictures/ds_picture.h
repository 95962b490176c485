#pragma once

// Picture controls: the square photo thumbnail and the cover strip of a place.

#include "kit/ds_pressable.h"
#include "kit/pictures/data_image.h"

class QPainter;

// A square thumbnail (96 px; also 72, 104 and 120) with rounded corners: the picture cropped to
// cover it, or a placeholder icon when the text gives no picture. Tapping calls the callback.
class DSPhoto : public DSPressable {
    Q_OBJECT
public:
    explicit DSPhoto(const QString& url = {}, int size = 96, std::function<void()> onTap = {},
                     QWidget* parent = nullptr);

    void setUrl(const QString& url);
    QString url() const { return m_picture.text(); }
    int photoSize() const { return m_size; }
    bool showsPicture() const { return m_picture.hasPicture(); }
    // What draws the picture (the size it is made at, the pixmap drawn).
    PictureLink& picture() { return m_picture; }

    QAccessible::Role accessibleRole() const override
    {
        return hasOnTap() ? QAccessible::Button : QAccessible::Graphic;
    }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_size;
    PictureLink m_picture;
};

// The full-width strip at the top of a place card or page: the photo cropped to cover it, else the
// gradient of `seed` with the icon of `name` standing tilted near the right edge.
class DSCover : public QWidget {
    Q_OBJECT
public:
    DSCover(const QString& seed, const QString& name, int height, const QString& photoUrl = {},
            QWidget* parent = nullptr);

    void setPhotoUrl(const QString& photoUrl);
    // A card taken over by another place: the gradient's seed and the icon's name.
    void setSeed(const QString& seed, const QString& name);
    bool showsPicture() const { return m_picture.hasPicture(); }
    PictureLink& picture() { return m_picture; }

    // What the cover paints over box: the picture (null for none) or the gradient and the icon.
    static void paint(QPainter& painter, const QRectF& box, const QString& seed, const QString& name,
                      const QPixmap& picture);

    QSize sizeHint() const override { return {360, m_height}; }
    QSize minimumSizeHint() const override { return {0, m_height}; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString m_seed;
    QString m_name;
    int m_height;
    PictureLink m_picture;
};
