#pragma once

// The device's image picker as the kit's photo picking and the platform's plug-ins see it.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

// What the user is asked for: at most `limit` images (a picker that cannot cap the count lets the
// caller take the first ones), scaled where the picker can so that neither side exceeds `maxSide`.
struct PhotoRequest {
    int limit = 1;
    double maxSide = 1080;
};

// A chosen image file: its path, and its content when the platform hands that over itself (empty:
// the app reads the file).
struct PickedFile {
    QString path;
    QByteArray bytes;
};

// Image files chosen by the user, in the picker's order. An empty list: cancelled.
class PhotoPicker {
public:
    virtual ~PhotoPicker() = default;
    virtual QCoro::Task<QList<PickedFile>> pickImages(PhotoRequest request) = 0;
};
