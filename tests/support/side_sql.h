#pragma once

// Runs one SQL statement on a database file through a connection of its own, as another process
// would: for tests that break a database under the code that uses it.

#include <QtCore/QString>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

namespace testutil {

inline bool execOnFile(const QString& path, const QString& sql)
{
    const QString name = QStringLiteral("ulvo.test.side");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace testutil
