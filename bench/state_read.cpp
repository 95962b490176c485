// Reading a large state reply: QJsonDocument parsing alone against parsing plus reading every record,
// both through the QJsonDocument tree and through readStateBytes, which the synchronisation uses.
//   state_read            about 5 MB of state, best of several rounds
//   state_read --quick    a small state, one round (a smoke run)
//   state_read --scale N  every list N times as long
//   state_read --rounds=N N rounds

#include "scale_arg.h"
#include "state_gen.h"

#include "core/booking.h"
#include "core/chat_message.h"
#include "core/industry.h"
#include "core/payroll.h"
#include "core/read_context.h"
#include "core/review.h"
#include "core/salon.h"
#include "core/state_reader.h"
#include "core/values.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

#include <QtCore/QTimeZone>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Owned by the caller of readAll, so that the caller decides when the records are freed. Use a new
// one for each read, since the lists are appended to.
struct ReadState {
    QHash<QString, Service> catalogue;
    QList<Salon> salons;
    QList<Worker> workers;
    QList<Booking> bookings;
    QHash<QString, QList<ChatMessage>> chats;
    QList<Review> reviews;
    QList<Payroll> payrolls;
};

// Reads every record of the state, as a synchronisation does, into `out`. Returns the count.
qsizetype readAll(const QJsonObject& state, const ReadContext& ctx, ReadState& out)
{
    // Totals come from the sizes of the filled containers, so services that share an id count
    // once. A key missing from the state yields an empty array and adds 0 without an error.
    qsizetype n = 0;
    QHash<QString, Service>& catalogue = out.catalogue;
    const QJsonArray services = state.value(QLatin1StringView("services")).toArray();
    catalogue.reserve(services.size());
    for (const QJsonValue& v : services) {
        Service s = Service::fromJson(v.toObject(), ctx);
        // The key is copied out first, so that it does not refer into the service being moved
        // from.
        QString id = s.id;
        catalogue.insert(std::move(id), std::move(s));
    }
    n += catalogue.size();

    QList<Salon>& salons = out.salons;
    // Needs the complete catalogue, which Salon::fromJson is given; services must therefore be
    // read before places.
    for (const QJsonValue& v : state.value(QLatin1StringView("providers")).toArray())
        salons.append(Salon::fromJson(v.toObject(), catalogue, ctx));
    n += salons.size();

    QList<Worker>& workers = out.workers;
    for (const QJsonValue& v : state.value(QLatin1StringView("workers")).toArray())
        workers.append(Worker::fromJson(v.toObject(), ctx));
    n += workers.size();

    QList<Booking>& bookings = out.bookings;
    const QJsonArray bookingList = state.value(QLatin1StringView("bookings")).toArray();
    bookings.reserve(bookingList.size());
    for (const QJsonValue& v : bookingList)
        bookings.append(Booking::fromJson(v.toObject(), ctx));
    n += bookings.size();

    const QJsonObject chats = state.value(QLatin1StringView("chats")).toObject();
    for (auto it = chats.begin(); it != chats.end(); ++it) {
        QList<ChatMessage> list;
        for (const QJsonValue& v : it.value().toArray())
            list.append(ChatMessage::fromJson(v.toObject(), ctx));
        // Counted before the move on the next line, which leaves nothing dependable in list to
        // count.
        n += list.size();
        out.chats.insert(it.key(), std::move(list));
    }

    QList<Review>& reviews = out.reviews;
    for (const QJsonValue& v : state.value(QLatin1StringView("ratings")).toArray())
        reviews.append(Review::fromJson(v.toObject(), ctx));
    n += reviews.size();

    QList<Payroll>& payrolls = out.payrolls;
    for (const QJsonValue& v : state.value(QLatin1StringView("payrolls")).toArray())
        payrolls.append(Payroll::fromJson(v.toObject(), ctx));
    n += payrolls.size();
    return n;
}

