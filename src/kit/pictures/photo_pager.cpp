/*
 * Shows a list of photos over a whole window, one page at a time. The pager keeps a chosen index
 * and a fractional position; keys, swipes and animations change these, and place() turns them into
 * page geometry, counter, arrows and the choice of pages that hold a picture. What a page cannot
 * use, such as a drag while unzoomed, it ignores, so Qt passes it up to the pager as a swipe.
 * Closing returns the focus and reports at once, then slides out and deletes the widget.
 */
#include "kit/pictures/photo_pager.h"

#include "kit/ds.h"
#include "kit/ds_focus.h"
#include "kit/ds_pressable.h"
#include "kit/ds_text.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

// A white icon control of the viewer, optionally on a faint round backing.
class PagerButton : public DSPressable {
public:
    PagerButton(const QString& icon, bool mirrored, bool backed, std::function<QString()> name,
                std::function<void()> onTap, QWidget* parent)
        : DSPressable(parent), m_icon(icon), m_mirrored(mirrored), m_backed(backed), m_name(std::move(name))
    {
        setFixedSize(44, 44);
        setOnTap(std::move(onTap));
    }

    bool isIconOnly() const override { return true; }
    QString accessibleText() const override { return m_name(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath circle;
        circle.addEllipse(box.adjusted(1, 1, -1, -1));
        if (m_backed)
            p.fillPath(circle, DS::alpha(DS::palette().onAccent, 0.14));
        paintInkLayer(p, circle, DS::palette().onAccent);
        p.save();
        // Flips the icon about the middle of the box: in a 44 wide button x = 10 lands on 34. The
        // restore below keeps the flip away from the focus ring.
        if (m_mirrored) {
            p.translate(box.center());
            p.scale(-1, 1);
            p.translate(-box.center());
        }
        DS::paintIcon(p, QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24), m_icon, DS::palette().onAccent);
        p.restore();
        if (showsFocusRing())
            DS::paintFocusRing(p, box, box.width() / 2);
    }

private:
    QString m_icon;
    bool m_mirrored;
    bool m_backed;
    std::function<QString()> m_name;
};

PhotoPage::PhotoPage(const QString& text, QWidget* parent) : QWidget(parent), m_picture(this, PictureFit::contain)
{
    m_picture.setText(text);
}

void PhotoPage::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    updateBox();
}

void PhotoPage::updateBox()
{
    // Made once for each zoom step rather than for every zoom, and never beyond its own size.
    const qreal step = m_zoom <= 1 ? 1 : m_zoom <= 2 ? 2 : maxZoom;
    // A 400 wide page asks for 400 at zoom 1, 800 at 1.25 and 1600 at 2.5. A page not wanted
    // passes an invalid size in place of a box.
    m_picture.setBox(m_wanted ? QSizeF(size()) * step : QSizeF());
}

// The factor that fits the whole picture into the page, 1 at most: 2000 × 1000 in a 400 × 400 page
// gives min(0.2, 0.4) = 0.2, while 100 × 100 stays at 1. The early return keeps zero sizes out of
// the divisions.
qreal PhotoPage::fitScale() const
{
    const QSize own = m_picture.ownSize();
    if (!hasPicture() || own.isEmpty() || width() <= 0 || height() <= 0)
        return 1;
    const QSizeF size(own);
    return qMin<qreal>(1.0, qMin(width() / size.width(), height() / size.height()));
}

// Built from the picture's own size, not the pixmap's, so the place on screen holds when the
// pixmap is made again for another zoom step. Without a picture it is null, which clampPan() tests
// for.
QRectF PhotoPage::pictureRect() const
{
    const QSize own = m_picture.ownSize();
    if (!hasPicture() || own.isEmpty())
        return {};
    const QSizeF size = QSizeF(own) * (fitScale() * m_zoom);
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_pan;
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

// Lets the picture move only as far as it overhangs the page: 800 wide in a 400 page leaves 200
// each way. Where it is no larger than the page the room is 0, which centres it on that axis.
void PhotoPage::clampPan()
{
    const QRectF r = pictureRect();
    if (r.isNull()) {
        m_pan = {};
        return;
    }
    const qreal roomX = qMax<qreal>(0, (r.width() - width()) / 2);
    const qreal roomY = qMax<qreal>(0, (r.height() - height()) / 2);
    m_pan.setX(qBound(-roomX, m_pan.x(), roomX));
    m_pan.setY(qBound(-roomY, m_pan.y(), roomY));
}

void PhotoPage::zoomAt(qreal zoom, const QPointF& anchor)
{
    if (!hasPicture())
        return;
    const qreal z = qBound<qreal>(1.0, zoom, maxZoom);
    const QPointF fromCentre = anchor - QPointF(width() / 2.0, height() / 2.0);
    // The anchor's offset from the picture centre grows by z / m_zoom, so the old m_zoom must
    // still be in place here. With the anchor 100 right of the page centre and no pan, going from
    // 1 to 2 gives 100 - 100 * 2 = -100. clampPan() may then shift the result near an edge.
    m_pan = fromCentre - (fromCentre - m_pan) * (z / m_zoom);
    m_zoom = z;
    clampPan();
    setCursor(m_zoom > 1 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    updateBox();
    update();
}

void PhotoPage::resetZoom()
{
    m_zoom = 1;
    m_pan = {};
    unsetCursor();
    updateBox();
    update();
}

void PhotoPage::paintEvent(QPaintEvent*)
{
    const QPixmap picture = m_picture.pixmap();
    if (picture.isNull())
        return; // an empty black page keeps the page numbers in step with the list
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(pictureRect(), picture, QRectF(picture.rect()));
}

void PhotoPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateBox();
    clampPan();
}

void PhotoPage::wheelEvent(QWheelEvent* e)
{
    if (!(e->modifiers() & Qt::ControlModifier) || !hasPicture()) {
        e->ignore();
        return;
    }
    // A usual wheel notch is 120, so one notch multiplies the zoom by 1.25 and one back by 0.8;
    // finer devices give fractions of a step.
    const qreal steps = e->angleDelta().y() / 120.0;
    zoomAt(m_zoom * std::pow(1.25, steps), e->position());
    e->accept();
}

void PhotoPage::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !hasPicture()) {
        e->ignore();
        return;
    }
    if (m_zoom > 1)
        resetZoom();
    else
        zoomAt(doubleClickZoom, e->position());
    e->accept();
}

