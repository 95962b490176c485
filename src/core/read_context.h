#pragma once

// What every reader needs besides the JSON: the industries known now and the moment of
// reading, which stands in for missing or bad times.

#include "core/industry.h"

#include <QtCore/QDateTime>

struct ReadContext {
    const Industries& industries;
    QDateTime now;
};
