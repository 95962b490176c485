// The six plug-ins' registration functions: each creates its service and hands it to the engine.
// The key store's and the position's libraries load when those services are first used.

#include "ulvo_embedding.h"

#include "app_links.h"
#include "desktop_services.h"
#include "lazy_plugins.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The engine keeps a service as void*, which forgets its type. T must be exactly the interface the
// pointer was cast to at registration: an interface may lie at another address than the whole
// object, and a cast from void* adjusts nothing.
template <typename T>
void destroyService(void* service)
{
    delete static_cast<T*>(service);
}

QStringList argumentsOf(UlvoPluginRegistrar* registrar)
{
    // Starts null and is tested in the loop, so a count that comes without an array gives an empty
    // list.
    const char* const* argv = nullptr;
    const int argc = ulvo_plugin_registrar_arguments(registrar, &argv);
    QStringList out;
    for (int i = 0; i < argc && argv; ++i)
        out.append(QString::fromUtf8(argv[i]));
    return out;
}

} // namespace

extern "C" {

void ulvo_app_links_register(UlvoPluginRegistrar* registrar)
{
    // Owned by this function until set_service takes it, so both early returns below delete it.
    auto* links = new AppLinks(argumentsOf(registrar));
    // This path is built from the organisation and application names, so main() sets both before
    // any plug-in registers. Changing either one leads to a different profile.
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString name = AppLinks::instanceName(profile, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // Tried before claiming the profile: if a running instance takes the arguments, this program
    // has nothing left to do. The runner still registers the other plug-ins, then sees the
    // hand-off and ends with code 0 without showing its window.
    if (links->forwardToRunning(name)) {
        ulvo_plugin_registrar_hand_off(registrar);
        delete links;
        return;
    }
    // One instance per profile: its queues are replayed by one program only.
    if (!links->claimProfile(profile)) {
        // Reached when forwarding did not succeed and yet the profile could not be claimed. It
        // ends like a hand-off, so the message is the only sign of the difference.
        std::fprintf(stderr, "ulvo: another Ulvo is running on this profile (%s)\n", qPrintable(profile));
        ulvo_plugin_registrar_hand_off(registrar);
        delete links;
        return;
    }
    // Not fatal: the service is registered either way.
    if (!links->listen(name))
        std::fprintf(stderr, "ulvo: cannot listen at %s; later starts will not reach this one\n", qPrintable(name));
    // The app's services are pointers to the interfaces it knows.
    ulvo_plugin_registrar_set_service(registrar, static_cast<LinkSource*>(links), destroyService<LinkSource>);
}

void ulvo_file_selector_register(UlvoPluginRegistrar* registrar)
{
    ulvo_plugin_registrar_set_service(registrar, static_cast<PhotoPicker*>(new DesktopPhotoPicker),
                                      destroyService<PhotoPicker>);
}

void ulvo_secure_storage_register(UlvoPluginRegistrar* registrar)
{
    // Only the path is stored here; a missing library shows up at the first read, write or remove,
    // not at registration.
    auto* store = new LazySecureStore(pluginLibraryDir() + u"/secure_storage.so"_s);
    ulvo_plugin_registrar_set_service(registrar, static_cast<SecureStore*>(store), destroyService<SecureStore>);
}

void ulvo_geolocation_register(UlvoPluginRegistrar* registrar)
{
    // Created without a QObject parent, so that destroyService alone deletes it.
    auto* geolocator = new LazyGeolocator(pluginLibraryDir() + u"/geolocation.so"_s);
    ulvo_plugin_registrar_set_service(registrar, static_cast<Geolocator*>(geolocator), destroyService<Geolocator>);
}

void ulvo_share_register(UlvoPluginRegistrar* registrar)
{
    ulvo_plugin_registrar_set_service(registrar, static_cast<Share*>(new DesktopShare), destroyService<Share>);
}

void ulvo_url_launcher_register(UlvoPluginRegistrar* registrar)
{
    ulvo_plugin_registrar_set_service(registrar, static_cast<UrlLauncher*>(new DesktopUrlLauncher),
                                      destroyService<UrlLauncher>);
}

} // extern "C"
