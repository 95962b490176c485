/*
 * Holds one process-wide table of service pointers behind the static getters and setters of
 * Platform, and fills it from the engine's lookup. Services are borrowed: replacing or clearing a
 * slot deletes nothing. The photo picker is the exception to the table, as its calls are passed on
 * to the kit.
 */
#include "ui/platform/platform.h"

#include "core/secure_store.h"
#include "kit/ds.h"
#include "kit/pictures/photo_picking.h"
#include "ulvo_app_entry.h"

#include <QtCore/QPointer>

namespace {
// The QObject services sit in QPointer, which turns null when the object is destroyed. The plain
// pointers do not, so their owner has to clear the slot before deleting the service.
struct Slots {
    UrlLauncher* urlLauncher = nullptr;
    QPointer<LinkSource> linkSource;
    QPointer<Geolocator> geolocator;
    Share* share = nullptr;
    QPointer<Appearance> appearance;
    SecureStore* secureStore = nullptr;
};
Slots& slots()
{
    static Slots s;
    return s;
}
} // namespace

UrlLauncher* Platform::urlLauncher() { return slots().urlLauncher; }
LinkSource* Platform::linkSource() { return slots().linkSource; }
// The kit's photo picking keeps the picker: the kit cannot see this layer.
PhotoPicker* Platform::photoPicker() { return photo::picker(); }
Geolocator* Platform::geolocator() { return slots().geolocator; }
Share* Platform::share() { return slots().share; }
Appearance* Platform::appearance() { return slots().appearance; }
SecureStore* Platform::secureStore() { return slots().secureStore; }

void Platform::setUrlLauncher(UrlLauncher* s) { slots().urlLauncher = s; }
void Platform::setLinkSource(LinkSource* s) { slots().linkSource = s; }
void Platform::setPhotoPicker(PhotoPicker* s) { photo::setPicker(s); }
void Platform::setGeolocator(Geolocator* s) { slots().geolocator = s; }
void Platform::setShare(Share* s) { slots().share = s; }
void Platform::setAppearance(Appearance* s) { slots().appearance = s; }
void Platform::setSecureStore(SecureStore* s) { slots().secureStore = s; }
void Platform::clear()
{
    slots() = Slots{};
    // The picker is not in the table, so resetting the table alone would leave it installed.
    photo::setPicker(nullptr);
}

void Platform::installFrom(Lookup lookup, void* context)
{
    // A null lookup yields null for each name, which empties the slots.
    const auto get = [&](const char* name) { return lookup ? lookup(context, name) : nullptr; };
    // A cast from void* adjusts no address. The lookup must return a pointer converted to exactly
    // this interface before it became void*, which matters for a class with several bases.
    setLinkSource(static_cast<LinkSource*>(get(ULVO_SERVICE_APP_LINKS)));
    setPhotoPicker(static_cast<PhotoPicker*>(get(ULVO_SERVICE_FILE_SELECTOR)));
    setSecureStore(static_cast<SecureStore*>(get(ULVO_SERVICE_SECURE_STORAGE)));
    setGeolocator(static_cast<Geolocator*>(get(ULVO_SERVICE_GEOLOCATION)));
    setShare(static_cast<Share*>(get(ULVO_SERVICE_SHARE)));
    setUrlLauncher(static_cast<UrlLauncher*>(get(ULVO_SERVICE_URL_LAUNCHER)));
    setAppearance(static_cast<Appearance*>(get(ULVO_SERVICE_APPEARANCE)));
}

void followAppearance(Appearance* appearance)
{
    if (!appearance)
        return;
    DS::setReduceMotion(appearance->reduceMotion());
    // With the sender as context, the connection ends with the object, so the captured pointer is
    // not used after it.
    QObject::connect(appearance, &Appearance::reduceMotionChanged, appearance,
                     [appearance] { DS::setReduceMotion(appearance->reduceMotion()); });
}
