/*
 * Builds the request from the URL and fills in its header and attributes; sending it is left to
 * the caller.
 */
#include "kit/map/outside_request.h"

QNetworkRequest outsideRequest(const QUrl& url, QLatin1StringView userAgent)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", QByteArray(userAgent.data(), userAgent.size()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Manual keeps stored cookies out of the request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}
