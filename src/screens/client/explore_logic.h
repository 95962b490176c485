#pragma once

// What the explore list shows, worked out without widgets: the user's choices and how they are
// kept valid, the catalogue prepared once per state so that a keystroke is one pass over it, the
// results, the top-rated strip, the greeting, the city menu, the chip rows and the list's header
// and empty state.

#include "core/account.h"
#include "core/industry.h"
#include "core/review.h"
#include "core/salon.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <functional>
#include <optional>
#include <span>

class QThreadPool;

namespace explore {

// The user's choices, kept for as long as the tab lives.
struct Filters {
    std::optional<QString> city;
    // Two industries are the same when their ids are.
    std::optional<Industry> industry;
    // A service title.
    std::optional<QString> category;
    // The search text exactly as typed.
    QString query;
};

// The search text trimmed and in lower case.
QString needleOf(const QString& query);
// No search text beyond white space and no category.
bool isBrowsing(const Filters& filters);

// The text a place is searched in: name, category, city, district, address and the titles of all
// its services, joined by single spaces, in lower case.
QString haystackOf(const Salon& salon);
// An empty needle passes every place.
bool matchesText(const QString& haystack, const QString& needle);

// The chip and menu taps. Choosing or clearing an industry always clears the category; a tap on
// the chosen chip clears it.
void chooseCity(Filters& filters, const std::optional<QString>& city);
void chooseIndustry(Filters& filters, const std::optional<Industry>& industry);
void chooseCategory(Filters& filters, const std::optional<QString>& category);
// Clears the text, the category and the city; the industry stays.
void resetFilters(Filters& filters);

// Drops choices the catalogue no longer offers, in this order: a city not among the cities; an
// industry not on offer in the city (the category goes with it); a category not on offer for the
// city and industry.
void keepValid(Filters& filters, const QStringList& cities,
               const std::function<QList<Industry>(const std::optional<QString>&)>& industriesIn,
               const std::function<QStringList(const std::optional<QString>&, const std::optional<Industry>&)>&
                   categoriesIn);

// The lists a catalogue is made of, held by value.
struct Sources {
    QList<Salon> salons;
    QList<Review> reviews;
    QList<Industry> industries;
};

// The catalogue places (open and listed, in the store's order) with their search texts and
// ratings. Built once per state. A search narrows the results of an earlier one whose text the
// new text contains (typing on), or takes a remembered answer (erasing back); otherwise it is one
// pass over compact search texts, skipping places that lack a letter of the text. What depends only
// on the city and the industry is remembered.
class Catalogue {
public:
    Catalogue() = default;
    Catalogue(const QList<Salon>& salons, const QList<Review>& reviews, const QList<Industry>& industries);

    // Built from these very lists: a replaced list (a new state) needs a new catalogue. Cheap
    // while the lists are the ones it was built from.
    bool isOf(const QList<Salon>& salons, const QList<Review>& reviews, const QList<Industry>& industries) const;
    // Likewise, for lists taken to make one.
    static bool sameLists(const Sources& sources, const QList<Salon>& salons, const QList<Review>& reviews,
                          const QList<Industry>& industries);

    const QList<Salon>& places() const { return m_places; }
    // The mean of the place's review stars, else its own rating.
    double ratingOf(qsizetype place) const { return m_entries.at(place).rating; }
    int reviewCountOf(qsizetype place) const { return m_entries.at(place).reviews; }

    // The catalogue's cities, each once, in code-unit order.
    const QStringList& cities() const { return m_cities; }
    // The industries (in the known order) of the services offered in the city.
    QList<Industry> industriesIn(const std::optional<QString>& city) const;
    // The service titles offered in the city (of the industry when given), most widespread first,
    // equal counts in code-unit order.
    QStringList categoriesIn(const std::optional<QString>& city, const std::optional<Industry>& industry) const;

    void keepValid(Filters& filters) const;
    // The categories of the city and the industry become `same` when equal to it.
    void shareCategories(const std::optional<QString>& city, const std::optional<Industry>& industry,
                         const QStringList& same) const;

    // Positions in places(): the city's places with a service of the industry.
    QList<qsizetype> baseOf(const Filters& filters) const;
    // Those of `base` (baseOf(filters)) passing the category (exact title) and the text.
    QList<qsizetype> resultsOf(const Filters& filters, const QList<qsizetype>& base) const;
    // The first `count` of `base` by rating, highest first (equal ratings in base order).
    QList<qsizetype> topRated(const QList<qsizetype>& base, qsizetype count) const;

private:
    struct Entry {
        // The search text as it is, when a character of it has no byte (see the source).
        QString haystack;
        // Where its services' titles are in m_titleRows and its industries in m_industryRows.
        qsizetype titlesAt = 0;
        qsizetype industriesAt = 0;
        int titleCount = 0;
        int industryCount = 0;
        double rating = 0;
        int reviews = 0;
    };
    // A search made, for the ones after it.
    struct Search {
        std::optional<QString> city;
        QString industry;
        std::optional<QString> category;
        QString needle;
        QList<qsizetype> results;
        // Where each result's bytes first hold the needle.
        QList<int> at;
    };
    // Where the place's search text first holds the needle, searched from `from` on in its bytes
    // (0 for a text searched as it is), or -1 when the place does not pass.
    qsizetype matchOf(qsizetype place, const QString& needle, const QByteArray& folded, bool foldable,
                      const std::array<quint64, 4>& letters, int category, qsizetype from) const;
    struct Offer {
        QList<Industry> industries;
        std::optional<QStringList> categories;
    };
    // The index of the title in m_titles, or -1.
    int titleId(const QString& title) const;
    QString offerKey(const std::optional<QString>& city, const std::optional<Industry>& industry) const;