// Returns the fastest round, since interference from the machine only adds time: rounds of 12, 10
// and 11 ms give 0.010. Whatever f destroys on its way out is timed too. With no rounds the result
// would stay at 1e300, so callers pass at least 1.
template <typename F>
double bestSeconds(int rounds, F&& f)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pinLocalTimeZone(); // as the app does at start
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const StateSizes sizes = (quick ? StateSizes::quick() : StateSizes{}).scaledBy(scaleArg(app.arguments()));
    int rounds = quick ? 1 : 7;
    for (const QString& a : app.arguments()) {
        // The 9 skips "--rounds=". Text that is not a number converts to 0 and is raised to 1; the
        // last such argument wins, also over --quick.
        if (a.startsWith(u"--rounds="))
            rounds = std::max(1, a.mid(9).toInt());
    }

    const QByteArray bytes = makeState(sizes);
    const double mb = double(bytes.size()) / (1024.0 * 1024.0);
    Industries industries;
    const ReadContext ctx{industries, QDateTime::currentDateTime()};

    qsizetype records = 0;
    const double parse = bestSeconds(rounds, [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        // Uses the parsed document; this count of top-level keys is overwritten by the record
        // count in the next loop.
        records = doc.object().size();
    });
    // The records are freed after the clock stops: freeing is not reading.
    double parseAndRead = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // Declared outside the inner block so that it outlives the clock reading.
        ReadState result;
        QElapsedTimer t;
        t.start();
        {
            // The document is destroyed at the end of this block, before the clock is read, so its
            // release is timed here just as in the parse-only rounds and the two figures stay
            // comparable.
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            records = readAll(doc.object(), ctx, result);
        }
        parseAndRead = std::min(parseAndRead, double(t.nsecsElapsed()) / 1e9);
    }

    // What a synchronisation does with the bytes.
    double stateBytes = 1e300;
    qsizetype stateRecords = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // Takes the same moment as ctx, so both ways of reading work from the same current time.
        // The result lives until the round ends, so freeing it is not timed.
        const StateRead read = readStateBytes(bytes, industries, ctx.now);
        stateBytes = std::min(stateBytes, double(t.nsecsElapsed()) / 1e9);
        if (read.failed || !read.payrolls)
            std::fprintf(stderr, "the state did not read\n");
        // Adds up the same seven lists as readAll, after the clock has been read, so the two
        // printed totals can be compared.
        stateRecords = read.services->size() + read.salons->size() + read.workers->size() + read.bookings->size() +
                       read.reviews->size() + read.payrolls->size();
        for (const auto& chat : *read.chats)
            stateRecords += chat.second.size();
    }

    std::printf("state: %.2f MB, %lld records (%lld by readStateBytes)\n", mb, static_cast<long long>(records),
                static_cast<long long>(stateRecords));
    // Both rates and ratios come from the best rounds over the same bytes: 5 MB parsed in 25 ms is
    // 200 MB/s, and 40 ms for parse and read would then print a ratio of 1.60.
    std::printf("parse only (QJsonDocument):       %8.1f MB/s  (%.1f ms)\n", mb / parse, parse * 1e3);
    std::printf("QJsonDocument parse + read:       %8.1f MB/s  (%.1f ms)  ratio %.2f\n", mb / parseAndRead,
                parseAndRead * 1e3, parseAndRead / parse);
    std::printf("readStateBytes (parse + read):    %8.1f MB/s  (%.1f ms)\n", mb / stateBytes, stateBytes * 1e3);
    // Below 1.00 means that reading all records straight from the bytes took less time than
    // building the QJsonDocument tree alone, for example 20 ms against 25 ms gives 0.80. The goal
    // is only printed; missing it does not change the exit code.
    std::printf("ratio readStateBytes / QJsonDocument parse: %.2f  (goal: at most 1.00)\n", stateBytes / parse);
    return 0;
}
