#pragma once

// Industries and their services, reviews, and the own place's services and page: what these
// operations take and give, and a facade over the store that reaches them (store.catalogueOps()).

#include "core/booking.h"
#include "core/industry.h"
#include "core/salon.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppStore;

// The industries the server offers and the services of their catalogue.
struct IndustryCatalogue {
    // The known industries when the server lists none.
    QList<Industry> industries;
    QList<Service> services;
};

struct ReviewDraft {
    bool anonymous = false;
    QString comment;
    // Picture texts as the photo picker gives them.
    QStringList photos;
    int stars = 5;
    // The reviewed master; none for a review of the place.
    std::optional<Worker> worker;
};

// One service of the own place as the service sheet edits it.
struct ServiceDraft {
    // None: a new service.
    std::optional<QString> id;
    QString title;
    int duration = 60;
    qint64 price = 0;
    // {"hourly": false}, or {"hourly": true, "minMinutes", "stepMinutes", "maxMinutes"}.
    QJsonObject rental;
};

// Each call returns the store's own task, so the facade may be a temporary.
class CatalogueOps {
public:
    explicit CatalogueOps(AppStore& store) : m_store(store) {}

    // None when the catalogue could not be had (no connection, a refusal, a reply of the wrong shape).
    QCoro::Task<std::optional<IndustryCatalogue>> industryCatalogue() const;
    QCoro::Task<std::optional<QString>> addReview(Booking booking, ReviewDraft review) const;
    QCoro::Task<bool> setSalonServices(QList<Service> services) const;
    QCoro::Task<bool> saveSalonService(ServiceDraft service) const;
    // Saves page fields (name, hours, photos, position...) of one of the user's places, named by the id
    // the editor was opened with: false without the right, for a place the user no longer has, or
    // when the server did not take it.
    QCoro::Task<bool> saveSalonProfile(QString placeId, QJsonObject fields) const;

private:
    AppStore& m_store;
};
