// The account platform's calls of the profile screens: invitations, the workplace, profiles and
// their deletion, the master's profile and portfolio, reviews, blocks and the business
// verification. Each sends one request with its ids as single path segments and reads its reply.

#include "core/app_store.h"
#include "core/ops_account.h"
#include "core/ops_organization.h"
#include "core/ops_verification.h"

#include "store_fixture.h"
#include "support/test_util.h"

#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using testutil::await;
using testutil::json;

namespace {

// "-" for success, "offline" for no usable answer, else the refusal's code or "refused".
QString outcome(const std::optional<CallError>& e)
{
    if (!e)
        return u"-"_s;
    // The three ways to fail, as the tables spell them: the 409 with "invitation_expired" gives
    // that code, a 404 with {} gives "refused", and an HTML 502 or a dropped connection gives
    // "offline".
    return e->refused ? e->code.value_or(u"refused"_s) : u"offline"_s;
}

// Turns a call that returns a value into one line of text. The show function runs only for a
// successful result, so it may rely on having a value; a failure goes through the overload above
// and reads the same as for calls without a value.
template <typename T, typename Show>
QString outcome(const CallResult<T>& r, Show show)
{
    return r.ok() ? show(*r.value) : outcome(std::optional<CallError>(r.error));
}

using Call = std::function<QString(AppStore&)>;

// One call that changes something, with the request it must make. The call returns text rather
// than a task, so that calls of different result types fit in one list.
struct SendRow {
    const char* name;
    Call call;
    const char* method;
    const char* path;  // as sent, encoded
    // A null pointer and "{}" are different expectations: lifting a block sends no body at all,
    // while deleting a rating sends an empty object.
    const char* body;  // JSON, or nullptr for none
};

const QList<SendRow>& sendRows()
{
    // Building the list sends nothing; a lambda makes its request only when a test runs it with a
    // store. The ids hold slashes, spaces, "?" and "#" on purpose: "inv/../1" must go out as
    // inv%2F..%2F1, or the path would resolve to another address.
    static const QList<SendRow> rows{
        {"accept an invitation",
         [](AppStore& s) { return outcome(await(s.accountOps().acceptInvitation(u"inv/../1"_s))); }, "POST",
         "/v2/invitations/inv%2F..%2F1/accept", "{}"},
        {"decline an invitation",
         [](AppStore& s) { return outcome(await(s.accountOps().declineInvitation(u"i 1"_s))); }, "POST",
         "/v2/invitations/i%201/decline", "{}"},
        {"switch the workplace", [](AppStore& s) { return outcome(await(s.accountOps().switchWorkplace(u"o/1"_s))); },
         "POST", "/v2/me/workplace", R"({"organizationId":"o/1"})"},
        {"delete a profile",
         [](AppStore& s) { return outcome(await(s.accountOps().deleteProfile({u"salon/x"_s, u"p?1"_s}, u"0042"_s))); },
         "POST", "/v2/me/profiles/salon%2Fx/p%3F1/delete", R"({"code":"0042"})"},
        {"restore a profile",
         [](AppStore& s) { return outcome(await(s.accountOps().restoreProfile({u"master"_s, u"m1"_s}))); }, "POST",
         "/v2/me/profiles/master/m1/restore", "{}"},
        {"save the master profile",
         [](AppStore& s) {
             // The spaces around the bio are kept in the body. The last argument of the call picks
             // the request: false saves with PUT, true submits with POST to a path of its own.
             ProfessionalDraft d{u"Айгуль"_s, u" о себе "_s, {u"Стрижка"_s}, u"Бишкек"_s, true};
             return outcome(await(s.accountOps().saveProfessionalProfile(d, false)));
         },
         "PUT", "/v2/me/professional",
         R"({"displayName":"Айгуль","bio":" о себе ","categories":["Стрижка"],"city":"Бишкек","published":true})"},
        {"send the master profile for a check",
         [](AppStore& s) {
             // An unset published flag leaves its key out of the body, whereas the empty bio and
             // the empty categories are still sent, as "" and [].
             ProfessionalDraft d{u"Айгуль"_s, QString(), {}, u"Ош"_s, std::nullopt};
             return outcome(await(s.accountOps().saveProfessionalProfile(d, true)));
         },
         "POST", "/v2/me/professional/submit", R"({"displayName":"Айгуль","bio":"","categories":[],"city":"Ош"})"},
        {"a work with the client's consent",
         [](AppStore& s) {
             return outcome(await(s.accountOps().addPortfolioWork({u"data:x"_s, u"Каре"_s, true, true})));
         },
         "POST", "/v2/me/portfolio", R"({"photo":"data:x","caption":"Каре","showsClient":true,"clientConsent":true})"},
        {"no consent is claimed for a photo without a client",
         [](AppStore& s) {
             // Consent is passed as true here, but the photo shows no client, so clientConsent
             // must go out as false.
             return outcome(await(s.accountOps().addPortfolioWork({u"data:x"_s, QString(), false, true})));
         },
         "POST", "/v2/me/portfolio", R"({"photo":"data:x","caption":"","showsClient":false,"clientConsent":false})"},
        {"delete a work", [](AppStore& s) { return outcome(await(s.accountOps().deletePortfolioWork(u"w#1"_s))); },
         "DELETE", "/v2/me/portfolio/w%231", "{}"},
        {"edit a rating",
         [](AppStore& s) {
             // The comment of a rating is trimmed before it goes: "  Хорошо \n" becomes "Хорошо".
             // The bio and the legal name in the other rows are not.
             return outcome(await(s.accountOps().editRating(u"r/2"_s, RatingEdit{4, u"  Хорошо \n"_s, true})));
         },
         "PATCH", "/v2/ratings/r%2F2", R"({"stars":4,"comment":"Хорошо","anonymous":true})"},
        {"delete a rating", [](AppStore& s) { return outcome(await(s.accountOps().deleteRating(u"r1"_s))); },
         "DELETE", "/v2/ratings/r1", "{}"},
        {"lift a block", [](AppStore& s) { return outcome(await(s.accountOps().unblock(u"b/1"_s))); }, "DELETE",
         "/v2/blocks/b%2F1", nullptr},
        {"save the application",
         [](AppStore& s) {
             // Both fields must arrive as typed: the leading space of the name stays, and the tax
             // id remains text, since as a number "0123" would lose its zero.
             VerificationForm form{u"legal_entity"_s, u" ОсОО Айсулуу"_s, u"0123"_s};
             return outcome(await(s.organizationOps().saveApplication(u"o/1"_s, form)));
         },
         "PUT", "/v2/organizations/o%2F1/verification",
         R"({"profileType":"legal_entity","fields":{"legalName":" ОсОО Айсулуу","taxId":"0123"}})"},
        {"save the application without a kind of business",
         [](AppStore& s) {
             // A default form has no kind of business, so profileType is left out, but the two
             // fields still go as empty strings.
             return outcome(await(s.organizationOps().saveApplication(u"o1"_s, VerificationForm{})));
         },
         "PUT", "/v2/organizations/o1/verification", R"({"fields":{"legalName":"","taxId":""}})"},
        {"upload a document",
         [](AppStore& s) {
             // The call is given no file name, yet the body carries one made from the requirement:
             // "passport" becomes "passport.jpg".
             return outcome(await(s.organizationOps().uploadDocument(u"o1"_s, u"passport"_s, u"data:image/jpeg;base64,AA"_s)));
         },
         "POST", "/v2/organizations/o1/verification/documents",
         R"({"requirement":"passport","name":"passport.jpg","data":"data:image/jpeg;base64,AA"})"},
        {"delete a document",
         [](AppStore& s) { return outcome(await(s.organizationOps().deleteDocument(u"o1"_s, u"d/.."_s))); },
         "DELETE", "/v2/organizations/o1/verification/documents/d%2F..", "{}"},
        {"submit the application",
         [](AppStore& s) { return outcome(await(s.organizationOps().submitApplication(u"o1"_s))); }, "POST",
         "/v2/organizations/o1/verification/submit", "{}"},
    };
    return rows;
}

// One GET and the text its reply must turn into. The result is either what the row's formatter
// prints or, after a failure, a word from outcome().
struct ReadRow {
    const char* name;
    Call call;
    const char* path;
    const char* reply;
    const char* result;
};

// Joins the four values with spaces. An empty list of blockers leaves two spaces in a row, so the
// reply {} reads "0  30 0": no bookings, no blockers, the default of 30 days and no members.
QString previewText(const DeletionPreview& p)
{
    // The overload that takes several values accepts only strings, hence QString::number for the
    // days. Each arg() fills the lowest markers left, so the chain must keep the order %1, then %2
    // and %3, then %4.
    return u"%1 %2 %3 %4"_s.arg(p.futureBookings).arg(p.blockers.join(u','), QString::number(p.restoreDays)).arg(p.members);
}

// An unset optional prints as "-" and so differs from an empty string. A 204 gives
// "draft|-|-||-|hidden|", a success with defaults. A reply with deletedAt reads "deleted" even
// though its status says "approved".
QString professionalText(const ProfessionalProfile& p)
{
    QStringList works;
    // A hidden work gets a "!" at its end. The row with the numeric id 7 expects
    // "7:/uploads/a.jpg!", so ids that come as numbers are read as text.
    for (const PortfolioWork& w : p.portfolio)
        works << w.id + u':' + w.url + (w.hidden ? u"!"_s : QString());
    // All seven strings are put in by one call, in a single pass, so a value that happened to
    // contain a marker such as %2 would not be filled in by a later one.
    return u"%1|%2|%3|%4|%5|%6|%7"_s.arg(p.status, p.displayName.value_or(u"-"_s), p.city.value_or(u"-"_s),
                                        p.categories.join(u','), p.reason.value_or(u"-"_s),
                                        p.published ? u"shown"_s : u"hidden"_s, works.join(u' '));
}

// Named because several rows share it. The row list copies these callables when it is first asked
// for, which is during the tests, after the objects of this namespace have been set up.
Call preview = [](AppStore& s) {
    return outcome(await(s.accountOps().profileDeletionPreview({u"master"_s, u"m1"_s})), previewText);
};
Call professional = [](AppStore& s) {
    return outcome(await(s.accountOps().professionalProfile()), professionalText);
};
Call mine = [](AppStore& s) {
    return outcome(await(s.accountOps().myReviews()), [](const QList<OwnReview>& list) {
        QStringList out;
        for (const OwnReview& r : list)
            out << u"%1@%2 %3 %4%5 %6 %7"_s.arg(r.id, r.providerId).arg(r.stars).arg(r.targetType,
                                                                                     r.anonymous ? u"+anon"_s : QString(),
                                                                                     r.status, r.comment);
        return out.join(u';');
    });
};
Call work = [](AppStore& s) {
    return outcome(await(s.accountOps().workReviews()), [](const WorkReviews& w) {
        // The summary comes first as count/mine and average/mine, for example "3/1 4.66/5". A
        // reply without a summary is still a success and gives "0/0 0/0".
        QStringList out{u"%1/%2 %3/%4"_s.arg(w.count).arg(w.mineCount).arg(w.average).arg(w.mineAverage)};
        for (const WorkReview& r : w.reviews)
            out << u"%1 %2 %3 %4 %5 %6%7"_s.arg(r.clientName)
                       .arg(r.stars)
                       .arg(r.createdAt ? r.createdAt->toString(u"dd.MM"_s) : u"-"_s, r.workerName.value_or(u"-"_s),
                            r.reply.value_or(u"-"_s), r.comment.value_or(u"-"_s), r.mine ? u" mine"_s : QString());
        return out.join(u';');
    });
};
Call blocks = [](AppStore& s) {
    return outcome(await(s.accountOps().blocks()), [](const QList<BlockEntry>& list) {
        QStringList out;
        // An entry without a title is kept, so {"id":5} prints "5=". An entry that is not an
        // object at all makes the whole reply unusable, as the row with [1] expects.
        for (const BlockEntry& b : list)
            out << b.id + u'=' + b.title;
        return out.join(u',');
    });
};
Call organization = [](AppStore& s) {
    return outcome(await(s.organizationOps().verification(u"o/1"_s)), [](const OrganizationVerification& o) {
        // The organisation and its application each have a status, and they are printed separately
        // so that neither can stand in for the other.
        QString out = o.name + u' ' + o.verificationStatus.value_or(u"-"_s);
        // An absent application is a normal state and a success. One of the wrong kind, such as a
        // list, never gets here: the call itself fails and the row expects "offline".
        if (!o.application)
            return out + u" no application"_s;
        const VerificationApplication& a = *o.application;
        // The brackets make an empty value visible: with only a legal name in the reply the text
        // is "[ИП Касымова] []".
        out += u" %1 %2 [%3] [%4]"_s.arg(a.status.value_or(u"-"_s), a.profileType.value_or(u"-"_s), a.legalName, a.taxId);
        // The star marks a required document. A requirement that does not say so counts as
        // optional, as "req:lease" shows beside "req:passport*".
        for (const VerificationRequirement& r : a.requirements)
            out += u" req:"_s + r.id + (r.required ? u"*"_s : QString());
        for (const VerificationDocument& d : a.documents)
            out += u" doc:"_s + d.id + u'>' + d.requirement + u'=' + d.name;
        return out + u" note:"_s + a.reason.value_or(u"-"_s);
    });
};

const QList<ReadRow>& readRows()
{
    // The rows fix how strict reading is. A wrong outer shape makes the reply unusable, and so
    // does a blocker that is not text, while missing fields take their defaults. A change to the
    // parsing should keep to this split.
    static const QList<ReadRow> rows{
        {"preview", preview, "/v2/me/profiles/master/m1/deletion",
         R"(200 {"futureBookings":3,"blockers":["has_future_bookings"],"restoreDays":14,"members":2})",
         "3 has_future_bookings 14 2"},
        {"preview defaults", preview, "/v2/me/profiles/master/m1/deletion", "200 {}", "0  30 0"},
        {"a preview that is not an object", preview, "/v2/me/profiles/master/m1/deletion", "200 []", "offline"},
        {"a preview refused", preview, "/v2/me/profiles/master/m1/deletion", R"(403 {"error":"forbidden"})",
         "forbidden"},
        {"a preview blocker of the wrong kind", preview, "/v2/me/profiles/master/m1/deletion",
         R"(200 {"blockers":[1]})", "offline"},
        {"master profile", professional, "/v2/me/professional",
         R"(200 {"displayName":"Айгуль","city":"Бишкек","categories":["Стрижка","Окрашивание"],"status":"approved",
                 "reason":"ок","published":true,"portfolio":[{"id":7,"url":"/uploads/a.jpg","hidden":true},{"id":"w2","url":"b"}]})",
         "approved|Айгуль|Бишкек|Стрижка,Окрашивание|ок|shown|7:/uploads/a.jpg! w2:b"},
        {"no master profile yet", professional, "/v2/me/professional", "204", "draft|-|-||-|hidden|"},
        {"a deleted master profile", professional, "/v2/me/professional",
         R"(200 {"status":"approved","deletedAt":"2025-03-01T10:00:00Z"})", "deleted|-|-||-|hidden|"},
        {"a master profile that is a list", professional, "/v2/me/professional", "200 []", "offline"},
        {"my reviews", mine, "/v2/me/reviews",
         R"(200 [{"id":"r1","providerId":"p1","stars":4.9,"targetType":"master","anonymous":true,"status":"hidden","comment":"Ок"},{"id":2}])",
         "r1@p1 4 master+anon hidden Ок;2@ 0   "},
        {"my reviews as an object", mine, "/v2/me/reviews", "200 {}", "offline"},
        {"my reviews, no connection", mine, "/v2/me/reviews", "drop", "offline"},
        {"work reviews", work, "/v2/work/reviews",
         R"(200 {"summary":{"count":3,"mineCount":1,"average":4.66,"mineAverage":5},
                 "reviews":[{"clientName":"Азамат","stars":5,"createdAt":"2025-03-04T09:00:00Z","workerName":"Айгуль",
                             "comment":"Супер","reply":{"text":"Спасибо"},"mine":true},
                            {"clientName":"Бермет","reply":"нет"}]})",
         "3/1 4.66/5;Азамат 5 04.03 Айгуль Спасибо Супер mine;Бермет 0 - - - -"},
        {"a work review with a time that is not text", work, "/v2/work/reviews",
         R"(200 {"reviews":[{"clientName":"Азамат","createdAt":1741082400},{"clientName":"Бермет","createdAt":{}},
                            {"clientName":"Ким","createdAt":"2025-03-04T09:00:00Z"}]})",
         "0/0 0/0;Азамат 0 - - - -;Бермет 0 - - - -;Ким 0 04.03 - - -"},
        {"work reviews without a summary", work, "/v2/work/reviews", "200 {}", "0/0 0/0"},
        {"work reviews as a list", work, "/v2/work/reviews", "200 []", "offline"},
        {"blocks", blocks, "/v2/blocks", R"(200 [{"id":"b1","title":"Салон"},{"id":5}])", "b1=Салон,5="},
        {"blocks as an object", blocks, "/v2/blocks", "200 {}", "offline"},
        {"a block that is not an object", blocks, "/v2/blocks", "200 [1]", "offline"},
        {"an organisation", organization, "/v2/organizations/o%2F1",
         R"(200 {"name":"Айсулуу","verificationStatus":"needs_correction",
                 "verification":{"status":"needs_correction","profileType":"individual_entrepreneur",
                                 "fields":{"legalName":"ИП Касымова"},
                                 "requirements":[{"id":"passport","title":"Паспорт","required":true},{"id":"lease","title":"Аренда"}],
                                 "documents":[{"id":"d1","requirement":"passport","name":"passport.jpg"}],
                                 "reason":"Нечитаемо"}})",
         "Айсулуу needs_correction needs_correction individual_entrepreneur [ИП Касымова] [] req:passport* req:lease "
         "doc:d1>passport=passport.jpg note:Нечитаемо"},
        {"an organisation without an application", organization, "/v2/organizations/o%2F1", R"(200 {"name":"А"})",
         "А - no application"},
        {"an application of the wrong kind", organization, "/v2/organizations/o%2F1",
         R"(200 {"name":"А","verification":[]})", "offline"},
        {"an organisation refused", organization, "/v2/organizations/o%2F1", "404 {}", "refused"},
    };
    return rows;
}

} // namespace

