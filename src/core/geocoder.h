#pragma once

// Addresses and positions from an outside geocoding service that speaks the OpenStreetMap
// Nominatim protocol ("/reverse", "/search"). It has its own network client: no token, no
// cookies, one User-Agent. Requests go one at a time, a second apart from the end of the one
// before, and recent answers are kept (the public service's usage policy); a newer ask of the
// same kind replaces one still waiting its turn. A refusal (429, 403) pauses every request for the
// wait the service asks for (base/retry_after.h); asks meanwhile fail at once.

#include "base/geo_point.h"
#include "base/turn_queue.h"
#include "core/clock.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QLatin1StringView>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

struct GeoAddress {
    QString city;
    QString district;
    // Street and house number, e.g. "ул. Ленина, 5".
    QString street;

    bool operator==(const GeoAddress&) const = default;
};

class Geocoder : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1StringView userAgent{"Ulvo/1.0 (jor.kestravon)"};
    // Each limit covers the whole exchange, body included.
    static constexpr std::chrono::milliseconds reverseLimit{8000};
    static constexpr std::chrono::milliseconds searchLimit{6000};
    // The least time from the end of one request to the start of the next.
    static constexpr std::chrono::milliseconds spacing{1000};
    // Answers kept for asking again: how many, and for how long.
    static constexpr int keptAnswers = 64;
    static constexpr std::chrono::minutes keptFor{30};
    // The environment variable that wins over the "ulvo.geocoderBase" setting.
    static constexpr const char* baseEnv = "ULVO_GEOCODER_BASE";

    explicit Geocoder(Clock& clock, const QString& baseUrl = defaultBaseUrl(), QObject* parent = nullptr);
    ~Geocoder() override;

    static QString defaultBaseUrl();
    QString baseUrl() const { return m_baseUrl; }
    // https, or http on a loopback host; any other base sends nothing.
    void setBaseUrl(const QString& url);

    // City, district and street line of a point; nullopt for every failure, for a reply without
    // an address, and for an ask replaced by a newer one while it waited its turn.
    QCoro::Task<std::optional<GeoAddress>> reverse(double lat, double lon);
    // The position of the first match of a typed address; nullopt as above and for no match.
    QCoro::Task<std::optional<GeoPoint>> search(QString text);

    // The service refused and its pause has not passed: nothing is sent.
    bool isPaused() const;

    // Reading the replies; nullopt for a reply of the wrong shape.
    static std::optional<GeoAddress> readAddress(const QJsonValue& reply);
    static std::optional<GeoPoint> readPosition(const QJsonValue& reply);
    // "улица Ленина" and "Ленина улица" become "ул. Ленина"; likewise проспект, переулок, бульвар.
    static QString tidyStreet(const QString& street);

private:
    enum Kind { reverseKind = 0, searchKind = 1 };
    struct Answer {
        QDateTime at;
        QJsonValue value;
    };

    QCoro::Task<std::optional<QJsonValue>> exchange(int kind, QString path, QList<QPair<QString, QString>> query,
                                                    std::chrono::milliseconds limit);
    std::optional<QJsonValue> keptAnswer(const QString& url) const;
    void keepAnswer(const QString& url, const QJsonValue& value);
    // The spacing after a request has passed: the next waiter's turn.
    void turnFree();

    Clock& m_clock;
    QString m_baseUrl;
    QNetworkAccessManager* m_client = nullptr;
    std::unique_ptr<ClockTimer> m_spacingTimer;
    // A request is running or the spacing after it, or the turn was given to a waiter not yet started.
    bool m_busy = false;
    TurnQueue m_turns;
    QHash<QString, Answer> m_answers;
    // The end of the pause a refusal asked for (the clock's time); invalid when none was asked.
    QDateTime m_pausedUntil;
};
