#pragma once
// A side's own database in the texts of its objects. The server prints a sequence in a default
// as nextval(`db`.`s`) even where it was given without a database, and a dump written without
// USE keeps that name: read as it stands, the target would draw its values from the master's
// sequence. Each side's texts are therefore written without the side's own database, so that
// they mean the target's own objects there and compare equal to the target's.
#include <QString>
#include <QStringList>

class TCustomObjs;

namespace schemaowndb {

/// The database a script file's objects belong to: the one its USE line names (`useDatabase`,
/// as the reader took it), else the one that qualifies the file's own tables, views and
/// sequences, in their CREATE statements or in the columns' defaults, generated expressions and
/// checks. When several do, the one qualifying most; empty when none does or it is a tie.
QString OfScript(const QStringList& lines, const TCustomObjs* objs, const QString& useDatabase);

/// Drops `database` where it qualifies a name in the defaults, generated expressions, ON UPDATE
/// clauses and checks of the side's columns, in its check constraints and in its views.
void Strip(TCustomObjs* objs, const QString& database);

} // namespace schemaowndb
