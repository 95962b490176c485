// The screen gallery's sets of the bookings feature: the booking detail in both modes and while
// queued, the reschedule sheet, my bookings and its empty state.

#include "tools/gallery/gallery.h"

#include "screens/bookings/booking_detail_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "screens/bookings/reschedule_sheet.h"
#include "screens/bookings/booking_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// The detail is tall: the whole page fits the picture.
constexpr int detailHeight = 1500;

// Draws one picture per variant. Every variant gets a fresh ScreenFrame, so the user and the
// queued state of one never carry over into the next.
void detailSet(bool dark, bool russian, int width)
{
    struct Variant {
        const char* name;
        const char* user;
        const char* booking;
        bool queued;
    };
    for (const Variant& v : {Variant{"booking_detail_work", bookingfix::director, "b1", false},
                             Variant{"booking_detail_client", bookingfix::client, "b1", false},
                             Variant{"booking_detail_queued", bookingfix::director, "offline-1", true}}) {
        ScreenFrame s;
        s.dark = dark;
        // A variant whose fixture does not load is skipped without a picture, and the loop goes on
        // with the others.
        if (!bookingfix::load(s, v.user, v.queued))
            continue;
        gallery::prepare(s, dark, russian);
        s.show(new BookingDetailScreen(*s.f.store, QString::fromLatin1(v.booking)), QSize(width, detailHeight));
        gallery::save(s, QString::fromLatin1(v.name), dark, russian, width);
    }
}

void rescheduleSet(bool dark, bool russian, int width)
{
    ScreenFrame s;
    // Salon p1 and booking b1 must be in the loaded fixture, since both lookups are dereferenced
    // below without a test.
    if (!bookingfix::load(s, bookingfix::director))
        return;
    gallery::prepare(s, dark, russian);
    auto* detail = s.show(new BookingDetailScreen(*s.f.store, u"b1"_s), QSize(width, 820));
    RescheduleSheet* sheet = showRescheduleSheet(detail, *s.f.store, *s.f.store->salonById(u"p1"_s),
                                                 *s.f.store->bookingById(u"b1"_s));
    (void)QTest::qWaitFor([sheet] { return !sheet->isLoading(); });
    // The day is picked once loading has ended, and the times are read only after that. Index 2 is
    // the third time shown, so the sheet is pictured with a choice made.
    sheet->chooseDay(QDate(2025, 3, 6));
    sheet->chooseTime(sheet->shownTimes().value(2));
    gallery::save(s, u"reschedule"_s, dark, russian, width);
}

void myBookingsSet(bool dark, bool russian, int width)
{
    // The picture's name also steers the loop: the ending "empty" clears the bookings and the
    // ending "past" switches the list. Plain "my_bookings" matches neither, so it gets the loaded
    // bookings and showPast(false).
    for (const char* variant : {"my_bookings", "my_bookings_past", "my_bookings_empty"}) {
        const QString name = QString::fromLatin1(variant);
        const bool empty = name.endsWith(u"empty");
        ScreenFrame s;
        if (!bookingfix::load(s, bookingfix::client))
            continue;
        if (empty) {
            // The fixture is already loaded here, so the emptied list needs another sync to reach
            // the store before the screen is built.
            s.f.state.insert(u"bookings"_s, QJsonArray());
            s.f.sync();
        }
        gallery::prepare(s, dark, russian);
        auto* screen = s.show(new MyBookingsScreen(*s.f.store), QSize(width, 820));
        screen->showPast(name.endsWith(u"past"));
        gallery::save(s, name, dark, russian, width);
    }
}

} // namespace

QList<gallery::Set> bookingsGallery()
{
    // These are names of sets, not of pictures: "booking_detail" saves three pictures, each under
    // its variant's name.
    return {
        {"booking_detail", detailSet},
        {"reschedule", rescheduleSet},
        {"my_bookings", myBookingsSet},
    };
}
