#pragma once

// The full-window photo viewer: a black page over the window with a close cross and the page
// number on top and a horizontal pager of pictures, each of which zooms (Ctrl + wheel, double
// click) and pans (drag) on its own. Left / Right and the side buttons page; Esc, Alt+Left, the
// mouse back button and the cross close it.

#include "kit/pictures/data_image.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QVariantAnimation;
class PagerButton;

// One picture of the viewer: fitted (scaled down when larger, never up), then zoomed and panned.
class PhotoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal maxZoom = 4.0;
    static constexpr qreal doubleClickZoom = 2.5;

    explicit PhotoPage(const QString& text, QWidget* parent = nullptr);

    bool hasPicture() const { return m_picture.hasPicture(); }
    // 1 when fitted.
    qreal zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    // Zooms keeping the picture point under `anchor` (widget coordinates) in place.
    void zoomAt(qreal zoom, const QPointF& anchor);
    void resetZoom();
    // Where the picture is drawn now.
    QRectF pictureRect() const;
    // Whether the page has its picture made (the page shown and its neighbours); others hold none.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // What draws the picture (the size it is made at, the pixmap drawn).
    PictureLink& picture() { return m_picture; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    qreal fitScale() const;
    void clampPan();
    // Asks for the picture at the page's size, enlarged by the zoom step in force.
    void updateBox();

    PictureLink m_picture;
    qreal m_zoom = 1;
    QPointF m_pan;
    QPointF m_dragFrom;
    bool m_dragging = false;
    bool m_wanted = false;
};

class PhotoPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int topBarHeight = 56;

    PhotoPager(QWidget* window, const QStringList& photos, int index);
    ~PhotoPager() override;

    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_index; }
    PhotoPage* page(int index) const { return m_pages.value(index); }
    // "2 / 3"
    QString indexText() const;

    void setCurrentIndex(int index);
    void next() { setCurrentIndex(m_index + 1); }
    void previous() { setCurrentIndex(m_index - 1); }
    // Leaves the window; closed() is emitted at once, the widget goes when its animation ends.
    void close();
    bool isClosing() const { return m_closing; }

    QWidget* closeButton() const;
    QWidget* previousButton() const;
    QWidget* nextButton() const;

Q_SIGNALS:
    void currentIndexChanged(int index);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void place();
    void glideTo(qreal position);

    QList<PhotoPage*> m_pages;
    int m_index = 0;
    qreal m_position = 0; // the page shown, fractional while gliding or dragged
    qreal m_shown = 0;    // 0 below the window, 1 in place
    QVariantAnimation* m_glide;
    QVariantAnimation* m_slide;
    PagerButton* m_close;
    PagerButton* m_previous;
    PagerButton* m_next;
    class DSText* m_counter;
    QPointer<QWidget> m_returnFocus;
    qreal m_swipeFrom = -1;
    qreal m_swipeStartPosition = 0;
    bool m_closing = false;
};

// Opens the viewer over the window of `context` at page `index` (clamped) and returns at once;
// nullptr when there is no window or no photo.
PhotoPager* showPhotos(QWidget* context, const QStringList& photos, int index);
