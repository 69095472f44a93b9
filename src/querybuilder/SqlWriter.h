#pragma once
// Writes the SELECT of a query model in the form of a syntax provider.
#include "querybuilder/QueryModel.h"
#include "querybuilder/SqlSyntax.h"

#include <QString>

namespace qb {

class SqlWriter {
public:
    explicit SqlWriter(const SqlSyntax& syntax) : m_syntax(syntax) {}

    /// The whole statement (empty for an empty query).
    QString write(const Query& query) const;

    /// The expression of a grid row as written in the select list (without aggregate).
    QString columnExpression(const Query& query, const Column& column) const;
    /// The written form of a condition of the grid on `expression`: "expr > 5" for "> 5",
    /// "expr = 'x'" for "'x'".
    static QString condition(const QString& expression, const QString& criterion);
    /// True when a criterion starts with a comparison operator or word.
    static bool startsWithOperator(const QString& criterion);

private:
    QString writeSelect(const Query& query, int indent, bool withOrder) const;
    QString sourceText(const Query& query, int index, int indent) const;
    QString fromClause(const Query& query, int indent, QStringList& linkConditions) const;
    QString outputExpression(const Query& query, const Column& column) const;

    SqlSyntax m_syntax;
};

} // namespace qb
