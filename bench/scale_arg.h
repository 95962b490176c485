#pragma once

// The data size a benchmark runs at: `--scale N` (or `--scale=N`) multiplies its default sizes;
// 1 when not given.

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

inline double scaleArg(const QStringList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args.at(i) == u"--scale" && i + 1 < args.size())
            value = args.at(i + 1);
        else if (args.at(i).startsWith(u"--scale="))
            value = args.at(i).mid(8);
        else
            continue;
        bool ok = false;
        const double n = value.toDouble(&ok);
        if (ok && n > 0)
            return n;
    }
    return 1;
}

// A count at that scale, at least 1.
inline int scaled(int count, double scale)
{
    return std::max(1, int(std::lround(count * scale)));
}
