/*
 * Puts off loading the key store and position libraries until a service is first used. Each call
 * asks store() or geolocator() for the real object; PluginLibrary::entry() finds the create
 * function, and the object made is kept for later calls. The call is then passed on unchanged.
 * When no object can be had, reads and positions come back empty, writes and removals false, and
 * permissions unknown.
 */
#include "lazy_plugins.h"

#include <QtCore/QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

QString pluginLibraryDir()
{
    // Needs the application object to exist. A program at /opt/ulvo/ulvo gives /opt/ulvo/data.
    return QCoreApplication::applicationDirPath() + u"/data"_s;
}

PluginLibrary::PluginLibrary(QString path, const char* what) : m_library(path), m_what(what) {}

// The library stays loaded: the service's code and metatypes may still be referenced at exit.
PluginLibrary::~PluginLibrary() = default;

void* PluginLibrary::entry(const char* name)
{
    // The name counts only on the first call: later calls get the same address, or nullptr,
    // whatever they ask for. One PluginLibrary therefore serves one entry.
    if (m_tried)
        return m_entry;
    // Set before the attempt, so a failed load is final: it is neither retried nor reported again.
    m_tried = true;
    if (!m_library.load())
        m_error = m_library.errorString();
    else if (!(m_entry = reinterpret_cast<void*>(m_library.resolve(name))))
        m_error = u"%1 has no entry %2"_s.arg(m_library.fileName(), QLatin1StringView(name));
    if (!m_entry) {
        std::fprintf(stderr, "ulvo: the %s plug-in cannot be loaded: %s\n", m_what, qPrintable(m_error));
        std::fflush(stderr);
    }
    return m_entry;
}

namespace {

// A Task comes from a coroutine, so the answers for a missing service are small coroutines that
// finish without waiting.
QCoro::Task<std::optional<QString>> nothingRead() { co_return std::nullopt; }
QCoro::Task<bool> failed() { co_return false; }

} // namespace

LazySecureStore::LazySecureStore(QString libraryPath) : m_library(std::move(libraryPath), "secure storage") {}

LazySecureStore::~LazySecureStore() = default;

SecureStore* LazySecureStore::store()
{
    // After a failed load this branch runs on every call, but entry() then answers from what it
    // recorded.
    if (!m_store) {
        if (auto create = reinterpret_cast<UlvoSecureStoreCreate>(m_library.entry(secureStoreEntry)))
            m_store.reset(create());
    }
    return m_store.get();
}

QCoro::Task<std::optional<QString>> LazySecureStore::read(QString key)
{
    SecureStore* s = store();
    return s ? s->read(std::move(key)) : nothingRead();
}

QCoro::Task<bool> LazySecureStore::write(QString key, QString value)
{
    SecureStore* s = store();
    return s ? s->write(std::move(key), std::move(value)) : failed();
}

QCoro::Task<bool> LazySecureStore::remove(QString key)
{
    SecureStore* s = store();
    return s ? s->remove(std::move(key)) : failed();
}

namespace {

QCoro::Task<LocationPermission> unknownPermission() { co_return LocationPermission::unknown; }
QCoro::Task<std::optional<GeoPoint>> noPosition() { co_return std::nullopt; }

} // namespace

LazyGeolocator::LazyGeolocator(QString libraryPath, QObject* parent)
    : Geolocator(parent), m_library(std::move(libraryPath), "geolocation")
{
}

// m_geolocator is declared after m_library, so the service is deleted first, while its library
// object still exists.
LazyGeolocator::~LazyGeolocator() = default;

// Const because a query such as serviceEnabled() may be the first use; hence the mutable members
// and the cast below.
Geolocator* LazyGeolocator::geolocator() const
{
    if (!m_geolocator) {
        if (auto create = reinterpret_cast<UlvoGeolocatorCreate>(m_library.entry(geolocatorEntry))) {
            m_geolocator.reset(create());
            if (m_geolocator) {
                auto* self = const_cast<LazyGeolocator*>(this);
                // Listeners connect to this object, perhaps long before the library loads.
                // Relaying signal to signal, once at creation, lets them receive positions without
                // knowing the real service.
                connect(m_geolocator.get(), &Geolocator::positionUpdated, self, &Geolocator::positionUpdated);
            }
        }
    }
    return m_geolocator.get();
}

bool LazyGeolocator::serviceEnabled() const
{
    const Geolocator* g = geolocator();
    return g && g->serviceEnabled();
}

QCoro::Task<LocationPermission> LazyGeolocator::checkPermission()
{
    Geolocator* g = geolocator();
    return g ? g->checkPermission() : unknownPermission();
}

QCoro::Task<LocationPermission> LazyGeolocator::requestPermission()
{
    Geolocator* g = geolocator();
    return g ? g->requestPermission() : unknownPermission();
}

QCoro::Task<std::optional<GeoPoint>> LazyGeolocator::currentPosition(std::chrono::milliseconds timeout)
{
    Geolocator* g = geolocator();
    return g ? g->currentPosition(timeout) : noPosition();
}

std::optional<GeoPoint> LazyGeolocator::lastKnownPosition() const
{
    const Geolocator* g = geolocator();
    return g ? g->lastKnownPosition() : std::nullopt;
}

void LazyGeolocator::startUpdates()
{
    if (Geolocator* g = geolocator())
        g->startUpdates();
}

void LazyGeolocator::stopUpdates()
{
    // Nothing streams before the library is loaded.
    if (m_geolocator)
        m_geolocator->stopUpdates();
}
