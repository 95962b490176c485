// The screen gallery's sets of the profile feature: the profile tab of an owner, a team master and
// a client, the favourites, the verification, profiles and workplaces, the master profile, both
// review lists, the notifications and the blocked users.

#include "tools/gallery/gallery.h"

#include "core/app_store.h"
#include "screens/profile/blocked_screen.h"
#include "screens/profile/business_verification_screen.h"
#include "screens/profile/favorites_screen.h"
#include "screens/profile/notifications_screen.h"
#include "screens/profile/professional_profile_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/profile/reviews_screens.h"
#include "screens/profile/work_account_screen.h"
#include "support/test_util.h"
#include "screens/profile/profile_screens.h"
#include "ui/shell/ulvo_app.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using gallery::prepare;
using gallery::save;

namespace {

// The salon state behind every set in this file. p1 and p2 belong to one network and p3 stands
// alone; the favourites and review sets refer to p1 and p3 by id, so those ids have to stay.
const char* const state = R"({
  "services": [
    {"id": "cut", "title": "Женская стрижка", "duration": 60, "price": 1200},
    {"id": "color", "title": "Окрашивание", "duration": 120, "price": 3500},
    {"id": "nails", "title": "Маникюр с покрытием", "duration": 90, "price": 1000}
  ],
  "providers": [
    {"id": "p1", "name": "Салон красоты «Айсулуу»", "city": "Бишкек", "address": "ул. Киевская, 95",
     "category": "Салон красоты", "serviceIds": ["cut", "color", "nails"], "networkId": "n1"},
    {"id": "p2", "name": "Айсулуу на Токтогула", "city": "Бишкек", "address": "ул. Токтогула, 12",
     "category": "Салон красоты", "serviceIds": ["cut", "nails"], "networkId": "n1"},
    {"id": "p3", "name": "Барбершоп «Эрлан»", "city": "Бишкек", "address": "пр. Чуй, 150",
     "category": "Барбершоп", "serviceIds": ["cut"]}
  ],
  "workers": [
    {"id": "w1", "name": "Айгерим Токтогулова", "phone": "+996 555 123 456", "providerId": "p1",
     "services": ["Женская стрижка"], "photos": ["a", "b", "c"]},
    {"id": "w2", "name": "Бермет Асанова", "phone": "+996 700 111 222", "providerId": "p1", "services": ["Маникюр с покрытием"]}
  ],
  "ratings": [
    {"id": "r1", "providerId": "p1", "workerId": "w1", "stars": 5, "clientName": "Жылдыз", "comment": "Спасибо!"}
  ]
})";

// The default answer to /v2/me, with the HTTP status in front of the body. It spreads its entries
// over the different states on purpose of display: a current workplace under review and an
// approved one, and profiles that are active, in need of correction, approved, and deleted with a
// restore date. Organization o1 is also the one the verification set opens.
const char* const platformMe = R"(200 {
  "workplaces": [
    {"organizationId": "o1", "name": "Салон красоты «Айсулуу»", "role": "owner", "current": true,
     "verificationStatus": "pending_review"},
    {"organizationId": "o2", "name": "Барбершоп «Эрлан»", "role": "staff", "verificationStatus": "approved"}
  ],
  "profiles": [
    {"id": "c1", "type": "client", "status": "active", "createdAt": "2024-11-02T08:00:00Z"},
    {"id": "m1", "type": "master", "status": "needs_correction", "reason": "Добавьте фото работ"},
    {"id": "s1", "type": "salon", "title": "Салон красоты «Айсулуу»", "status": "approved", "createdAt": "2024-12-10T08:00:00Z"},
    {"id": "s2", "type": "salon", "title": "Айсулуу Kids", "status": "deleted", "restoreUntil": "2025-04-01T08:00:00Z"}
  ],
  "invitations": [
    {"id": "i1", "organizationName": "Студия «Нур»", "role": "branch_admin", "branchNames": ["Центр", "Восток"],
     "expiresAt": "2025-03-12T18:00:00Z"}
  ]
})";

