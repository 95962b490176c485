#pragma once

#include <QtCore/QString>

// What a report or a block is about: the server's target type ("message", "client", "provider",
// "worker", "review", "service") and the record's id.
struct SafetyTarget {
    QString type;
    QString id;
};
