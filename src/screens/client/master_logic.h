#pragma once

// The master page apart from its widgets: the specialist as the store knows him now, his reviews,
// rating, services and works, and the page's texts.

#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class AppStore;

namespace booking {

struct MasterPage {
    // The store's record of the specialist, else the one the page was opened with.
    Worker specialist;
    // Newest first.
    QList<Review> reviews;
    double rating = 0;
    // The place's services whose title the specialist lists, in the place's order.
    QList<Service> services;
    // The specialist's photos, then those of each review.
    QStringList works;
    // The report menu: signed in, outside work mode.
    bool showsMenu = false;
};

MasterPage masterPage(const AppStore& store, const Worker& given, const Salon& salon);

// "Опыт N лет" / "N years of experience"; empty for no experience.
QString experienceText(int years, bool ru);
// "<duration> мин" / "<duration> min", or "почасовая" / "hourly".
QString masterServiceDuration(const Service& service, bool ru);
// "Выбрать" / "Choose" inside the wizard, else "Записаться " + the industry's toSpecialist word /
// "Book with this specialist".
QString masterButton(bool choose, const Salon& salon, bool ru);

} // namespace booking
