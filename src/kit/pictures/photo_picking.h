#pragma once

// Photos from the user's device as the picture texts that travel to the server:
// "data:image/jpeg;base64," followed by a real JPEG. Every picked file is decoded within the kit's
// picture limits, turned upright, scaled down to the caller's longest side, flattened onto white
// and encoded again, so nothing of the original file (its format, its metadata with any position)
// leaves the device.

#include "base/photo_picker.h"
#include "kit/pictures/picture_decode.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace photo {

// Picked files larger than this are refused before they are read.
inline constexpr qint64 maxFileBytes = 30LL * 1024 * 1024;
// What a picked file may hold: camera photos beyond the limits of pictures from outside (up to
// the kit's side and 64 megapixels), decoded straight at the size sent.
inline constexpr DataImage::Limits pickedLimits{maxFileBytes, DataImage::maxSide,
                                                qint64(DataImage::maxSide) * DataImage::maxSide};
inline constexpr QLatin1StringView dataPrefix{"data:image/jpeg;base64,"};

// The picture text of image bytes; none when they are not a picture or break a limit. Neither side
// of the result exceeds maxSide (pictures are never scaled up).
std::optional<QString> jpegDataText(const QByteArray& bytes, int maxSide);
// The same for a picked file: its bytes when the platform handed them over, else the file read.
std::optional<QString> jpegDataText(const PickedFile& file, int maxSide);

// The device's picker that pickPhotos asks; none until the app (through the platform layer) or a
// test sets one. Not owned.
PhotoPicker* picker();
void setPicker(PhotoPicker* picker);

} // namespace photo

// Lets the user choose up to `limit` images through the device's picker and returns their
// picture texts in the picker's order, at most `limit` of them. Never fails: a cancelled picker,
// no picker, or any file that cannot be read or decoded gives an empty list. The files are read
// and converted off the event loop.
QCoro::Task<QStringList> pickPhotos(int limit, double maxSide = 1080);
