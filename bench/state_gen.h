#pragma once

// A realistic large state reply for the benchmarks.

#include <QtCore/QByteArray>

struct StateSizes {
    int places = 500;
    int services = 5000;
    int staff = 1000;
    int bookings = 20000;
    int messages = 10000;
    int reviews = 2000;
    int payrolls = 1000;

    static StateSizes quick() { return StateSizes{20, 200, 40, 500, 200, 50, 20}; }
    // Every count multiplied (a count that is not 0 stays at least 1).
    StateSizes scaledBy(double scale) const;
};

// The JSON text of a state reply of those sizes (deterministic).
QByteArray makeState(const StateSizes& sizes);