void PhotoPage::mousePressEvent(QMouseEvent* e)
{
    // Unzoomed, a drag belongs to the pager (a swipe between pages).
    if (e->button() != Qt::LeftButton || m_zoom <= 1) {
        e->ignore();
        return;
    }
    m_dragging = true;
    // Where the pointer would be at zero pan: pressed at 150 with a pan of 20 this is 130, and a
    // move to 170 gives a pan of 40. Distance cut off by clampPan() therefore does not add up
    // between moves.
    m_dragFrom = e->position() - m_pan;
    setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void PhotoPage::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging) {
        e->ignore();
        return;
    }
    m_pan = e->position() - m_dragFrom;
    clampPan();
    update();
}

void PhotoPage::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_dragging) {
        e->ignore();
        return;
    }
    m_dragging = false;
    setCursor(m_zoom > 1 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

PhotoPager::PhotoPager(QWidget* window, const QStringList& photos, int index)
    : QWidget(window), m_glide(new QVariantAnimation(this)), m_slide(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // The navigator leaves back keys to an open modal overlay.
    setProperty("modalOverlay", true);
    // Read before setFocus() below takes the focus, so that close() can give it back.
    m_returnFocus = window->focusWidget();
    for (const QString& text : photos)
        m_pages.append(new PhotoPage(text, this));
    m_index = qBound(0, index, qMax(0, int(photos.size()) - 1));
    m_position = m_index;

    m_close = new PagerButton(u"close"_s, false, false, [] { return tr2(u"Закрыть"_s, u"Close"_s); },
                              [this] { close(); }, this);
    m_previous = new PagerButton(u"chevron_right"_s, true, true,
                                 [] { return tr2(u"Предыдущее фото"_s, u"Previous photo"_s); },
                                 [this] { previous(); }, this);
    m_next = new PagerButton(u"chevron_right"_s, false, true, [] { return tr2(u"Следующее фото"_s, u"Next photo"_s); },
                             [this] { next(); }, this);
    m_counter = new DSText(QString(), T::callout, this);
    m_counter->setColorFn([] { return DS::palette().onAccent; });
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toReal();
        place();
    });
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toReal();
        place();
    });
    window->installEventFilter(this);

    setGeometry(window->rect());
    m_slide->setDuration(DS::motion(300));
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    // m_shown is still 0, so this puts the viewer just below the window before show(); otherwise
    // it could flash in place before sliding.
    place();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_slide->start();
}

// A pager destroyed without close(), for instance along with its window, still sends closed();
// m_closing keeps it from being sent twice.
PhotoPager::~PhotoPager()
{
    if (!m_closing) {
        m_closing = true;
        Q_EMIT closed();
    }
}

QString PhotoPager::indexText() const
{
    return count() ? u"%1 / %2"_s.arg(m_index + 1).arg(count()) : QString();
}

QWidget* PhotoPager::closeButton() const { return m_close; }
QWidget* PhotoPager::previousButton() const { return m_previous; }
QWidget* PhotoPager::nextButton() const { return m_next; }

// An index past either end is clamped, so next() on the last page only glides back to it and sends
// no signal. The page being left is reset while m_index still points to it.
void PhotoPager::setCurrentIndex(int index)
{
    if (count() == 0)
        return;
    const int target = qBound(0, index, count() - 1);
    if (target == m_index) {
        glideTo(m_index); // back into place after a short swipe
        return;
    }
    if (PhotoPage* leaving = page(m_index))
        leaving->resetZoom();
    m_index = target;
    glideTo(target);
    Q_EMIT currentIndexChanged(target);
}

