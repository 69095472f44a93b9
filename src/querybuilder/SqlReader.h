#pragma once
// Reads a SELECT into the query model. The statement is parsed with the formatter's MySQL
// grammar; the tree decides the structure and the texts of expressions and criteria are taken
// from the statement as typed. A statement the model cannot show exactly is refused: the
// written form of what was read must hold the same tokens as the text, or nothing is read.
#include "querybuilder/QueryModel.h"
#include "querybuilder/SqlSyntax.h"

#include <QString>
#include <QStringList>

namespace qb {

class SqlReader {
public:
    explicit SqlReader(const SqlSyntax& syntax) : m_syntax(syntax) {}

    /// Reads `sql` into `query`; false (query untouched) with a reason in `error` when the text
    /// is no single SELECT the builder can represent.
    bool read(const QString& sql, Query& query, QString* error = nullptr) const;

    /// The tokens of a statement as compared by the round-trip check: words upper-cased,
    /// quoted names unquoted, the optional words AS, INNER, OUTER and ASC left out.
    QStringList comparableTokens(const QString& sql) const;

private:
    SqlSyntax m_syntax;
};

} // namespace qb
