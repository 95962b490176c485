// The demo server's calls for the profile, verification, profiles, reviews and blocked users.

#include "tools/demo_server.h"
#include "tools/demo_server_parts.h"

using namespace demo;

namespace {


// Gives the first match, or -1. An element with no id reads as an empty string, so it would match
// an empty id.
int indexById(const QJsonArray& list, const QString& id)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value("id"_L1).toString() == id)
            return i;
    }
    return -1;
}

// Works on a copy, so the caller must store the result for the removal to last. The index must be
// valid: the callers take it from indexById and answer 404 on -1 first.
QJsonArray without(const QJsonArray& list, int index)
{
    QJsonArray out = list;
    out.removeAt(index);
    return out;
}

} // namespace

// Extends the caller's JSON with workplaces, profiles and invitations as the stored state has them
// now. It changes no state itself, so effects of the other calls show up the next time this is
// built.
QJsonObject DemoServer::withProfile(const Account& account, QJsonObject me) const
{
    // Empty until the account picks a workplace through the workplace call; the current flags then
    // stay as they came.
    const QString current = m_currentWorkplace.value(account.digits);
    QJsonArray all = me.value("workplaces"_L1).toArray();
    for (const QJsonValue& joined : m_joinedWorkplaces.value(account.digits))
        all.append(joined);
    QJsonArray workplaces;
    for (const QJsonValue& w : std::as_const(all)) {
        QJsonObject o = w.toObject();
        // An owner's workplace may arrive without an organisation id and then gets the seeded one.
        // This must come before the two comparisons below, which both read that id.
        if (!o.contains("organizationId"_L1) && o.value("role"_L1) == u"owner"_s)
            o.insert(u"organizationId"_s, m_organizationId);
        // Read from the organisation each time, so a submitted application shows its new status
        // here without a second copy to update.
        if (o.value("organizationId"_L1) == m_organizationId)
            o.insert(u"verificationStatus"_s, m_organization.value("verificationStatus"_L1));
        // Written on each entry, false as well as true, so picking one workplace also clears the
        // flag on the others.
        if (!current.isEmpty())
            o.insert(u"current"_s, o.value("organizationId"_L1).toString() == current);
        workplaces.append(o);
    }
    me.insert(u"workplaces"_s, workplaces);
    me.insert(u"profiles"_s, m_profiles.value(account.digits));
    // Two sources are joined: the stored invitations first, then those that invitationsFor works
    // out for the account.
    QJsonArray invitations = m_receivedInvitations.value(account.digits);
    for (const QJsonValue& i : invitationsFor(account))
        invitations.append(i);
    me.insert(u"invitations"_s, invitations);
    return me;
}

// The handlers below dereference call.me without a check, so this guard must stay ahead of them.
// They are tried in turn, and the first one to return a reply ends the search; nullopt passes the
// call on.
std::optional<FakeReply> DemoServer::profileRoute(const Call& call)
{
    if (!call.v2 || !call.me)
        return std::nullopt;
    if (std::optional<FakeReply> reply = verificationRoute(call))
        return reply;
    if (std::optional<FakeReply> reply = accountPlatformRoute(call))
        return reply;
    return reviewsAndBlocksRoute(call);
}

// ---- business verification of the seeded organisation ----