    QList<Salon> m_salons;
    QList<Review> m_reviews;
    QList<Industry> m_industries;
    QList<Salon> m_places;
    QList<Entry> m_entries;
    // The titles of each place's services, as indexes into m_titles, each with its industry as
    // an index into m_industryIds; and each place's industries once. One after another, place by
    // place (see Entry).
    QList<std::pair<int, int>> m_titleRows;
    QList<int> m_industryRows;
    std::span<const std::pair<int, int>> titlesOf(qsizetype place) const
    {
        const Entry& e = m_entries.at(place);
        return {m_titleRows.constData() + e.titlesAt, size_t(e.titleCount)};
    }
    std::span<const int> industriesOf(qsizetype place) const
    {
        const Entry& e = m_entries.at(place);
        return {m_industryRows.constData() + e.industriesAt, size_t(e.industryCount)};
    }
    // Where a place's search text is in m_bytes, one byte per character (size -1: the text is
    // the entry's haystack), and its letters: bit b of the set is byte b of the text. Kept apart
    // from the entries, so that a search reads little memory and in order.
    struct Text {
        qsizetype at = 0;
        qsizetype size = -1;
    };
    QByteArray m_bytes;
    QList<Text> m_texts;
    QList<std::array<quint64, 4>> m_letters;
    QStringList m_cities;
    // Every service title once, in code-unit order.
    QStringList m_titles;
    // Every industry id of a service once.
    QStringList m_industryIds;
    mutable QList<Search> m_searches;
    // The last base made, for the keystrokes that keep the city and the industry.
    struct Base {
        std::optional<QString> city;
        std::optional<QString> industry;
        QList<qsizetype> places;
    };
    mutable std::optional<Base> m_base;
    mutable QHash<QString, QList<Industry>> m_industriesIn;
    mutable QHash<QString, QStringList> m_categoriesIn;
};

// Everything one build of the list shows, from the choices as they stand after keepValid.
struct View {
    bool browsing = true;
    QList<qsizetype> results;
    // Shown only while browsing and when the base list is not empty.
    QList<qsizetype> featured;
    QList<Industry> industries;
    QStringList categories;
};

inline constexpr qsizetype featuredCount = 6;

// Keeps the choices valid, then filters; one linear pass over the catalogue for a new text.
View viewOf(const Catalogue& catalogue, Filters& filters);

// A catalogue of the lists with the view of the choices worked out on it once, so that the first
// view of it finds the offer of the city and the industry and the search remembered. Made on a
// worker from lists held by value (they are only read); the catalogue is touched by no other
// thread until it is handed over. Categories equal to `shown` (those of the catalogue shown, for
// the same choices) are given as that very list, so that comparing the two costs nothing then.
Catalogue preparedCatalogue(const Sources& sources, Filters filters, const QStringList& shown = {});

// The one thread catalogues are prepared on, in the order asked, and the old ones freed on.
QThreadPool& catalogueThread();

// "Доброе утро" before 12, "Добрый день" before 18, "Добрый вечер" after, then ", " and the first
// piece of the account's name split at single spaces when that piece is not empty.
QString greeting(const QDateTime& now, const std::optional<Account>& account, bool ru);

// One entry of the city menu; none stands for all cities.
struct CityEntry {
    std::optional<QString> city;
    QString label;
};
QList<CityEntry> cityMenu(const QStringList& cities, bool ru);

// The menu's face: its icon and the chosen city or "all cities".
struct CityFace {
    QString icon;
    QString label;
};
CityFace cityFace(const Filters& filters, bool ru);

struct Chip {
    QString label;
    QString icon;
    bool selected = false;
    // What a tap chooses (a tap on the chosen one clears it); none for the first chip.
    std::optional<QString> value;
};

// "All services", then one chip per industry on offer: the Russian title, or in English the id
// with a capital first letter.
QList<Chip> industryChips(const QList<Industry>& industries, const Filters& filters, bool ru);
// "All", then one chip per category; icons by the category's title (iconFor). The chips from
// `from` (0 is "All"), `count` of them at most (all when negative).
QList<Chip> categoryChips(const QStringList& categories, const Filters& filters, bool ru,
                          const std::function<QString(const QString&)>& iconFor, qsizetype from = 0,
                          qsizetype count = -1);

// The label of an industry chip.
QString industryLabel(const Industry& industry, bool ru);

// The header over the result cards: "all salons" while browsing, else "results"; its action
// opens the map with the results.
struct ListHeader {
    QString title;
    QString action;
};
ListHeader listHeader(const View& view, bool ru);

// In place of the cards when there is no result; its action is resetFilters.
struct EmptyState {
    QString icon;
    QString title;
    QString text;
    QString action;
};
std::optional<EmptyState> emptyStateOf(const View& view, bool ru);

} // namespace explore
