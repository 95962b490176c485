#pragma once

// Requests to the outside services of the maps (tiles, routes): they carry their User-Agent and
// nothing else that identifies the user.

#include <QtCore/QLatin1StringView>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

// No token, no cookies sent or kept, redirects only within the same origin.
QNetworkRequest outsideRequest(const QUrl& url, QLatin1StringView userAgent);