std::optional<FakeReply> DemoServer::verificationRoute(const Call& call)
{
    // The length check comes first because the organisation id is read from the second path part
    // below.
    if (call.path.size() < 2 || call.path.at(0) != u"organizations"_s)
        return std::nullopt;
    Account& me = *call.me;
    // A foreign organisation id gets 404 before the role is looked at.
    if (call.path.at(1) != m_organizationId)
        return fail(404, "not_found");
    // Only the owner of the seeded salon's organisation may see and change its application.
    if (me.role != u"director" || !manages(me, QString::fromLatin1(salonId)))
        return fail(403, "forbidden");
    // This is a copy. Edits to v reach m_organization only through store, so a branch that returns
    // a failure leaves the application untouched.
    QJsonObject v = m_organization.value("verification"_L1).toObject();
    const QString status = v.value("status"_L1).toString();
    // A status outside these three, such as pending_review, locks the application against changes.
    const bool editable = status == u"draft" || status == u"needs_correction" || status == u"rejected";
    // Captures v by reference, so it writes v as it stands when store is called, not as it is
    // here.
    const auto store = [&] {
        m_organization.insert(u"verification"_s, v);
        return FakeReply::empty(204);
    };
    if (call.is("GET", {"organizations", "*"}))
        return ok(m_organization);
    // Reading was answered above and so works in every status. Submit is let through to its own
    // check below, which refuses with the same code; other calls on a locked application stop
    // here.
    if (!editable && !call.is("POST", {"organizations", "*", "verification", "submit"}))
        return fail(409, "already_submitted");
    if (call.is("PUT", {"organizations", "*", "verification"})) {
        const QJsonObject fields = call.body.value("fields"_L1).toObject();
        // The whole object is replaced, so nothing from an earlier save is merged in. Longer
        // values are cut to 300 and 40 characters, not refused.
        v.insert(u"fields"_s, QJsonObject{{u"legalName"_s, textOf(fields, "legalName"_L1).left(300)},
                                          {u"taxId"_s, textOf(fields, "taxId"_L1).left(40)}});
        const QString type = textOf(call.body, "profileType"_L1);
        // An empty type keeps the one saved before, so the fields can be saved without choosing it
        // again.
        if (!type.isEmpty())
            v.insert(u"profileType"_s, type);
        return store();
    }
    if (call.is("POST", {"organizations", "*", "verification", "documents"})) {
        const QString requirement = textOf(call.body, "requirement"_L1);
        // A document must belong to one of the application's listed requirements, because submit
        // matches documents to requirements by this id.
        if (indexById(v.value("requirements"_L1).toArray(), requirement) < 0)
            return fail(400, "invalid_requirement");
        // Just the prefix is checked. The image data is not kept: the stored entry holds an id,
        // the requirement and the name.
        if (!textOf(call.body, "data"_L1).startsWith(u"data:image/jpeg;base64,"_s))
            return fail(400, "unsupported_document_type");
        QJsonArray docs = v.value("documents"_L1).toArray();
        docs.append(QJsonObject{{u"id"_s, newId("doc")},
                                {u"requirement"_s, requirement},
                                {u"name"_s, textOf(call.body, "name"_L1).left(120)}});
        v.insert(u"documents"_s, docs);
        // The 204 that store returns is dropped here, since this call answers with a JSON object.
        store();
        return ok(QJsonObject{});
    }
    if (call.is("DELETE", {"organizations", "*", "verification", "documents", "*"})) {
        const QJsonArray docs = v.value("documents"_L1).toArray();
        const int i = indexById(docs, call.path.at(4));
        if (i < 0)
            return fail(404, "not_found");
        // Removing a document may leave a required one missing; that is allowed here and caught at
        // submit.
        v.insert(u"documents"_s, without(docs, i));
        return store();
    }
    if (call.is("POST", {"organizations", "*", "verification", "submit"})) {
        if (!editable)
            return fail(409, "already_submitted");
        if (v.value("profileType"_L1).toString().isEmpty())
            return fail(409, "profile_type_required");
        // Each required entry needs at least one document with its id. With passport and patent
        // required and lease optional, two documents are enough, while two for passport and none
        // for patent give documents_missing.
        for (const QJsonValue& r : v.value("requirements"_L1).toArray()) {
            bool has = false;
            for (const QJsonValue& d : v.value("documents"_L1).toArray())
                has = has || d.toObject().value("requirement"_L1) == r.toObject().value("id"_L1);
            if (r.toObject().value("required"_L1).toBool() && !has)
                return fail(409, "documents_missing");
        }
        // The status lives in two places: inside the application, where editable is decided, and
        // on the organisation, where withProfile reads it. Both must change together. Once stored,
        // further edits get already_submitted.
        v.insert(u"status"_s, u"pending_review"_s);
        m_organization.insert(u"verificationStatus"_s, u"pending_review"_s);
        return store();
    }
    return std::nullopt;
}

