/*
 * Holds the JSON the staff screen tests run on and the sign-in that goes with it. A test parses
 * `state` into the frame and loads it, then calls signIn, which scripts the organisation's answers
 * and signs the account in; the screen is shown last. An answer given after signIn for the same
 * path takes its place, which is how a test looks at the page as another role. Records are tied
 * together by ids, names and phones across the constants, and tests assert sums and positions
 * taken from them, so a changed record has to be followed through all of them.
 */
#pragma once

// A network of two branches with a team of every role, services with an hourly one, a month of
// finished visits, one saved payout, reviews and work photos; the organisation behind it with
// members of every role and status and two invitations. "Now" is the fixture's 5 March 2025,
// 10:00; the user is Алия (0555 123 456), the director of p1 and the organisation's owner.

#include "screens/screen_fixture.h"

namespace staffstate {

// The visits are chosen for their March sums. w1 has b1, b2 and b3: 3500 + 1300 + 3500 = 8300, and
// 40 % of it is 3320. w2 has 3000, so 1050 + 15000 fixed + 2000 bonus - 500 penalty = 17550, the
// saved payout. w3 gets 650 of 1300. b7 falls in February and b8 is canceled, so neither counts in
// March. b3 names its worker by id where the others use the name, so both ways of matching are
// exercised. The order of the workers matters too: a payroll test removes w3 by its index 3.
inline const char* const state = R"({
  "services": [
    {"id": "s1", "title": "Женская стрижка", "duration": 60, "price": 1200},
    {"id": "s2", "title": "Окрашивание", "duration": 120, "price": 3500},
    {"id": "s3", "title": "Маникюр с покрытием", "duration": 90, "price": 1500},
    {"id": "s4", "title": "Аренда кресла", "duration": 60, "price": 600, "hourly": true, "minMinutes": 60,
     "stepMinutes": 30, "maxMinutes": 480},
    {"id": "s5", "title": "Педикюр", "duration": 90, "price": 1800},
    {"id": "s6", "title": "Коррекция бровей", "duration": 30, "price": 600},
    {"id": "s7", "title": "Чистка зубов", "duration": 60, "price": 3000, "industry": "dental"}
  ],
  "providers": [
    {"id": "p1", "name": "Салон «Айсулуу»", "networkId": "n1", "serviceIds": ["s1", "s2", "s3", "s4"],
     "priceOverrides": {"s1": 1300},
     "schedule": {"mon": {"open": "09:00", "close": "20:00", "breakStart": "13:00", "breakEnd": "14:00"},
                  "tue": {"open": "09:00", "close": "20:00", "breakStart": "13:00", "breakEnd": "14:00"},
                  "wed": {"open": "09:00", "close": "20:00", "breakStart": null, "breakEnd": null},
                  "thu": {"open": "09:00", "close": "20:00", "breakStart": null, "breakEnd": null},
                  "fri": {"open": "09:00", "close": "21:00", "breakStart": null, "breakEnd": null},
                  "sat": {"open": "10:00", "close": "18:00", "breakStart": null, "breakEnd": null}}},
    {"id": "p2", "name": "Айсулуу на Чуй", "networkId": "n1", "serviceIds": ["s1", "s3"]},
    {"id": "p3", "name": "Айсулуу в Оше", "networkId": "n1"}
  ],
  "workers": [
    {"id": "w0", "name": "Алия Касымова", "phone": "0555123456", "providerId": "p1", "salonRole": "director",
     "payPercent": 0, "payFixed": 40000},
    {"id": "w1", "name": "Айгерим Токтогулова", "phone": "+996 555 000 011", "providerId": "p1",
     "salonRole": "master", "services": ["Женская стрижка", "Окрашивание"], "payPercent": 40,
     "photos": ["/uploads/a.jpg", "/uploads/b.jpg", "/uploads/c.jpg"]},
    {"id": "w2", "name": "Бермет Асанова", "phone": "+996 555 000 012", "providerId": "p1", "salonRole": "admin",
     "services": ["Маникюр с покрытием"], "payPercent": 35, "payFixed": 15000},
    {"id": "w3", "name": "Эрлан Жумабеков", "providerId": "p1", "salonRole": "master",
     "services": ["Женская стрижка"], "payPercent": 50},
    {"id": "w4", "name": "Нуриза Сыдыкова", "phone": "+996 555 000 013", "providerId": "p2", "salonRole": "master",
     "services": ["Маникюр с покрытием", "Женская стрижка"]}
  ],
  "ratings": [
    {"id": "r1", "providerId": "p1", "workerId": "w1", "stars": 5, "clientName": "Жылдыз", "createdAt": "2025-03-01T05:00:00Z"},
    {"id": "r2", "providerId": "p1", "workerId": "w1", "stars": 4, "clientName": "Мээрим", "createdAt": "2025-02-20T05:00:00Z"},
    {"id": "r3", "providerId": "p1", "workerId": "w2", "stars": 5, "clientName": "Элина", "createdAt": "2025-02-10T05:00:00Z"}
  ],
  "bookings": [
    {"id": "b1", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-03-01T04:00:00Z", "status": "completed",
     "worker": "Айгерим Токтогулова", "clientName": "Жылдыз Абдыкадырова", "paidAmount": 3500},
    {"id": "b2", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-03-03T05:00:00Z", "status": "completed",
     "worker": "Айгерим Токтогулова", "clientName": "Мээрим Турсунова", "paidAmount": 1300},
    {"id": "b3", "providerId": "p1", "serviceIds": ["s2"], "startAt": "2025-03-04T08:00:00Z", "status": "completed",
     "worker": "w1", "clientName": "Элина Осмонова", "paidAmount": 3500},
    {"id": "b4", "providerId": "p1", "serviceIds": ["s3"], "startAt": "2025-03-02T06:00:00Z", "status": "completed",
     "worker": "Бермет Асанова", "clientName": "Айпери Садыкова", "paidAmount": 1500},
    {"id": "b5", "providerId": "p1", "serviceIds": ["s3"], "startAt": "2025-03-04T10:00:00Z", "status": "completed",
     "worker": "Бермет Асанова", "clientName": "Тимур Бекмуратов", "paidAmount": 1500},
    {"id": "b6", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-03-03T09:00:00Z", "status": "completed",
     "worker": "Эрлан Жумабеков", "clientName": "Азамат Исаков", "paidAmount": 1300},
    {"id": "b7", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-02-20T05:00:00Z", "status": "completed",
     "worker": "Айгерим Токтогулова", "clientName": "Жылдыз Абдыкадырова", "paidAmount": 1300},
    {"id": "b8", "providerId": "p1", "serviceIds": ["s1"], "startAt": "2025-03-04T05:00:00Z", "status": "canceled",
     "worker": "Айгерим Токтогулова", "clientName": "Айдай", "paidAmount": 1300}
  ],
  "payrolls": [
    {"id": "pay1", "providerId": "p1", "workerId": "w2", "workerName": "Бермет Асанова", "period": "2025-03",
     "revenue": 3000, "completedBookings": 2, "percent": 35, "fixed": 15000, "bonus": 2000, "penalty": 500,
     "payout": 17550, "comment": "Премия за выходные", "createdAt": "2025-03-05T03:00:00Z"}
  ]
})";

