#pragma once

// Cookies would identify the user beside the token: the app's network clients keep and send none.

#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>

class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};