// ---- invitations, the workplace, profiles, the master profile and portfolio ----

std::optional<FakeReply> DemoServer::accountPlatformRoute(const Call& call)
{
    Account& me = *call.me;
    const QString& d = me.digits;
    if (call.is("POST", {"invitations", "*", "accept"}) || call.is("POST", {"invitations", "*", "decline"})) {
        // answerInvitation gets the first try; an invitation it gives no reply for is looked up in
        // the stored list below.
        if (std::optional<FakeReply> reply = answerInvitation(me, call.path.at(1), call.path.at(2) == u"accept"_s))
            return reply;
        const QJsonArray list = m_receivedInvitations.value(d);
        const int i = indexById(list, call.path.at(1));
        if (i < 0)
            return fail(404, "not_found");
        const QJsonObject invitation = list.at(i).toObject();
        // Checked before the removal, so an expired invitation stays in the list, and declining it
        // is refused like accepting it.
        if (timeOf(invitation, "expiresAt"_L1).value_or(m_now()) < m_now())
            return fail(409, "invitation_expired");
        // Either answer uses the invitation up, so it is no longer found here if answered again.
        m_receivedInvitations.insert(d, without(list, i));
        if (call.path.at(2) == u"accept"_s) {
            // withProfile adds these entries to the workplaces it lists. The false is a starting
            // value: once a workplace has been picked, withProfile sets the flag by organisation
            // id.
            m_joinedWorkplaces[d].append(QJsonObject{{u"organizationId"_s, invitation.value("organizationId"_L1)},
                                                     {u"name"_s, invitation.value("organizationName"_L1)},
                                                     {u"role"_s, invitation.value("role"_L1)},
                                                     {u"verificationStatus"_s, u"approved"_s},
                                                     {u"current"_s, false}});
        }
        return FakeReply::empty(204);
    }
    if (call.is("POST", {"me", "workplace"})) {
        // The choice must be among the workplaces that platformMe lists for the caller, otherwise
        // nothing is stored and the reply is 404.
        const QString org = textOf(call.body, "organizationId"_L1);
        bool known = false;
        for (const QJsonValue& w : platformMe(me).value("workplaces"_L1).toArray())
            known = known || w.toObject().value("organizationId"_L1).toString() == org;
        if (!known)
            return fail(404, "not_found");
        m_currentWorkplace.insert(d, org);
        return FakeReply::empty(204);
    }
    // The five parts are me, profiles, the type, the id and the action, as in
    // me/profiles/salon/<id>/delete. The length check also makes the reads of parts 2 and 3 below
    // valid.
    if (call.path.size() == 5 && call.path.at(0) == u"me"_s && call.path.at(1) == u"profiles"_s) {
        const QJsonArray list = m_profiles.value(d);
        int i = -1;
        // Type and id must both match; if several entries did, the last would be taken.
        for (int k = 0; k < list.size(); ++k) {
            const QJsonObject p = list.at(k).toObject();
            if (p.value("type"_L1).toString() == call.path.at(2) && p.value("id"_L1).toString() == call.path.at(3))
                i = k;
        }
        // A client profile is answered as if it did not exist, so it can be neither deleted nor
        // restored here.
        if (i < 0 || call.path.at(2) == u"client"_s)
            return fail(404, "not_found");
        QJsonObject p = list.at(i).toObject();
        // Puts p, with the changes made to it by then, back in its old position. Both list and p
        // are copies, so without this call nothing is kept.
        const auto save = [&] {
            QJsonArray updated = list;
            updated.replace(i, p);
            m_profiles.insert(d, updated);
            return FakeReply::empty(204);
        };
        // Every type but master counts as a business here.
        const bool business = call.path.at(2) != u"master"_s;
        if (call.is("GET", {"me", "profiles", "*", "*", "deletion"})) {
            // Counts upcoming bookings at all the places the caller manages, not just one. A visit
            // counts if occupies accepts it and it starts after now; for a master profile the
            // result stays 0.
            int future = 0;
            for (const QJsonObject& b : std::as_const(m_bookings)) {
                if (business && manages(me, b.value("providerId"_L1).toString()) && occupies(b) &&
                    timeOf(b, "startAt"_L1).value_or(m_now()) > m_now())
                    ++future;
            }
            QJsonArray blockers;
            if (future > 0)
                blockers.append(u"has_future_bookings"_s);
            return ok(QJsonObject{{u"futureBookings"_s, future},
                                  {u"blockers"_s, blockers},
                                  {u"restoreDays"_s, 30},
                                  {u"members"_s, business ? int(mastersOf(me.providerId).size()) : 0}});
        }
        if (call.is("POST", {"me", "profiles", "*", "*", "delete"})) {
            // An account without an email skips the code. Otherwise the code must match the stored
            // one after trimming. It is erased on success, so it works once, while a wrong attempt
            // leaves it in place.
            if (!me.email.isEmpty()) {
                const auto it = m_deleteCodes.find(d);
                if (it == m_deleteCodes.end() || it->code != textOf(call.body, "code"_L1).trimmed())
                    return fail(400, "invalid_code");
                m_deleteCodes.erase(it);
            }
            // The profile stays in the list, marked deleted, which is what lets restore find it.
            // The 30 days agree with the restoreDays that the deletion call reports, so the two
            // must change together.
            p.insert(u"status"_s, u"deleted"_s);
            p.insert(u"restoreUntil"_s, iso(m_now().addDays(30)));
            return save();
        }
        if (call.is("POST", {"me", "profiles", "*", "*", "restore"})) {
            if (p.value("status"_L1).toString() != u"deleted")
                return fail(409, "not_deleted");
            // The status from before the deletion was overwritten, so a fixed one is set: approved
            // for a business, draft for a master.
            p.insert(u"status"_s, business ? u"approved"_s : u"draft"_s);
            p.remove(u"restoreUntil"_s);
            return save();
        }
        return std::nullopt;
    }
    // A reference into the map, which creates an empty entry for a new account. Changes to pro
    // therefore last at once, with no save step, unlike the copies used for profiles above.
    QJsonObject& pro = m_professional[d];
    if (call.is("GET", {"me", "professional"}))
        return pro.isEmpty() ? FakeReply::empty(204) : ok(pro);
    if (call.is("PUT", {"me", "professional"}) || call.is("POST", {"me", "professional", "submit"})) {
        // Tells the two calls apart by length: me/professional/submit has three parts,
        // me/professional has two.
        const bool submit = call.path.size() == 3;
        const QString name = textOf(call.body, "displayName"_L1).trimmed();
        const QStringList categories = textsOf(call.body, "categories"_L1);
        const QString city = textOf(call.body, "city"_L1).trimmed();
        // A draft needs just a name, while submitting also needs a category and a city. These
        // checks all come before the first insert, because pro is live state and a refused call
        // must leave it unchanged.
        if (name.isEmpty())
            return fail(400, "display_name_required");
        if (submit && categories.isEmpty())
            return fail(400, "categories_required");
        if (submit && city.isEmpty())
            return fail(400, "city_required");
        // The status before this call; a profile not saved yet counts as a draft. The checks below
        // go by this value even after the new one is written.
        const QString status = pro.value("status"_L1).toString(u"draft"_s);
        if (submit && status == u"pending")
            return fail(409, "already_submitted");
        pro.insert(u"displayName"_s, name.left(120));
        pro.insert(u"bio"_s, textOf(call.body, "bio"_L1).left(2000));
        // Categories past the twentieth are dropped without an error.
        pro.insert(u"categories"_s, QJsonArray::fromStringList(categories.mid(0, 20)));
        pro.insert(u"city"_s, city.left(80));
        // A plain save keeps the status it found, so editing an approved profile leaves it
        // approved.
        pro.insert(u"status"_s, submit ? u"pending"_s : status);
        // The published switch is taken just from profiles that were already approved; for others
        // it is ignored, not refused.
        if (status == u"approved" && call.body.contains("published"_L1))
            pro.insert(u"published"_s, call.body.value("published"_L1).toBool());
        // The id is built from the account's digits, so it is the same each time and a second
        // submission finds the entry instead of adding another.
        if (submit && indexById(m_profiles.value(d), u"m-"_s + d) < 0)
            m_profiles[d].append(QJsonObject{{u"id"_s, u"m-"_s + d}, {u"type"_s, u"master"_s},
                                             {u"status"_s, u"pending"_s}, {u"createdAt"_s, iso(m_now())}});
        return FakeReply::empty(204);
    }
    if (call.is("POST", {"me", "portfolio"})) {
        // Consent is asked for just when the photo shows a client; without that flag its absence
        // does not matter.
        const bool showsClient = call.body.value("showsClient"_L1).toBool();
        if (showsClient && !call.body.value("clientConsent"_L1).toBool())
            return fail(400, "client_consent_required");
        if (!textOf(call.body, "photo"_L1).startsWith(u"data:image/"_s))
            return fail(400, "invalid_photo");
        QJsonArray works = pro.value("portfolio"_L1).toArray();
        // With 59 works stored one more is accepted; with 60 the next is refused.
        if (works.size() >= 60)
            return fail(409, "portfolio_full");
        // The data URL sent by the caller is itself stored as the url, so no separate image
        // storage is involved.
        works.append(QJsonObject{{u"id"_s, newId("work")},
                                 {u"url"_s, textOf(call.body, "photo"_L1)},
                                 {u"caption"_s, textOf(call.body, "caption"_L1).left(200)},
                                 {u"hidden"_s, false}});
        pro.insert(u"portfolio"_s, works);
        return ok(QJsonObject{});
    }
    if (call.is("DELETE", {"me", "portfolio", "*"})) {
        const QJsonArray works = pro.value("portfolio"_L1).toArray();
        const int i = indexById(works, call.path.at(2));
        if (i < 0)
            return fail(404, "not_found");
        // Hands back a shortened copy of the array, which must be inserted again because the array
        // read above is itself a copy.
        pro.insert(u"portfolio"_s, without(works, i));
        return FakeReply::empty(204);
    }
    return std::nullopt;
}

