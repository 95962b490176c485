#pragma once

// The vocabulary of one trade. Russian texts take their words for the place, its specialists
// and its clients from it; English texts keep the general words.

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSharedData>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace jv {
class Object;
}

class Industry {
public:
    QString id;
    QString title;
    QString iconKey;
    QString place;
    QString myPlace;
    QString inPlace;
    QString specialist;
    QString specialists;
    QString toSpecialist;
    QString clients;
    QStringList categories;

    // One object of the server's "industries" list. Throws JsonShapeError on a value of the
    // wrong kind or a missing id.
    static Industry fromJson(const QJsonObject& json);
    static Industry fromJson(const jv::Object& json);

    // The built-in constants. beauty() is the fallback everywhere.
    static const Industry& beauty();
    static const Industry& dental();

    // Material icon name for iconKey (exact, case-sensitive match; "apps" otherwise).
    QString icon() const;
    // Every field alike, not only the id.
    bool sameWords(const Industry& other) const;

    friend bool operator==(const Industry& a, const Industry& b) { return a.id == b.id; }
};

inline size_t qHash(const Industry& i, size_t seed = 0)
{
    return qHash(i.id, seed);
}

// One shared, unchangeable Industry: the records of one industry hold one copy of its words.
// Compares by id, as Industry does.
class IndustryRef {
public:
    // The constant beauty industry.
    IndustryRef() : IndustryRef(beauty()) {}
    explicit IndustryRef(Industry industry);

    const Industry& get() const { return d->value; }
    const Industry& operator*() const { return d->value; }
    const Industry* operator->() const { return &d->value; }

    // The one shared constant that Industry::beauty() is.
    static const IndustryRef& beauty();

    friend bool operator==(const IndustryRef& a, const IndustryRef& b) { return a.d == b.d || a->id == b->id; }

private:
    struct Data : QSharedData {
        explicit Data(Industry v) : value(std::move(v)) {}
        const Industry value;
    };
    QExplicitlySharedDataPointer<const Data> d;
};

// The industries currently known. Starts as [beauty, dental]; a non-empty server list
// replaces it. Owned by the store and handed to the readers, never process-global.
class Industries {
public:
    Industries();

    const QList<Industry>& all() const { return m_all; }
    // The first known industry with that id; the constant beauty industry otherwise. Every
    // lookup of one industry gives the same shared copy.
    const IndustryRef& from(const std::optional<QString>& id) const;
    // Replaces the list when `list` is not empty; returns whether it did. An industry whose
    // words are all as before keeps its shared copy.
    bool replace(const QList<Industry>& list);

private:
    QList<Industry> m_all;
    QList<IndustryRef> m_refs; // of m_all, in its order
};
