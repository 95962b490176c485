/*
 * Paints a round avatar of fixed size: the photo clipped to a circle when m_photo has one,
 * otherwise the initials on a colour chosen from the name. The setters pass on the new value and
 * ask for a repaint, and paintEvent makes the choice anew each time.
 */
#include "ui/ds_avatar.h"

#include "ui/ds.h"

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
    // "  anna maria petrova" gives "AM"; a name of blanks alone gives no words and ends in the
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
    p.setPen(Qt::NoPen);
    const QRectF circle(0, 0, m_size, m_size);
    const QPixmap photo = m_photo.pixmap();
    if (!photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        paintCover(p, circle, photo);
        // Neither tone nor initials are drawn under a photo, so its transparent parts show what is
        // behind the avatar.
        return;
    }
    p.setBrush(DS::toneFor(m_name));
    p.drawEllipse(circle);
    QFont f(DS::fontFamily());
    // Size 40 gives 15.2, rounded to 15; the floor of 1 keeps the pixel size valid for tiny
    // avatars.
    f.setPixelSize(qMax(1, qRound(0.38 * m_size)));
    f.setWeight(QFont::ExtraBold);
    p.setFont(f);
    p.setPen(DS::palette().onAccent);
    p.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, initials(m_name));
}
