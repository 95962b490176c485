#include "kit/pictures/photo_picking.h"

#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace photo {

std::optional<QString> jpegDataText(const QByteArray& bytes, int maxSide)
{
    if (maxSide < 1)
        return std::nullopt;
    // Fitted inside maxSide × maxSide while decoding, never enlarged.
    const QImage picture =
        DataImage::decode(bytes, PictureTarget{QSize(maxSide, maxSide), PictureFit::contain, 1}, pickedLimits);
    if (picture.isNull())
        return std::nullopt;
    // A new image: none of the source's text or colour metadata comes along.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(QPoint(0, 0), picture);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(flat))
        return std::nullopt;
    return dataPrefix + QString::fromLatin1(jpeg.toBase64());
}

std::optional<QString> jpegDataText(const PickedFile& file, int maxSide)
{
    if (!file.bytes.isEmpty())
        return file.bytes.size() > maxFileBytes ? std::nullopt : jpegDataText(file.bytes, maxSide);
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxFileBytes)
        return std::nullopt;
    // A file that grew since it was measured is refused too.
    const QByteArray bytes = f.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return std::nullopt;
    return jpegDataText(bytes, maxSide);
}

namespace {
PhotoPicker* currentPicker = nullptr;
}

PhotoPicker* picker()
{
    return currentPicker;
}

void setPicker(PhotoPicker* picker)
{
    currentPicker = picker;
}

} // namespace photo

namespace {

// Every file's picture text, or nothing when any of them fails.
QStringList convertAll(const QList<PickedFile>& files, int maxSide)
{
    QStringList out;
    for (const PickedFile& f : files) {
        std::optional<QString> text = photo::jpegDataText(f, maxSide);
        if (!text)
            return {};
        out.append(std::move(*text));
    }
    return out;
}

} // namespace

QCoro::Task<QStringList> pickPhotos(int limit, double maxSide)
{
    PhotoPicker* picker = photo::picker();
    if (!picker || limit < 1 || !(maxSide >= 1))
        co_return QStringList();
    QList<PickedFile> files;
    try {
        files = co_await picker->pickImages({limit, maxSide});
    } catch (...) {
        co_return QStringList();
    }
    if (files.size() > limit)
        files.resize(limit);
    if (files.isEmpty())
        co_return QStringList();
    const int side = int(std::min(std::floor(maxSide), double(DataImage::maxSide)));
    try {
        // A named future: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<QStringList> converting = QtConcurrent::run(convertAll, std::move(files), side);
        co_return co_await converting;
    } catch (...) {
    }
    co_return QStringList();
}
