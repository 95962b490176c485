#pragma once

// The editable strip of photos: a wrap of 96 px thumbnails, 8 apart, each with a remove badge and
// opening the photo viewer on a tap, then an "Add" tile while there is room. The editor keeps no
// list of its own: it reports every change to its owner, who hands the new list back through
// setPhotos.
//
//     auto* gallery = new PhotoGalleryEditor(m_photos, [this](QStringList photos) {
//         m_photos = photos;
//         m_gallery->setPhotos(m_photos);
//     }, 6);

#include "kit/latest.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class DSPhoto;
class DSPressable;
class DSWrap;

class PhotoGalleryEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 96;
    static constexpr int gap = 8;

    PhotoGalleryEditor(QStringList photos, std::function<void(QStringList)> onChanged, int max,
                       QWidget* parent = nullptr);

    // The list shown; its photos keep their tiles where they stay at the same place.
    void setPhotos(const QStringList& photos);
    QStringList photos() const { return m_photos; }
    int max() const { return m_max; }
    void setMax(int max);

    // The thumbnails in list order, and the add tile (nullptr while the list is full).
    QList<DSPhoto*> thumbnails() const;
    DSPressable* removeButton(int index) const;
    DSPressable* addTile() const;
    // Whether the picker is open for the add tile.
    bool isPicking() const { return m_picking.busy(); }

    // What the tiles do: the list without one photo, the viewer at one, the picker for the rest.
    void remove(int index);
    void view(int index);
    void add();

private:
    void syncTiles();
    void changed(QStringList photos);
    QCoro::Task<> pickMore();

    QStringList m_photos;
    std::function<void(QStringList)> m_onChanged;
    int m_max;
    DSWrap* m_wrap;
    QList<QWidget*> m_tiles;
    DSPressable* m_add;
    ui::Latest m_picking;
};
