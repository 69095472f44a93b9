#pragma once
// Small scanners over SQL text used when definitions are written back into a script.
#include <QString>
#include <QStringList>

namespace sqltext {

/// True for a non-empty text of ASCII letters, digits and underscores only.
bool IsPlainWord(const QString& text);

/// The value of a single-quoted literal at the start of text (quote doubling and backslash
/// escapes undone); rest receives what follows the closing quote.
QString UnquoteLiteral(const QString& text, QString* rest = nullptr);

/// True when the text is one SQL expression that cannot end a statement: quotes are closed,
/// parentheses balance, and no ";" or comment starts outside quotes.
bool IsSafeExpression(const QString& text);

/// The identifiers of an SQL text in order (back-quoted names unquoted, bare words as written);
/// string literals are skipped.
QStringList Identifiers(const QString& text);

/// The text with every qualifier naming the database `database` removed: `db`.`s` and db.s
/// become `s` and s. String literals and names qualified further to the left are left alone.
QString WithoutDatabase(const QString& text, const QString& database);

} // namespace sqltext