// The access `me` with a role and a branch but no permissions object, so nothing here widens or
// narrows what the role gives.
inline const char* const director = R"({"salonRole":"director","providerId":"p1"})";
// The phone ties the account to worker w0, and to member m0, where the same number is written
// +996555123456. Tests for another person pass an account with that worker's phone.
inline const char* const user = R"({"phone":"0555123456","name":"Алия","salonRole":"director","providerId":"p1"})";
// Unlike `members`, this text already starts with the status, so it goes to answer() as it is. The
// current workplace names o1, the organisation the paths in signIn are written for.
inline const char* const workplace =
    R"(200 {"workplaces":[{"role":"owner","current":true,"organizationId":"o1","name":"Салон «Айсулуу»"}]})";

// The organisation's members: the owner (the user), a manager, a branch admin, a blocked master, a
// dismissed one; an invitation waiting and one declined.
inline const char* const members = R"({
  "members": [
    {"id": "m0", "workerId": "w0", "name": "Алия Касымова", "phone": "+996555123456", "role": "owner", "status": "active"},
    {"id": "m1", "workerId": "w1", "name": "Айгерим Токтогулова", "phone": "+996555000011", "role": "manager",
     "status": "active", "branchIds": []},
    {"id": "m2", "workerId": "w2", "name": "Бермет Асанова", "phone": "+996555000012", "role": "branch_admin",
     "status": "active", "branchIds": ["p1"],
     "access": {"bookings": true, "clients": true, "services": true, "reports": false, "payroll": false,
                "page": true, "team": true}},
    {"id": "m3", "workerId": "w4", "name": "", "phone": "+996555000013", "role": "staff", "status": "suspended",
     "branchIds": ["p2"], "access": {"bookings": false, "clients": false}},
    {"id": "m4", "workerId": "w9", "name": "Уволенный", "phone": "+996555000099", "role": "staff", "status": "terminated"}
  ],
  "invitations": [
    {"id": "i1", "phone": "+996700123456", "role": "staff", "status": "pending"},
    {"id": "i2", "phone": "+996700654321", "role": "manager", "status": "declined"}
  ]
})";

// Signs the frame in as the director (or as `user` with the access `me`) with the owner's
// workplace of the organisation o1.
inline void signIn(ScreenFrame& s, const char* me = director, const char* account = user)
{
    // Set before the sign-in below, so that the account comes in with this access already in
    // place.
    s.f.me = testutil::obj(me);
    s.f.answer("GET", "/v2/me", workplace);
    // `members` is a bare body, so the status is put in front here. The QByteArray is needed for
    // the +, as two char pointers can't be added.
    s.f.answer("GET", "/v2/organizations/o1/members", QByteArray("200 ") + members);
    // The role in this answer is the viewer's role in the organisation, separate from the
    // salonRole in `me`. It is the owner's whatever account is passed, so a test for another role
    // answers this path again after signIn.
    s.f.answer("GET", "/v2/organizations/o1", R"(200 {"id":"o1","myRole":"owner"})");
    // Last, so that any request the sign-in sets off finds its answer ready.
    s.f.signIn(account);
}

} // namespace staffstate