// The two table tests build a new fixture for each row, so replies and recorded requests of one
// row cannot reach the next. The test of refusals runs both tables on a single signed-out fixture
// instead.
class TestStorePlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each call's method, path and body, and how its outcome follows the reply.
    void sends_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        // One reply for each way a call can end: success without a body, a refusal with a code,
        // and an answer that cannot be used. The result is also part of the row's name, which
        // keeps the three apart in the output.
        const QList<QPair<const char*, const char*>> replies{{"204", "-"},
                                                             {R"(409 {"error":"invitation_expired"})", "invitation_expired"},
                                                             {"html 502", "offline"}};
        for (int i = 0; i < sendRows().size(); ++i) {
            for (const auto& [reply, result] : replies)
                QTest::addRow("%s, %s", sendRows().at(i).name, result) << i << QByteArray(reply) << QString::fromUtf8(result);
        }
    }
    void sends()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        const SendRow& r = sendRows().at(row);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer(r.method, r.path, reply);
        // Loading and signing in may already have fetched the state, so the number is taken before
        // the call and compared with the one after it.
        const int passes = int(f.sent("GET", "/state").size());
        QCOMPARE(r.call(*f.store), result);
        const QList<RecordedRequest> sent = f.sent(r.method, r.path);
        // Exactly one is expected, since none of the replies used here drops the connection and so
        // gives Qt a reason to try again.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer tok"));
        // A row without a body is checked on the raw bytes, because an empty object would be a
        // body too.
        if (r.body)
            QCOMPARE(sent.first().json, json(r.body));
        else
            QVERIFY(sent.first().body.isEmpty());
        // The calls change nothing in the store by themselves: callers refresh.
        QTRY_VERIFY(f.store->isIdle());
        // Counted only once the store is idle; a refresh begun by the call could otherwise still
        // be on its way and be missed.
        QCOMPARE(int(f.sent("GET", "/state").size()), passes);
    }

    // What each read makes of its reply; a reply of the wrong shape is no usable answer.
    void reads_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < readRows().size(); ++i)
            QTest::addRow("%s", readRows().at(i).name) << i;
    }
    void reads()
    {
        QFETCH(int, row);
        const ReadRow& r = readRows().at(row);
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        f.answer("GET", r.path, r.reply);
        // Good values, refusals and unusable replies all arrive as text, so this one comparison
        // covers them.
        QCOMPARE(r.call(*f.store), QString::fromUtf8(r.result));
        // A dropped GET may be tried once more.
        QVERIFY(!f.sent("GET", r.path).isEmpty());
    }

    // Signed out, no call goes out and each is refused as forbidden; an empty id is never sent.
    void refusedBeforeSending()
    {
        StoreFixture f;
        QVERIFY(f.load());
        const int before = int(f.server.requests().size());
        // These loops have to run before the sign-in below. All calls share one test function, so
        // the row's name is passed as the message to tell which of them failed.
        for (const SendRow& r : sendRows())
            QVERIFY2(r.call(*f.store) == u"forbidden", r.name);
        for (const ReadRow& r : readRows())
            QVERIFY2(r.call(*f.store) == u"forbidden", r.name);
        f.signIn();
        // Taken after signing in, so that the requests of the sign-in itself are left out and only
        // the two calls below are measured.
        const int signedIn = int(f.server.requests().size());
        QCOMPARE(outcome(await(f.store->accountOps().unblock(QString()))), u"offline"_s);
        // The kind of profile is a path segment as well, so a ".." there stops the call even
        // though the id beside it is good.
        QCOMPARE(outcome(await(f.store->accountOps().restoreProfile({u".."_s, u"m1"_s}))), u"offline"_s);
        QCOMPARE(int(f.server.requests().size()), signedIn);
        QVERIFY(signedIn > before);
    }

    void reviewById()
    {
        StoreFixture f;
        QVERIFY(f.load());
        f.signIn();
        // Both ratings belong to the same provider, so the lookup has to go by the id of the
        // review, not by its place.
        f.serve(R"({"providers":[{"id":"p1","name":"Айсулуу"}],
                    "ratings":[{"id":"r1","providerId":"p1","clientName":"Азамат","stars":4,"comment":"Хорошо"},
                               {"id":"r2","providerId":"p1","clientName":"Бермет","stars":5}]})");
        const std::optional<Review> r = f.store->reviewById(u"r1"_s);
        QVERIFY(r);
        QCOMPARE(r->clientName, u"Азамат"_s);
        QCOMPARE(r->stars, 4);
        QVERIFY(!f.store->reviewById(u"r3"_s));
        // An empty id is a plain miss, like the unknown "r3": the result is empty and no review is
        // picked by default.
        QVERIFY(!f.store->reviewById(QString()));
    }
};

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it, as the last line does.
QTEST_GUILESS_MAIN(TestStorePlatform)
#include "test_store_platform.moc"
