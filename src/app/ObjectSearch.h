#pragma once
// What the object search window runs: the LIKE pattern built from the keyword and the condition,
// the catalogue queries of the checked object kinds, and their rows. No widgets.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMyConnection;

/// How the keyword matches a name.
enum class TSearchCondition { StartsWith = 0, Contains = 1, ExactMatch = 2 };

/// The object kinds to look for, and whether routine, trigger, view and event bodies count.
struct TObjectSearchKinds {
    bool Tables = false;
    bool Views = false;
    bool Procedures = false;
    bool Functions = false;
    bool Triggers = false;
    bool Indexes = false;
    bool Events = false;
    bool Columns = false;
    /// Also list routines, triggers, views and events whose text contains the keyword.
    bool InBodies = false;
};

/// One row of the result list.
struct TObjectSearchRow {
    QString Name;
    QString Schema;
    QString Type;
    bool operator==(const TObjectSearchRow&) const = default;
};

class TObjectSearch {
public:
    /// The escape character of every LIKE the search writes.
    static constexpr char16_t EscapeChar = u'!';
    /// The keyword taken literally: LIKE wildcards and the escape character escaped.
    static QString EscapeLike(const QString& keyword);
    /// The LIKE pattern: the escaped keyword, lower-cased, with "%" after it ("Starts with"),
    /// around it ("Contains") or alone ("Exact match").
    static QString SearchPattern(const QString& keyword, TSearchCondition condition);
    /// The queries for the checked kinds, in the order they run. `nameLiteral` and `bodyLiteral`
    /// are the name pattern and the "contains" pattern as quoted SQL string literals.
    static QStringList Queries(const TObjectSearchKinds& kinds, const QString& nameLiteral,
                               const QString& bodyLiteral);
    /// As above for a keyword and a condition, `quote` making the string literals (the quoting
    /// of the connection that runs them).
    static QStringList Queries(const TObjectSearchKinds& kinds, const QString& keyword, TSearchCondition condition,
                               const std::function<QString(const QString&)>& quote);
    /// Runs the queries on `session`, one row per result record (fields 0, 1 and 2). A failing
    /// query adds its message to `errors` and the others still run.
    static QList<TObjectSearchRow> Run(TMyConnection& session, const QString& keyword, TSearchCondition condition,
                                       const TObjectSearchKinds& kinds, QStringList* errors);
};