// A store signed in with the given access and platform profile, the gallery's look applied.
void open(ScreenFrame& s, bool dark, bool russian, const char* me, const char* platform = platformMe)
{
    // Two descriptions of the user are set: `me` becomes the fixture's access object, while
    // `platform` is the raw answer of /v2/me. Sets vary these two; the sign-in body below is the
    // same for all of them. Everything is in place before signIn, so requests made by it are
    // already answered.
    s.load();
    prepare(s, dark, russian);
    s.f.state = testutil::obj(state);
    s.f.me = testutil::obj(me);
    s.f.answer("GET", "/v2/me", platform);
    // The answer is registered for every frame, but open does not load it. Sets that need the
    // notices call loadNotices themselves.
    s.f.answer("GET", "/v2/me/notices", R"(200 [
      {"id": "n1", "kind": "booked", "title": "Запись подтверждена", "text": "Салон «Айсулуу» ждёт вас завтра в 11:00",
       "at": "2025-03-05T03:00:00Z"},
      {"id": "n2", "kind": "move", "title": "Визит перенесён", "text": "Маникюр перенесли на 7 марта, 15:00",
       "at": "2025-03-04T09:30:00Z"},
      {"id": "n3", "kind": "canceled", "title": "Визит отменён", "text": "Барбершоп «Эрлан» отменил запись на 6 марта",
       "at": "2025-03-03T12:10:00Z"}
    ])");
    s.f.signIn(R"({"phone":"0555123456","name":"Айгерим Токтогулова","salonRole":"director","providerId":"p1"})");
    // Waits for the platform profile, so screens built after open find it in the store from the
    // start.
    testutil::await(s.f.store->loadPlatformMe());
}

// Draws the profile tab for one kind of account and saves it as `name`. The height of 1500 gives
// the long tab more room than the usual 820.
void profileSets(const char* name, const char* me, bool dark, bool russian, int width,
                 const char* platform = platformMe)
{
    ScreenFrame s;
    open(s, dark, russian, me, platform);
    s.show(new ProfileScreen(*s.f.store), QSize(width, 1500));
    save(s, QString::fromLatin1(name), dark, russian, width);
}

// For screens that fetch their own data after they are shown. The caller builds the screen first
// because its `loaded` check captures the pointer. The wait ends after three seconds at the latest
// and its result is dropped, so a check that never comes true costs time but still gives a
// picture.
template <typename Screen>
Screen* showLoaded(ScreenFrame& s, Screen* screen, int width, const std::function<bool()>& loaded)
{
    s.show(screen, QSize(width, 820));
    (void)QTest::qWaitFor(loaded, 3000);
    return screen;
}

} // namespace

