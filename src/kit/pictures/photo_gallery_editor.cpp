/*
 * Shows a list of photos as tiles and turns taps into proposals for a new list. Removing and
 * adding build a changed copy and pass it to the owner's callback; the shown list changes only
 * when setPhotos is called, and syncTiles then fits the tiles to it. Picking is a coroutine that
 * outlasts the tap, so it checks on its return that the editor still exists and works from the
 * list as it is by then.
 */
#include "kit/pictures/photo_gallery_editor.h"

#include "kit/ds.h"
#include "kit/ds_pressable.h"
#include "kit/layout/ds_compose.h"
#include "kit/layout/ds_wrap.h"
#include "kit/pictures/ds_picture.h"
#include "kit/pictures/photo_pager.h"
#include "kit/pictures/photo_picking.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// The badge widget is larger than its disc: in the 28 px square the disc spans 6 to 26 across and
// 2 to 22 down.
constexpr int badgeArea = 28;
constexpr qreal badgeDisc = 20;
constexpr int badgeInset = 2;

QString addText() { return tr2(u"Добавить"_s, u"Add"_s); }
QString removeText() { return tr2(u"Убрать фото"_s, u"Remove photo"_s); }
// What a screen reader calls a thumbnail, which opens the photo.
QString photoText(int place, int count) { return tr2(u"Фото %1 из %2"_s, u"Photo %1 of %2"_s).arg(place).arg(count); }

// The remove badge: a white cross on a dark translucent disc in the tile's top-right corner.
class RemoveBadge : public DSPressable {
public:
    explicit RemoveBadge(QWidget* parent) : DSPressable(parent) { setFixedSize(badgeArea, badgeArea); }

    QString accessibleText() const override { return removeText(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(width() - badgeInset - badgeDisc, badgeInset, badgeDisc, badgeDisc);
        QPainterPath shape;
        shape.addEllipse(disc);
        p.fillPath(shape, DS::alpha(Qt::black, isPressedDown() ? 0.75 : 0.55));
        const qreal icon = 14;
        DS::paintIcon(p, QRectF(disc.center().x() - icon / 2, disc.center().y() - icon / 2, icon, icon), u"close"_s,
                      Qt::white);
        // The ring's rectangle lies 2 px outside the disc, from 4 to 28 across and 0 to 24 down,
        // so it just fits into the widget. The radius grows by the same 2 px to stay a circle.
        if (showsFocusRing())
            DS::paintFocusRing(p, disc.adjusted(-2, -2, 2, 2), badgeDisc / 2 + 2);
    }
};

// A thumbnail with its remove badge.
class PhotoTile : public QWidget {
public:
    PhotoTile(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(PhotoGalleryEditor::tileSize, PhotoGalleryEditor::tileSize);
        photo = new DSPhoto(QString(), PhotoGalleryEditor::tileSize, {}, this);
        badge = new RemoveBadge(this);
        badge->move(width() - badgeArea, 0);
        // The badge overlaps the photo, which is pressable too; it has to lie on top to get the
        // taps in that corner.
        badge->raise();
    }

    DSPhoto* photo;
    RemoveBadge* badge;
};

// The last tile: an add-photo icon over "Добавить" / "Add" on the soft accent.
class AddTile : public DSPressable {
public:
    explicit AddTile(QWidget* parent) : DSPressable(parent)
    {
        setFixedSize(PhotoGalleryEditor::tileSize, PhotoGalleryEditor::tileSize);
    }

    QString accessibleText() const override { return addText(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& c = DS::palette();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), DS::Radius::small, DS::Radius::small);
        p.fillPath(shape, c.accentSoft);
        paintInkLayer(p, shape, c.accent);
        const TextStyle micro = T::micro();
        const QFontMetricsF metrics(micro.font);
        const qreal icon = 28;
        // Centres the icon, the gap and the line of text as one block.
        const qreal top = (height() - icon - DS::Space::xs - metrics.height()) / 2;
        DS::paintIcon(p, QRectF((width() - icon) / 2, top, icon, icon), u"add_photo_alternate"_s, c.accent);
        p.setFont(micro.font);
        p.setPen(c.accent);
        p.drawText(QRectF(0, top + icon + DS::Space::xs, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                   metrics.elidedText(addText(), Qt::ElideRight, width() - DS::Space::s));
        if (showsFocusRing())
            DS::paintFocusRing(p, QRectF(rect()), DS::Radius::small);
    }
};

} // namespace

