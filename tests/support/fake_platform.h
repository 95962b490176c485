/*
 * Stands in for platform services with objects whose answers are plain public fields. A test sets
 * those fields, runs the code under test, then reads back the recorded calls and counters. Events
 * from the platform are played by calling methods such as deliver(), move() or setDark(), which
 * emit the interface's signals synchronously.
 */
#pragma once

// Fakes of the platform services for widget tests (header-only; link ulvo_ui).

#include "ui/platform/platform.h"

#include <QtCore/QStringList>

#include <functional>
#include <stdexcept>

class FakeUrlLauncher final : public UrlLauncher {
public:
    QStringList handlers;  // schemes other than http(s) that "have" a handler
    bool openSucceeds = true;
    QList<QUrl> opened;    // every open() call, refused or not

    bool canOpen(const QString& scheme) const override
    {
        // Only the asked scheme is lowered, so entries in handlers must be lower case: "TEL"
        // matches "tel", but an entry "TEL" is not found.
        const QString s = scheme.toLower();
        return s == u"https" || s == u"http" || handlers.contains(s);
    }
    bool open(const QUrl& url) override
    {
        // Recorded before the outcome is known, so refused URLs can be checked too.
        opened.append(url);
        return openSucceeds && canOpen(url.scheme());
    }
};

class FakeLinkSource final : public LinkSource {
public:
    std::optional<QUrl> initial;
    // Reading does not use the link up; repeated calls give the same one until the test changes
    // it.
    std::optional<QUrl> initialLink() const override { return initial; }
    void deliver(const QUrl& link) { Q_EMIT linkReceived(link); }
};

class FakePhotoPicker final : public PhotoPicker {
public:
    QList<PickedFile> next;      // what the next pick returns
    bool fails = false;          // the next picks throw, as a platform error would
    QList<PhotoRequest> calls;   // the request of each call
    QCoro::Task<QList<PickedFile>> pickImages(PhotoRequest request) override
    {
        // Recorded ahead of the throw, so a failing pick still counts as a call. The exception is
        // kept in the task and reaches the caller at co_await.
        calls.append(request);
        if (fails)
            throw std::runtime_error("picker failed");
        // A copy: GCC 12 moves a member named in co_return, which would empty `next`.
        QList<PickedFile> picked = next;
        co_return picked;
    }
};

class FakeGeolocator final : public Geolocator {
public:
    bool enabled = true;
    LocationPermission permission = LocationPermission::granted;
    LocationPermission answer = LocationPermission::granted;  // what a request gives
    std::optional<GeoPoint> position;
    std::optional<GeoPoint> last;
    int requests = 0;
    bool updating = false;
    bool settingsPages = false;
    int appSettingsOpened = 0;
    int locationSettingsOpened = 0;

    bool serviceEnabled() const override { return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++requests;
        // The answer becomes the current state, so a later checkPermission() agrees with it.
        permission = answer;
        co_return answer;
    }
    QCoro::Task<std::optional<GeoPoint>> currentPosition(std::chrono::milliseconds) override { co_return position; }
    std::optional<GeoPoint> lastKnownPosition() const override { return last; }
    void startUpdates() override { updating = true; }
    void stopUpdates() override { updating = false; }
    bool hasSettingsPages() const override { return settingsPages; }
    // The && skips the increment when there are no settings pages, so the counter holds successful
    // openings only.
    bool openAppSettings() override { return settingsPages && ++appSettingsOpened; }
    bool openLocationSettings() override { return settingsPages && ++locationSettingsOpened; }
    void move(const GeoPoint& p, std::optional<double> speed = {}, std::optional<double> heading = {})
    {
        // Emits whether or not updates were started; a test that cares must look at updating.
        Q_EMIT positionUpdated({p, speed, heading});
    }
};

class FakeShare final : public Share {
public:
    QStringList shared;
    void share(const QString& text) override { shared.append(text); }
};

class FakeAppearance final : public Appearance {
public:
    bool dark = false;
    bool reduce = false;
    bool systemDark() const override { return dark; }
    bool reduceMotion() const override { return reduce; }
    void setDark(bool d)
    {
        // Set before the signal, because a slot will read systemDark() again.
        dark = d;
        Q_EMIT systemDarkChanged();
    }
    void setReduce(bool r)
    {
        reduce = r;
        Q_EMIT reduceMotionChanged();
    }
};
