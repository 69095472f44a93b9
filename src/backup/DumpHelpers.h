#pragma once
// The SQL text of triggers and of table rows, made by the dump writer on the query helpers'
// session, for the main window's object actions.
#include <QString>
#include <QStringList>

/// The SQL text of the given triggers (names as they are: a comma or semicolon in a name is
/// part of it); dump errors pass on.
QString DumpTriggersSQL(const QStringList& triggerNames);
/// INSERT statements (one per row) of the given tables' rows (names as they are) of `database`
/// (empty: the current one); dump errors pass on.
QString DumpTableDataSQL(const QStringList& tableNames, const QString& database = QString());
