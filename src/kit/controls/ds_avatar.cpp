/*
 * Draws a person as a circle: the photo if there is one, else initials on a tone picked from the
 * name. The setters store the name or hand the picture text to the photo link and ask for a
 * repaint; paintEvent() then passes the pixmap of that moment to the static paint(), which also
 * works for callers that have a painter but no widget.
 */
#include "kit/controls/ds_avatar.h"

#include "kit/ds.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

DSAvatar::DSAvatar(const QString& name, int size, QWidget* parent) : DSAvatar(name, size, QString(), parent) {}

DSAvatar::DSAvatar(const QString& name, int size, const QString& photoUrl, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_photo(this)
{
    installKitAccessibility();
    setFixedSize(size, size);
    m_photo.setBox(QSizeF(size, size));
    m_photo.setText(photoUrl);
}

void DSAvatar::setPhotoUrl(const QString& photoUrl)
{
    m_photo.setText(photoUrl);
    update();
}

void DSAvatar::setName(const QString& name)
{
    m_name = name;
    update();
}

QString DSAvatar::initials(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Only the first two words count: "anna maria lee" gives "AM", and a name of blanks gives the
    // bullet.
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    QString out;
    for (int i = 0; i < qMin<qsizetype>(2, words.size()); ++i) {
        const QString& w = words[i];
        // Keep a surrogate pair whole.
        out += w.at(0).isHighSurrogate() && w.size() > 1 ? w.left(2) : w.left(1);
    }
    return out.isEmpty() ? QStringLiteral(u"•") : out.toUpper();
}

void DSAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 0, m_size, m_size), m_name, m_photo.pixmap());
}

void DSAvatar::paint(QPainter& p, const QRectF& circle, const QString& name, const QPixmap& photo)
{
    p.save();
    p.setPen(Qt::NoPen);
    if (!photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        // The clip is intersected with the caller's own, and restore() undoes it on both ways out.
        p.setClipPath(clip, Qt::IntersectClip);
        paintCover(p, circle, photo);
        p.restore();
        return;
    }
    p.setBrush(DS::toneFor(name));
    p.drawEllipse(circle);
    QFont f(DS::fontFamily());
    // A 40 px circle gets 15 px letters (0.38 × 40 = 15.2).
    f.setPixelSize(qMax(1, qRound(0.38 * circle.width())));
    f.setWeight(QFont::ExtraBold);
    p.setFont(f);
    p.setPen(DS::palette().onAccent);
    p.drawText(circle, Qt::AlignCenter, initials(name));
    p.restore();
}