// ---- reviews and blocks ----

std::optional<FakeReply> DemoServer::reviewsAndBlocksRoute(const Call& call)
{
    Account& me = *call.me;
    // The reviews the caller wrote: those of the caller's own visits.
    const auto mine = [&](const QJsonObject& r) {
        // A rating names no author, so the author is found through its visit: the client's phone
        // on the booking is reduced to digits and compared with the account's. A rating whose
        // booking is not found counts as nobody's.
        const int b = indexOf(m_bookings, r.value("appointmentId"_L1).toString());
        return b >= 0 && digitsOf(m_bookings.at(b).value("clientPhone"_L1).toString()) == me.digits;
    };
    if (call.is("GET", {"me", "reviews"})) {
        QJsonArray out;
        for (const QJsonObject& r : std::as_const(m_ratings)) {
            if (!mine(r))
                continue;
            // A null or missing workerId makes the review one of the place, a string makes it one
            // of a master. A review without a status is reported as published.
            out.append(QJsonObject{{u"id"_s, r.value("id"_L1)},
                                   {u"providerId"_s, r.value("providerId"_L1)},
                                   {u"stars"_s, r.value("stars"_L1)},
                                   {u"targetType"_s, r.value("workerId"_L1).isString() ? u"master"_s : u"provider"_s},
                                   {u"anonymous"_s, r.value("anonymous"_L1).toBool()},
                                   {u"status"_s, r.value("status"_L1).toString(u"published"_s)},
                                   {u"comment"_s, r.value("comment"_L1)}});
        }
        return ok(out);
    }
    if (call.is("PATCH", {"ratings", "*"}) || call.is("DELETE", {"ratings", "*"})) {
        const int i = indexOf(m_ratings, call.path.at(1));
        if (i < 0)
            return fail(404, "not_found");
        // An unknown review gives 404, somebody else's 403, and both are settled before anything
        // changes.
        if (!mine(m_ratings.at(i)))
            return fail(403, "forbidden");
        // Taken now because a deletion removes the rating, and refreshRating still needs its place
        // afterwards.
        const QString place = m_ratings.at(i).value("providerId"_L1).toString();
        if (call.method == "DELETE") {
            m_ratings.removeAt(i);
        } else {
            // A value that wholeOf cannot read and one outside 1 to 5, such as 0 or 6, get the
            // same error. This runs before the stored rating is touched, so a bad request changes
            // nothing.
            const auto stars = wholeOf(call.body, "stars"_L1, "invalid_stars");
            if (!stars || *stars < 1 || *stars > 5)
                return fail(400, "invalid_stars");
            // A reference into the list, so the inserts below change the stored rating directly.
            QJsonObject& r = m_ratings[i];
            const bool anonymous = call.body.value("anonymous"_L1).toBool();
            r.insert(u"stars"_s, *stars);
            r.insert(u"comment"_s, textOf(call.body, "comment"_L1).trimmed().left(2000));
            r.insert(u"anonymous"_s, anonymous);
            // The shown name follows the flag both ways: going anonymous replaces it with a
            // general word, and going back takes the account's name again.
            r.insert(u"clientName"_s, anonymous ? u"Клиент"_s : me.name);
        }
        // Must run after the edit or removal, so that the place's rating is worked out from the
        // ratings as they now are.
        refreshRating(place);
        return FakeReply::empty(204);
    }
    if (call.is("GET", {"work", "reviews"})) {
        // The caller's worker record is found by phone digits. It stays empty for someone who is
        // not a worker, such as an owner who takes no clients.
        QString myWorker;
        for (const QJsonObject& w : std::as_const(m_workers)) {
            if (digitsOf(w.value("phone"_L1).toString()) == me.digits)
                myWorker = w.value("id"_L1).toString();
        }
        QJsonArray reviews;
        int mineCount = 0;
        double sum = 0, mineSum = 0;
        for (const QJsonObject& r : std::as_const(m_ratings)) {
            const QString place = r.value("providerId"_L1).toString();
            const QString worker = r.value("workerId"_L1).toString();
            // The empty check is needed because a review of the place has no workerId and reads as
            // an empty string, which would otherwise equal an empty myWorker.
            const bool aboutMe = !myWorker.isEmpty() && worker == myWorker;
            // A director sees the reviews of the places they manage; everyone else sees just those
            // about themselves.
            if (!aboutMe && (me.role != u"director" || !manages(me, place)))
                continue;
            const int stars = r.value("stars"_L1).toInt();
            // The total covers each review listed, the caller's own included, while mineSum covers
            // just the latter. With 5 stars for a colleague and 4 for the caller, average is 4.5
            // and mineAverage is 4.
            sum += stars;
            if (aboutMe) {
                ++mineCount;
                mineSum += stars;
            }
            QString workerName;
            // When no worker has this id the name stays empty, and the key is then left out of the
            // reply.
            for (const QJsonObject& w : std::as_const(m_workers)) {
                if (w.value("id"_L1).toString() == worker)
                    workerName = w.value("name"_L1).toString();
            }
            // The place may not be found; branchName is then null rather than missing.
            const QJsonObject* p = this->place(place);
            QJsonObject out{{u"clientName"_s, r.value("clientName"_L1)},
                            {u"stars"_s, stars},
                            {u"createdAt"_s, r.value("createdAt"_L1)},
                            {u"branchName"_s, p ? p->value("name"_L1) : QJsonValue()},
                            {u"comment"_s, r.value("comment"_L1)},
                            {u"mine"_s, aboutMe}};
            if (!workerName.isEmpty())
                out.insert(u"workerName"_s, workerName);
            reviews.append(out);
        }
        const int count = int(reviews.size());
        // Both averages fall back to 0.0 when there is nothing to count, which avoids dividing by
        // zero.
        return ok(QJsonObject{{u"summary"_s, QJsonObject{{u"count"_s, count},
                                                         {u"mineCount"_s, mineCount},
                                                         {u"average"_s, count ? sum / count : 0.0},
                                                         {u"mineAverage"_s, mineCount ? mineSum / mineCount : 0.0}}},
                              {u"reviews"_s, reviews}});
    }
    if (call.is("GET", {"blocks"}))
        return ok(m_blocks.value(me.digits));
    if (call.is("DELETE", {"blocks", "*"})) {
        // Just the caller's own list is searched, so the id of another account's block gives 404.
        const QJsonArray list = m_blocks.value(me.digits);
        const int i = indexById(list, call.path.at(1));
        if (i < 0)
            return fail(404, "not_found");
        m_blocks.insert(me.digits, without(list, i));
        return FakeReply::empty(204);
    }
    return std::nullopt;
}

