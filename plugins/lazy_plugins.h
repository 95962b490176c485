#pragma once

// Plug-ins whose libraries the first frame does not need: the key store (QtKeychain) and the
// device position (Qt Positioning) are each a library of their own beside the application library,
// loaded when the service is first used. A library that cannot be loaded is reported once on the
// error stream; the service then fails its calls (nothing stored, no position).

#include "core/secure_store.h"
#include "ui/platform/platform.h"
#include "ulvo_embedding.h"

#include <QtCore/QLibrary>
#include <QtCore/QString>

#include <memory>

// The libraries' entries: each returns a new service the caller owns.
extern "C" {
using UlvoSecureStoreCreate = SecureStore* (*)();
using UlvoGeolocatorCreate = Geolocator* (*)();
}
inline constexpr const char* secureStoreEntry = "ulvo_secure_storage_create";
inline constexpr const char* geolocatorEntry = "ulvo_geolocation_create";

// The folder of the plug-in libraries: the application library's, data/ beside the program.
QString pluginLibraryDir();

// One plug-in library, loaded at the first `entry()`.
class PluginLibrary {
public:
    // `what`: the service's name in the error message.
    PluginLibrary(QString path, const char* what);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The entry's address; nullptr (reported once) when the library or the entry is missing.
    void* entry(const char* name);
    // Why the library could not be used; empty while it could.
    QString error() const { return m_error; }

private:
    QLibrary m_library;
    const char* m_what;
    bool m_tried = false;
    void* m_entry = nullptr;
    QString m_error;
};

class LazySecureStore final : public SecureStore {
public:
    explicit LazySecureStore(QString libraryPath);
    ~LazySecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    bool loaded() const { return m_store != nullptr; }
    QString loadError() const { return m_library.error(); }

private:
    SecureStore* store();

    PluginLibrary m_library;
    std::unique_ptr<SecureStore> m_store;
};

class LazyGeolocator final : public Geolocator {
    Q_OBJECT
public:
    explicit LazyGeolocator(QString libraryPath, QObject* parent = nullptr);
    ~LazyGeolocator() override;

    bool serviceEnabled() const override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<std::optional<GeoPoint>> currentPosition(std::chrono::milliseconds timeout) override;
    std::optional<GeoPoint> lastKnownPosition() const override;
    void startUpdates() override;
    void stopUpdates() override;

    bool loaded() const { return m_geolocator != nullptr; }
    QString loadError() const { return m_library.error(); }

private:
    Geolocator* geolocator() const;

    mutable PluginLibrary m_library;
    mutable std::unique_ptr<Geolocator> m_geolocator;
};
