#pragma once
// The syntax provider: how names are quoted and which forms the written SELECT takes.
#include <QString>

namespace qb {

class SqlSyntax {
public:
    enum Kind { MySQL, Ansi2003, Ansi92, Ansi89 };

    SqlSyntax() = default;
    SqlSyntax(Kind kind, int serverVersion = 50045) : m_kind(kind), m_version(serverVersion) {}

    /// The provider a name of the "Syntax SQL provider" option stands for: "MySQL" (with the
    /// server's version number, e.g. 101106), "ANSI 2003", "ANSI 92"; anything else is ANSI 89.
    static SqlSyntax fromName(const QString& name, int serverVersion);
    /// The option's name of the provider ("MySQL", "ANSI 2003", "ANSI 92", "ANSI 89").
    QString name() const;

    Kind kind() const { return m_kind; }
    /// Server version number the MySQL provider writes for (50045 = 5.0.45).
    int serverVersion() const { return m_version; }

    /// A name as a quoted identifier: back quotes for MySQL, double quotes otherwise; the
    /// quote character doubled inside.
    QString quote(const QString& name) const;
    /// The quote character of identifiers.
    QChar quoteChar() const { return m_kind == MySQL ? QLatin1Char('`') : QLatin1Char('"'); }
    /// Joins are written as JOIN ... ON (false: inner links as conditions in WHERE).
    bool joinSyntax() const { return m_kind != Ansi89; }
    /// Derived tables (subqueries in FROM): not before MySQL 4.1.
    bool derivedTables() const { return m_kind != MySQL || m_version >= 40100; }

private:
    Kind m_kind = MySQL;
    int m_version = 50045;
};

} // namespace qb
