/*
 * Gathers what the specialist page shows and words its short texts, without touching a widget.
 * masterPage first settles which record of the specialist counts, and the reviews, rating,
 * services and works then derive from that one; the text helpers keep no state and take the
 * language as a flag.
 */
#include "screens/client/master_logic.h"

#include "core/app_store.h"
#include "core/format.h"
#include "screens/client/booking_texts.h"

using namespace Qt::StringLiterals;
namespace t = txt::booking;

namespace booking {

MasterPage masterPage(const AppStore& store, const Worker& given, const Salon& salon)
{
    MasterPage page;
    page.specialist = given;
    // When no id matches, the given copy stays, so a specialist the store does not list still gets
    // a page.
    for (const Worker& w : store.workers()) {
        if (w.id == given.id) {
            page.specialist = w;
            break;
        }
    }
    page.reviews = store.reviewsOfWorker(page.specialist);
    page.rating = store.ratingOfWorker(page.specialist);
    for (const Service& s : salon.services) {
        if (page.specialist.services.contains(s.title))
            page.services.append(s);
    }
    page.works = page.specialist.photos;
    for (const Review& r : std::as_const(page.reviews))
        page.works.append(r.photos);
    page.showsMenu = store.signedIn() && !store.workMode();
    return page;
}

QString experienceText(int years, bool ru)
{
    // The empty result makes the header leave the line out.
    if (years <= 0)
        return {};
    // Russian needs three forms, as for 1, 2 and 5 years.
    const QString word = plural(years, ru, u"год"_s, u"года"_s, u"лет"_s, u"year"_s, u"years"_s);
    return ru ? u"Опыт "_s + QString::number(years) + u' ' + word : QString::number(years) + u' ' + word + u" of experience"_s;
}

QString masterServiceDuration(const Service& service, bool ru)
{
    return service.hourly ? t::hourly(ru) : t::minutes(service.duration, ru);
}

QString masterButton(bool choose, const Salon& salon, bool ru)
{
    if (choose)
        return t::choose(ru);
    return ru ? u"Записаться "_s + salon.industry->toSpecialist : u"Book with this specialist"_s;
}

} // namespace booking
