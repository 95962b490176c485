#pragma once

// Two reads of a state list for list, for the state reader tests.

#include "core/state_reader.h"

#include <QtTest/QTest>

inline void compareStates(const StateRead& a, const StateRead& b)
{
    QCOMPARE(a.failed, b.failed);
    QCOMPARE(a.industries, b.industries);
    QCOMPARE(a.services, b.services);
    QCOMPARE(a.catalogue, b.catalogue);
    QCOMPARE(a.salons, b.salons);
    QCOMPARE(a.workers, b.workers);
    QCOMPARE(a.bookings, b.bookings);
    QCOMPARE(a.reviews, b.reviews);
    QCOMPARE(a.payrolls, b.payrolls);
    QCOMPARE(a.chats, b.chats);
}
