#pragma once

// The Linux plug-ins' services other than links and the key store.

#include "ui/platform/platform.h"

#include <functional>

class DesktopUrlLauncher final : public UrlLauncher {
public:
    // `hasHandler(scheme)`: a handler is registered; by default, the desktop's mimeapps data.
    explicit DesktopUrlLauncher(std::function<bool(const QString&)> hasHandler = {});
    bool canOpen(const QString& scheme) const override;
    bool open(const QUrl& url) override;

private:
    std::function<bool(const QString&)> m_hasHandler;
};

// The file dialog: it cannot cap the count or scale, and hands over paths only (the app reads
// and checks the files off the event loop).
class DesktopPhotoPicker final : public PhotoPicker {
public:
    QCoro::Task<QList<PickedFile>> pickImages(PhotoRequest request) override;
};

class DesktopShare final : public Share {
public:
    void share(const QString& text) override;
};
