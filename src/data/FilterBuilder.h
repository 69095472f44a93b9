#pragma once
// What the advanced filter builder decides, with no widget: the grid's clause line split into
// its condition and its ORDER BY part, and conditions composed from field, operator, type and
// value. Field names are back-quoted and values escaped here, in one place.
#include <QString>

class TFilterBuilder {
public:
    /// The clause line (" where  " + condition, a blank, "order by ...") split at the ORDER BY
    /// keyword; the keyword is only found outside quoted text, back-quoted names and comments,
    /// so a column `order_id` or a value 'border' stays in the condition. `condition` is the
    /// text after "where" (its blanks kept), or empty when the clause has no WHERE.
    static void SplitClause(const QString& clause, QString* condition, QString* order);

    /// Composes one condition. With `formatTypes` and a type: String/Char as a string literal,
    /// Integer as typed when it is a number (else as a literal), Float as a literal with commas
    /// turned into points, Date as DATE_FORMAT(`f`,'format')=value. BETWEEN takes two values
    /// joined by "and"; IS NULL and IS NOT NULL take none. Without `formatTypes` (or without a
    /// type) the value text alone is the condition, as typed.
    static QString Compose(const QString& field, const QString& condition, const QString& type,
                           const QString& value, const QString& dateFormat, bool formatTypes,
                           bool noBackslashEscapes = false);

    enum class Join { Add, And, Or };
    /// The criteria text after adding a condition: a new line, " and " + condition or
    /// " or " + condition.
    static QString Append(const QString& criteria, const QString& condition, Join how);

    /// The server-side filter text of the criteria: its lines joined with CR LF, ending with
    /// CR LF; empty when the criteria hold nothing but blanks.
    static QString FilterText(const QString& criteria);
};
