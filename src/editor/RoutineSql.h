#pragma once
// What the routine editor decides without a display: the object kinds it knows, the routine
// name and kind found in a CREATE text, the statements that read, drop and replace an object,
// and the line number of a compile message.
#include <QString>

namespace RoutineSql {

/// The object kinds of the routine editor. The openers pass a navigator folder ("Procedures"),
/// an upper-case cache kind ("PROCEDURE") or the word that follows CREATE; letter case is ignored.
enum class Kind { Other, Procedure, Function, Trigger, Event };
Kind KindOf(const QString& objectType);

/// The routine name of a "CREATE PROCEDURE name" or "CREATE FUNCTION name" text (back quotes
/// read as blanks; the name must be followed by white space); empty when there is none.
QString ExtractRoutineName(const QString& text);
/// The word that follows the first CREATE of the text (followed by white space); empty when none.
QString ExtractObjectKind(const QString& text);

/// "SHOW CREATE PROCEDURE|FUNCTION|TRIGGER|EVENT `schema`.`name`"; empty for other kinds.
QString ShowCreateSql(Kind kind, const QString& schema, const QString& name);
/// The column of the SHOW CREATE row that holds the text (2, 3 for an event).
int ShowCreateColumn(Kind kind);
/// "DROP PROCEDURE|FUNCTION|TRIGGER|EVENT IF EXISTS `schema`.`name`" (schema left out when
/// empty); empty for other kinds or an empty name.
QString DropSql(Kind kind, const QString& schema, const QString& name);
/// A statement that creates a procedure, function, trigger or event, made to replace the
/// object of that name in one step ("CREATE OR REPLACE ..."). Other statements, and those that
/// already replace or say IF NOT EXISTS, come back unchanged. Line breaks are kept.
QString WithOrReplace(const QString& statement);

/// The "Line" text of a compile message: the text after the first "line" and one further
/// character, to the end; empty when the message has no "line".
QString MessageLineText(const QString& message);
/// The 1-based line of the editor a message points at: the number after the last "at line " of
/// a server message, counted from `statementLine` (the editor line the statement starts on);
/// 0 when the message names no line.
int MessageEditorLine(const QString& message, int statementLine);

/// The number of line breaks in the blanks and comments that open a statement (the server
/// counts a statement's lines from its first character, comments included).
int LeadingLines(const QString& statement);

/// The trigger source query of the object-source frame (parameters :schema and :trigger,
/// both compared lower-cased).
QString TriggerSourceQuery();

} // namespace RoutineSql