QList<gallery::Set> profileGallery()
{
    // Each entry is a self-contained function that opens its own frame, so sets can be drawn alone
    // or in any order. Some save more than one picture: "profile_client" adds the gate and
    // "favorites" adds the empty list.
    return {
        {"profile_owner",
         [](bool dark, bool russian, int width) {
             profileSets("profile_owner", R"({"salonRole":"director","providerId":"p1","workAccess":"active"})", dark,
                         russian, width);
         }},
        {"profile_master",
         [](bool dark, bool russian, int width) {
             // The default platform answer belongs to an owner, so the master gets one of its own:
             // a single current workplace with the role "staff", and no profiles or invitations.
             profileSets("profile_master", R"({"salonRole":"master","providerId":"p1","workAccess":"active"})", dark,
                         russian, width,
                         R"(200 {"workplaces":[{"organizationId":"o1","name":"Салон красоты «Айсулуу»","role":"staff",
                                                "current":true}]})");
         }},
        {"profile_client",
         [](bool dark, bool russian, int width) {
             // The client side of a build without the desktop flag: an account without a role.
             ScreenFrame s;
             open(s, dark, russian, R"({"providerId":null})", R"(200 {"workplaces":[]})");
             // open has signed in with a director's body, so this second sign-in replaces it with
             // a client who has no role. The favourites and notices come after it, so they are
             // added under the client's sign-in.
             s.f.signIn(R"({"phone":"0555999888","name":"Айпери","providerId":null})");
             s.f.store->toggleFavorite(u"p1"_s);
             s.f.store->toggleFavorite(u"p3"_s);
             testutil::await(s.f.store->loadNotices());
             s.show(new ProfileScreen(*s.f.store), QSize(width, 1500));
             save(s, u"profile_client"_s, dark, russian, width);
             // The same account on the desktop: the business-only gate with the work card.
             ScreenFrame g;
             open(g, dark, russian, R"({"providerId":null})", R"(200 {"workplaces":[]})");
             // The shell takes its screens from this table, which has to be filled before the app
             // is built. Only the profile screens are registered.
             ShellScreens screens;
             addProfileScreens(screens);
             auto* app = new UlvoApp(*g.f.store, screens);
             DS::applyTheme(dark);
             // The whole app is the home of the navigation here, not a single screen, so it is
             // placed, sized and shown by hand instead of through the frame's show.
             g.nav->setHome(app);
             g.nav->resize(width, 820);
             g.nav->show();
             // Brings the shell's opening animations to their end, so the picture does not catch
             // them halfway.
             app->finishAnimations();
             save(g, u"profile_client_gate"_s, dark, russian, width);
         }},
        {"favorites",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"providerId":null})", R"(200 {"workplaces":[]})");
             // One screen serves both pictures. It is first saved with no favourites; then p1 and
             // p3 are toggled in the store and it is saved again without being rebuilt, so the
             // second picture also relies on the screen following the store.
             s.show(new FavoritesScreen(*s.f.store), QSize(width, 820));
             save(s, u"favorites_empty"_s, dark, russian, width);
             s.f.store->toggleFavorite(u"p1"_s);
             s.f.store->toggleFavorite(u"p3"_s);
             save(s, u"favorites"_s, dark, russian, width);
         }},
        {"verification",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"salonRole":"director","providerId":"p1","workAccess":"pending_review"})");
             // The answer has to be registered before the screen asks for o1. The three
             // requirements cover the different rows: the passport is required and has a document,
             // the patent is required and has none, and the lease is optional. The reason matches
             // the missing patent.
             s.f.answer("GET", "/v2/organizations/o1", R"(200 {
               "name": "Салон красоты «Айсулуу»", "verificationStatus": "needs_correction",
               "verification": {"status": "needs_correction", "profileType": "individual_entrepreneur",
                 "fields": {"legalName": "ИП Токтогулова Айгерим", "taxId": "21204199900123"},
                 "reason": "Фото патента нечитаемо, загрузите ещё раз.",
                 "requirements": [{"id": "passport", "title": "Паспорт владельца", "required": true},
                                  {"id": "patent", "title": "Патент или свидетельство ИП", "required": true},
                                  {"id": "lease", "title": "Договор аренды помещения", "required": false}],
                 "documents": [{"id": "d1", "requirement": "passport", "name": "passport.jpg"}]}})");
             auto* screen = new BusinessVerificationScreen(*s.f.store, u"o1"_s);
             showLoaded(s, screen, width, [screen] { return screen->organization().has_value(); });
             // The window grows only after the data has arrived. The form is longer than the 820
             // used by showLoaded, and 1300 gives it more room in the picture.
             s.nav->resize(width, 1300);
             save(s, u"verification"_s, dark, russian, width);
         }},
        {"work_account",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"salonRole":"director","providerId":"p1","workAccess":"active"})");
             // No wait is needed for the platform profile, since open has already loaded it.
             s.show(new WorkAccountScreen(*s.f.store), QSize(width, 1500));
             save(s, u"work_account"_s, dark, russian, width);
         }},
        {"professional",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"salonRole":"master","providerId":"p1","workAccess":"active"})");
             // The portfolio has one visible and one hidden item, so the picture shows both kinds.
             s.f.answer("GET", "/v2/me/professional", R"(200 {
               "displayName": "Айгерим Токтогулова", "bio": "Стрижки и окрашивание, 6 лет опыта.",
               "categories": ["Стрижка", "Окрашивание"], "city": "Бишкек", "status": "approved", "published": true,
               "portfolio": [{"id": "p1", "url": ""}, {"id": "p2", "url": "", "hidden": true}]})");
             auto* screen = new ProfessionalProfileScreen(*s.f.store);
             // The check waits for the very status given in the answer above. If that text
             // changes, this one must follow, or the wait runs its full three seconds.
             showLoaded(s, screen, width, [screen] { return screen->status() == u"approved"; });
             s.nav->resize(width, 1400);
             save(s, u"professional"_s, dark, russian, width);
         }},
        {"my_reviews",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"providerId":null})", R"(200 {"workplaces":[]})");
             // The two reviews differ in every respect the list can show: one is about a master,
             // the other about a salon, anonymous and hidden. Their provider ids, p1 and p3, are
             // places in the state, so the salons can be found by id.
             s.f.answer("GET", "/v2/me/reviews", R"(200 [
               {"id": "r1", "providerId": "p1", "stars": 5, "targetType": "master", "comment": "Айгерим — волшебница!"},
               {"id": "r2", "providerId": "p3", "stars": 3, "targetType": "salon", "anonymous": true, "status": "hidden",
                "comment": "Долго ждала."}])");
             auto* screen = new MyReviewsScreen(*s.f.store);
             showLoaded(s, screen, width, [screen] { return !screen->isLoading(); });
             save(s, u"my_reviews"_s, dark, russian, width);
         }},
        {"work_reviews",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"salonRole":"master","providerId":"p1","workAccess":"active"})");
             // The summary is sent ready-made and has to agree with the reviews below it. Stars of
             // 5, 4 and 5 average 14 / 3, given as 4.66; the two marked "mine", 5 and 4, average
             // 4.5. The third review has no "mine", and the second has neither a comment nor a
             // branch.
             s.f.answer("GET", "/v2/work/reviews", R"(200 {
               "summary": {"count": 3, "mineCount": 2, "average": 4.66, "mineAverage": 4.5},
               "reviews": [
                 {"clientName": "Жылдыз", "stars": 5, "createdAt": "2025-03-01T05:00:00Z", "workerName": "Айгерим",
                  "branchName": "Центр", "comment": "Лучшая стрижка за последние годы, спасибо!",
                  "reply": {"text": "Спасибо, ждём снова!"}, "mine": true},
                 {"clientName": "Мээрим", "stars": 4, "createdAt": "2025-02-20T05:00:00Z", "workerName": "Айгерим", "mine": true},
                 {"clientName": "Азамат", "stars": 5, "createdAt": "2025-02-11T05:00:00Z", "workerName": "Бермет",
                  "comment": "Быстро и аккуратно."}]})");
             auto* screen = new WorkReviewsScreen(*s.f.store);
             showLoaded(s, screen, width, [screen] { return screen->reply().has_value(); });
             save(s, u"work_reviews"_s, dark, russian, width);
         }},
        {"notifications",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"providerId":null})", R"(200 {"workplaces":[]})");
             // The notices are loaded before the screen is built, so no wait is needed after
             // showing it.
             testutil::await(s.f.store->loadNotices());
             s.show(new NotificationsScreen(*s.f.store), QSize(width, 820));
             save(s, u"notifications"_s, dark, russian, width);
         }},
        {"blocked",
         [](bool dark, bool russian, int width) {
             ScreenFrame s;
             open(s, dark, russian, R"({"providerId":null})", R"(200 {"workplaces":[]})");
             s.f.answer("GET", "/v2/blocks", R"(200 [{"id": "b1", "title": "Барбершоп «Эрлан»"}, {"id": "b2", "title": "Нурлан"}])");
             auto* screen = new BlockedScreen(*s.f.store);
             // An empty optional means the list has not arrived, which is different from a list
             // with nothing in it, so the wait tests for a value and not for entries.
             showLoaded(s, screen, width, [screen] { return screen->blocks().has_value(); });
             save(s, u"blocked"_s, dark, russian, width);
         }},
    };
}
