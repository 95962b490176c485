#pragma once

// What the screen gallery's sets share: where pictures go, how a frame is themed and saved, and
// the fake tile server. Each feature lists its sets in its own file (gallery/<feature>_gallery.cpp).

#include "screens/screen_fixture.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class FakeServer;
class TileMapView;
class TileSource;

namespace gallery {

// One set of pictures, drawn for one look: `render(dark, russian, width)`.
struct Set {
    const char* name;
    std::function<void(bool dark, bool russian, int width)> render;
};

// The folder the pictures go to.
QString& outDir();
// The fake server of the demo's generated tiles.
FakeServer& tileServer();

// Saves the frame as `<name>_<light|dark>_<ru|en>_<width>.png` once motion has settled.
void save(ScreenFrame& s, const QString& name, bool dark, bool russian, int width);
// The frame's theme and language.
void prepare(ScreenFrame& s, bool dark, bool russian);
// Waits until every tile the map shows has arrived.
void waitForTiles(TileSource& tiles, const TileMapView& map);

} // namespace gallery

// The sets of each feature, in the order they are drawn.
QList<gallery::Set> clientGallery();
QList<gallery::Set> bookingsGallery();
QList<gallery::Set> scheduleGallery();
QList<gallery::Set> staffGallery();
QList<gallery::Set> placeGallery();
QList<gallery::Set> chatsGallery();
QList<gallery::Set> profileGallery();