void PhotoPager::glideTo(qreal position)
{
    m_glide->stop();
    // The 1 is added because qFuzzyCompare() is of no use against 0, which is the first page's
    // position.
    if (qFuzzyCompare(position + 1, m_position + 1)) {
        m_position = position;
        place();
        return;
    }
    m_glide->setDuration(DS::motion(280));
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    m_glide->setStartValue(m_position);
    m_glide->setEndValue(position);
    m_glide->start();
    // Brings the counter, arrows and wanted pages in line with a new m_index without waiting for
    // the animation's next value.
    place();
}

void PhotoPager::close()
{
    if (m_closing)
        return;
    // Set before the focus moves and closed() is sent, so a handler that calls close() again
    // returns at once.
    m_closing = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_returnFocus)
        DS::giveFocus(m_returnFocus);
    Q_EMIT closed();
    m_slide->stop();
    m_slide->setDuration(DS::motion(220));
    m_slide->setEasingCurve(QEasingCurve::InCubic);
    // Starts from where the viewer is now, so closing halfway through the opening makes no jump.
    // The deletion is connected only after this point, so the opening slide cannot trigger it.
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(0.0);
    connect(m_slide, &QVariantAnimation::finished, this, &QObject::deleteLater);
    m_slide->start();
}

void PhotoPager::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    const QRect area = window->rect();
    // The viewer rises from the bottom edge as a full-screen dialog does.
    const int y = int(std::round(area.height() * (1 - m_shown)));
    setGeometry(0, y, area.width(), area.height());
    const int w = width();
    const int bodyHeight = qMax(0, height() - topBarHeight);
    for (int i = 0; i < count(); ++i) {
        const qreal x = (i - m_position) * w;
        PhotoPage* p = m_pages[i];
        p->setGeometry(int(std::round(x)), topBarHeight, w, bodyHeight);
        // At rest the neighbours are exactly 1 away and hidden. At position 0.25 and width 400,
        // page 0 sits at -100 and page 1 at 300, both visible.
        p->setVisible(std::abs(i - m_position) < 1.0);
        // The neighbours are made ahead of a swipe; the others give their pictures back.
        if (i != m_index)
            p->setWanted(std::abs(i - m_index) <= 1 || std::abs(i - m_position) < 1.0);
    }
    // Asked last, so it is made first.
    if (PhotoPage* current = page(m_index))
        current->setWanted(true);
    m_close->move(6, (topBarHeight - m_close->height()) / 2);
    m_counter->setPlain(indexText());
    m_counter->setGeometry(60, 0, qMax(0, w - 120), topBarHeight);
    const int sideY = topBarHeight + (bodyHeight - m_next->height()) / 2;
    m_previous->move(16, sideY);
    m_next->move(w - 16 - m_next->width(), sideY);
    m_previous->setVisible(m_index > 0);
    m_next->setVisible(m_index < count() - 1);
    m_previous->raise();
    m_next->raise();
    update();
}

bool PhotoPager::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, e);
}

void PhotoPager::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::palette().scrim);
}

void PhotoPager::keyPressEvent(QKeyEvent* e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    // Tested first, so Alt+Left closes and does not page; Alt+Right matches no branch and goes to
    // the base class.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back || (alt && e->key() == Qt::Key_Left)) {
        close();
    } else if (e->key() == Qt::Key_Left && !alt) {
        previous();
    } else if (e->key() == Qt::Key_Right && !alt) {
        next();
    } else {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void PhotoPager::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::BackButton) {
        close();
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && e->position().y() >= topBarHeight && count() > 1) {
        // Catches a page in mid-glide: the swipe then starts from its present position and not
        // from m_index.
        m_glide->stop();
        m_swipeFrom = e->position().x();
        m_swipeStartPosition = m_position;
    }
    e->accept();
}

void PhotoPager::mouseMoveEvent(QMouseEvent* e)
{
    if (m_swipeFrom < 0 || width() <= 0)
        return;
    const qreal moved = (e->position().x() - m_swipeFrom) / width();
    // Dragging left raises the position: 100 pixels on a 400 wide page add 0.25. The bounds allow
    // a quarter page of pull past the ends, -0.25 to 2.25 for three photos.
    m_position = qBound<qreal>(-0.25, m_swipeStartPosition - moved, count() - 0.75);
    place();
}

void PhotoPager::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_swipeFrom < 0 || e->button() != Qt::LeftButton)
        return;
    // Measured from where the swipe began, so a page caught in mid-glide and released unmoved
    // glides on to m_index. More than a fifth of a page turns one page, however long the drag.
    const qreal moved = m_position - m_swipeStartPosition;
    m_swipeFrom = -1;
    if (moved > 0.2)
        setCurrentIndex(m_index + 1);
    else if (moved < -0.2)
        setCurrentIndex(m_index - 1);
    else
        glideTo(m_index);
}

PhotoPager* showPhotos(QWidget* context, const QStringList& photos, int index)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window || photos.isEmpty())
        return nullptr;
    // The window owns the pager, which deletes itself after close(), so a caller that keeps the
    // pointer should hold it in a QPointer.
    return new PhotoPager(window, photos, index);
}