// Runs after the places and bookings are seeded, since it reads names from the former and adds a
// review to one of the latter. Where one is not found, it falls back to another name or skips the
// review.
void DemoServer::seedProfile()
{
    const QDateTime now = m_now();
    // Reduced to digits because the maps below are keyed that way, like Account::digits in the
    // calls that read them.
    const QString owner = digitsOf(QString::fromLatin1(ownerPhone));
    const QString client = digitsOf(QString::fromLatin1(clientPhone));
    const QJsonObject* salon = place(QString::fromLatin1(salonId));
    const QString salonName = salon ? salon->value("name"_L1).toString() : QString();
    // The salon's application went for review with every document in.
    m_organization = QJsonObject{
        {u"id"_s, m_organizationId},
        {u"name"_s, salonName},
        {u"verificationStatus"_s, u"pending_review"_s},
        {u"verification"_s,
         QJsonObject{{u"status"_s, u"pending_review"_s},
                     {u"profileType"_s, u"individual_entrepreneur"_s},
                     {u"fields"_s, QJsonObject{{u"legalName"_s, u"ИП Касымова Алия"_s}, {u"taxId"_s, u"21204198800123"_s}}},
                     {u"requirements"_s,
                      QJsonArray{QJsonObject{{u"id"_s, u"passport"_s}, {u"title"_s, u"Паспорт владельца"_s}, {u"required"_s, true}},
                                 QJsonObject{{u"id"_s, u"patent"_s}, {u"title"_s, u"Патент или свидетельство ИП"_s},
                                             {u"required"_s, true}},
                                 QJsonObject{{u"id"_s, u"lease"_s}, {u"title"_s, u"Договор аренды помещения"_s},
                                             {u"required"_s, false}}}},
                     {u"documents"_s,
                      QJsonArray{QJsonObject{{u"id"_s, u"doc-passport"_s}, {u"requirement"_s, u"passport"_s},
                                             {u"name"_s, u"passport.jpg"_s}},
                                 QJsonObject{{u"id"_s, u"doc-patent"_s}, {u"requirement"_s, u"patent"_s},
                                             {u"name"_s, u"patent.jpg"_s}}}}}}};
    // A studio across town invites the owner to run one of its branches.
    m_receivedInvitations[owner] = QJsonArray{QJsonObject{{u"id"_s, u"inv-1"_s},
                                                  {u"organizationId"_s, u"demo-studio"_s},
                                                  {u"organizationName"_s, u"Студия «Нур»"_s},
                                                  {u"role"_s, u"branch_admin"_s},
                                                  {u"branchNames"_s, QJsonArray{u"Восток"_s}},
                                                  {u"expiresAt"_s, iso(now.addDays(6))}}};
    // The title repeats the salon's name, and the pending status differs from the approved one
    // that restore would set. Dates are counted back from now, so they keep their age whenever the
    // server starts.
    m_profiles[owner] = QJsonArray{
        QJsonObject{{u"id"_s, u"c-"_s + owner}, {u"type"_s, u"client"_s}, {u"status"_s, u"active"_s},
                    {u"createdAt"_s, iso(now.addDays(-200))}},
        QJsonObject{{u"id"_s, u"s-"_s + owner}, {u"type"_s, u"salon"_s}, {u"title"_s, salonName},
                    {u"status"_s, u"pending"_s}, {u"createdAt"_s, iso(now.addDays(-120))}}};
    // This account has a client profile alone, which the deletion and restore calls answer with
    // 404.
    m_profiles[client] = QJsonArray{QJsonObject{{u"id"_s, u"c-"_s + client}, {u"type"_s, u"client"_s},
                                                {u"status"_s, u"active"_s}, {u"createdAt"_s, iso(now.addDays(-60))}}};
    // The client blocked a barbershop; the owner a client who wrote rudely.
    const QJsonObject* barber = place(u"demo-barber"_s);
    // The block's title uses the place's own name if it exists, so both stay the same text.
    m_blocks[client] = QJsonArray{QJsonObject{{u"id"_s, u"block-1"_s},
                                              {u"title"_s, barber ? barber->value("name"_L1) : QJsonValue(u"Барбершоп"_s)},
                                              {u"targetType"_s, u"provider"_s},
                                              {u"targetId"_s, u"demo-barber"_s}}};
    // The target id depends on the type: a client is given by phone number, a provider by place
    // id.
    m_blocks[owner] = QJsonArray{QJsonObject{{u"id"_s, u"block-2"_s}, {u"title"_s, u"Тимур Б."_s},
                                             {u"targetType"_s, u"client"_s}, {u"targetId"_s, u"+996702555666"_s}}};
    // The client's last visit has its review now too, and a place moved a visit of theirs.
    const QString yesterday = u"b-yesterday"_s;
    const int b = indexOf(m_bookings, yesterday);
    // The review is added just while the visit is still open for one, so a visit already reviewed
    // does not get a second.
    if (b >= 0 && m_bookings.at(b).value("reviewable"_L1).toBool()) {
        // With a null workerId this counts as a review of the place, so the reviews call reports
        // its target as provider.
        m_ratings.append(QJsonObject{{u"id"_s, u"r-mine-2"_s},
                                     {u"providerId"_s, m_bookings.at(b).value("providerId"_L1)},
                                     {u"appointmentId"_s, yesterday},
                                     {u"workerId"_s, QJsonValue()},
                                     {u"photos"_s, QJsonArray{}},
                                     {u"clientName"_s, u"Клиент"_s},
                                     {u"anonymous"_s, true},
                                     {u"stars"_s, 4},
                                     {u"comment"_s, u"Брови отлично, но пришлось подождать."_s},
                                     {u"createdAt"_s, iso(now.addSecs(-20 * 3600))}});
        // Closes the visit for further reviews; the place's rating is refreshed next, once the new
        // stars are in the list.
        m_bookings[b].insert(u"reviewable"_s, false);
        refreshRating(m_bookings.at(b).value("providerId"_L1).toString());
    }
    // Appended, not assigned as the lists above are, so notices already there for this client are
    // kept.
    m_notices[client].append(QJsonObject{{u"id"_s, u"n-2"_s},
                                         {u"kind"_s, u"move"_s},
                                         {u"title"_s, u"Визит перенесён"_s},
                                         {u"text"_s, u"Педикюр перенесли на завтра, 11:00"_s},
                                         {u"at"_s, iso(now.addDays(-1))}});
}
