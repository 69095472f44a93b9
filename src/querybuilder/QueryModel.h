#pragma once
// The query the builder edits: the objects on the canvas, the links between their columns,
// the column grid (expression, alias, output, sort, aggregate, grouping, criteria rows),
// DISTINCT, LIMIT, derived tables and UNION parts. Plain values, no widgets, no server.
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

enum class JoinKind { Inner, Left, Right };
enum class SortType { None, Asc, Desc };

/// An object in the FROM list: a table or view, or a derived table (a subquery with an alias).
struct Source {
    QString database;      ///< empty: the connection's current database
    QString name;          ///< table or view name; empty for a derived table
    QString alias;         ///< empty: none
    int derived = -1;      ///< index into Query::subqueries for a derived table
    QStringList columns;   ///< columns shown in the object's box (from the catalogue)
    QPointF pos;           ///< place on the canvas
    /// The name columns are qualified with: the alias, else the table name.
    QString refName() const { return alias.isEmpty() ? name : alias; }
};

/// A join between one column of each of two objects. Left keeps every row of `left`,
/// Right every row of `right`.
struct Link {
    int left = -1;
    QString leftColumn;
    int right = -1;
    QString rightColumn;
    JoinKind kind = JoinKind::Inner;
};

/// A row of the column grid.
struct Column {
    int source = -1;        ///< the object a plain column belongs to; -1 for an expression
    QString field;          ///< the column name of `source` ("*" for all of them)
    QString expression;     ///< the SQL expression as typed, when source is -1
    bool qualified = true;  ///< a plain column is written with its object's name before it
    QString alias;
    bool output = true;
    SortType sort = SortType::None;
    int sortOrder = 0;      ///< position among the sorted columns (1 = first); 0 = in grid order
    QString aggregate;      ///< "", "AVG", "COUNT", "MAX", "MIN", "SUM", "COUNT DISTINCT"...
    bool grouping = false;
    /// Conditions on the column: [0] the "Criteria" row, [1...] the "Or" rows. A condition
    /// starting with an operator ("> 5", "LIKE 'a%'", "IS NULL") follows the expression;
    /// any other text is compared with "=".
    QStringList criteria;
};

/// One SELECT with its UNION parts and derived tables.
struct Query {
    bool distinct = false;
    std::vector<Source> sources;
    std::vector<Link> links;
    std::vector<Column> columns;
    QString limit;          ///< row count as typed ("10"), empty for none
    QString offset;         ///< rows skipped, empty for none
    bool limitComma = false; ///< written "LIMIT offset, count" (else "LIMIT count OFFSET offset")
    std::vector<Query> subqueries;   ///< derived tables, referred to by Source::derived
    std::vector<Query> unions;       ///< the parts after this one
    QList<bool> unionAll;            ///< per part of `unions`: UNION ALL (true) or UNION

    bool isEmpty() const { return sources.empty() && columns.empty() && unions.empty(); }

    /// Adds a table or view; a name already on the canvas gets an alias of its own
    /// (name + "1", name + "2"...). Returns its index.
    int addSource(const QString& database, const QString& name, const QStringList& columns = {});
    /// Removes an object with its links and its columns; later indexes move down.
    void removeSource(int index);
    /// The grid row showing `field` of `source`, -1 when none.
    int findColumn(int source, const QString& field) const;
    /// Ticks or clears a column of an object (the check box of the diagram).
    void setColumnChecked(int source, const QString& field, bool checked);
    /// Adds a link unless the same one exists; returns its index.
    int addLink(const Link& link);
    /// The number of criteria rows used by the grid (at least 1).
    int criteriaRows() const;
};

/// The aggregate functions the grid offers.
QStringList aggregateFunctions();

} // namespace qb