PhotoGalleryEditor::PhotoGalleryEditor(QStringList photos, std::function<void(QStringList)> onChanged, int max,
                                       QWidget* parent)
    : QWidget(parent), m_photos(std::move(photos)), m_onChanged(std::move(onChanged)), m_max(qMax(0, max))
{
    // The wrap and the add tile must exist before syncTiles, which uses both. A negative max
    // counts as 0, which leaves the add tile hidden.
    auto* layout = ui::column(this);
    m_wrap = new DSWrap(gap, this);
    layout->addWidget(m_wrap);
    auto* add = new AddTile(m_wrap);
    // The local variable add hides the method of that name, hence this->.
    add->setOnTap([this] { this->add(); });
    m_add = add;
    syncTiles();
}

void PhotoGalleryEditor::setPhotos(const QStringList& photos)
{
    m_photos = photos;
    syncTiles();
}

void PhotoGalleryEditor::setMax(int max)
{
    m_max = qMax(0, max);
    syncTiles();
}

// Tiles are added and dropped only at the end, and then every tile gets the photo of its place.
// Removing the second of four photos drops the fourth tile, and the second and third take over the
// photos that followed.
void PhotoGalleryEditor::syncTiles()
{
    while (m_tiles.size() > m_photos.size())
        ui::retire(m_tiles.takeLast()); // the tile's own badge may be the one tapped
    while (m_tiles.size() < m_photos.size()) {
        const int index = int(m_tiles.size());
        auto* tile = new PhotoTile(m_wrap);
        // The index captured is the tile's place, not a certain photo. It stays right because a
        // tile never changes its place in m_tiles.
        tile->photo->setOnTap([this, index] { view(index); });
        tile->badge->setOnTap([this, index] { remove(index); });
        tile->show();
        m_tiles.append(tile);
    }
    for (int i = 0; i < m_tiles.size(); ++i) {
        DSPhoto* photo = static_cast<PhotoTile*>(m_tiles.at(i))->photo;
        photo->setUrl(m_photos.at(i));
        // The name holds the total as well, so a change in the count renames the tiles that stay.
        photo->setAccessibleName(photoText(i + 1, int(m_tiles.size())));
    }
    m_add->setVisible(m_photos.size() < m_max);
    QList<QWidget*> widgets = m_tiles;
    widgets.append(m_add);
    m_wrap->setWidgets(widgets);
}

QList<DSPhoto*> PhotoGalleryEditor::thumbnails() const
{
    QList<DSPhoto*> out;
    for (QWidget* t : m_tiles)
        out.append(static_cast<PhotoTile*>(t)->photo);
    return out;
}

DSPressable* PhotoGalleryEditor::removeButton(int index) const
{
    // value() gives a null pointer for an index out of range, which becomes the nullptr result.
    QWidget* tile = m_tiles.value(index);
    return tile ? static_cast<PhotoTile*>(tile)->badge : nullptr;
}

// isHidden() tells whether the tile itself was hidden; isVisible() would also be false while the
// editor is not on screen.
DSPressable* PhotoGalleryEditor::addTile() const { return m_add->isHidden() ? nullptr : m_add; }

void PhotoGalleryEditor::changed(QStringList photos)
{
    // The callback is copied to a local because it may destroy the editor, and m_onChanged with
    // it, while it runs. Callers must not touch members after changed() returns.
    if (const auto onChanged = m_onChanged) // the owner may replace this editor
        onChanged(std::move(photos));
}

void PhotoGalleryEditor::remove(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    // Works on a copy: the tiles stay as they are until the owner hands the new list back.
    QStringList next = m_photos;
    next.removeAt(index);
    changed(std::move(next));
}

void PhotoGalleryEditor::view(int index)
{
    if (index >= 0 && index < m_photos.size())
        showPhotos(this, m_photos, index);
}

void PhotoGalleryEditor::add()
{
    if (!m_picking.busy() && m_photos.size() < m_max)
        pickMore();
}

// Opens the picker for the free places and reports the list with the picked photos at its end. The
// editor may be destroyed during the wait.
QCoro::Task<> PhotoGalleryEditor::pickMore()
{
    const QPointer<PhotoGalleryEditor> self(this);
    const quint64 ticket = m_picking.begin();
    QStringList picked;
    try {
        // With a max of 6 and 4 photos shown, it asks for 2. An exception leaves picked empty, so
        // it ends like an empty choice, with the ticket still handed back.
        picked = co_await pickPhotos(int(m_max - m_photos.size()));
    } catch (...) {
    }
    // The order matters: self is tested first, because m_picking is a member and may be touched
    // only while the editor lives.
    if (!self || !m_picking.end(ticket) || picked.isEmpty())
        co_return;
    // Added to the list as it is now; a list that filled up meanwhile keeps its first max photos.
    QStringList next = m_photos + picked;
    // If the owner went from 4 to 5 photos during the wait, 2 picked ones make 7, and the last is
    // cut to keep 6.
    if (next.size() > m_max)
        next.resize(m_max);
    // A list that reached exactly max meanwhile is the same again after the cut, and the owner is
    // not called.
    if (next != m_photos)
        changed(std::move(next));
}
