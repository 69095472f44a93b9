#pragma once
// Identifier rules of the dialects other than MySQL: each has its reserved words and its test
// of when a name must be quoted. Embedded quote characters are doubled inside the quotes.
#include "sync/engine/EngineTypes.h"
#include <QString>

namespace DialectQuoting {
/// True when the word (compared upper-cased) is reserved in the dialect.
bool IsReserved(const QString& word, TDatabaseType databaseType);
/// The identifier as the dialect needs it written: InterBase and Firebird (SQL dialect 3),
/// Oracle, DB2, PostgreSQL, Paradox and dBase in double quotes, SQL Server and ASE in square
/// brackets, SQL Anywhere in double quotes (reserved words upper-cased); other dialects and
/// InterBase dialects 1 and 2 leave the name as it is.
QString Quote(const QString& ident, TDatabaseType databaseType, int sqlDialect = 3);
}
