/*
 * Translates provider names to syntaxes and back and quotes identifiers; the names are compared
 * exactly, so "mysql" in lower case ends up as ANSI 89.
 */
#include "querybuilder/SqlSyntax.h"

namespace qb {

SqlSyntax SqlSyntax::fromName(const QString& name, int serverVersion)
{
    if (name == QLatin1String("MySQL"))
        return SqlSyntax(MySQL, serverVersion);
    if (name == QLatin1String("ANSI 2003"))
        return SqlSyntax(Ansi2003, serverVersion);
    if (name == QLatin1String("ANSI 92"))
        return SqlSyntax(Ansi92, serverVersion);
    return SqlSyntax(Ansi89, serverVersion);
}

QString SqlSyntax::name() const
{
    switch (m_kind) {
    case MySQL:
        return QStringLiteral("MySQL");
    case Ansi2003:
        return QStringLiteral("ANSI 2003");
    case Ansi92:
        return QStringLiteral("ANSI 92");
    case Ansi89:
        break;
    }
    return QStringLiteral("ANSI 89");
}

QString SqlSyntax::quote(const QString& name) const
{
    const QChar q = quoteChar();
    QString doubled = name;
    // Doubling keeps a quote inside the name from ending the identifier early: for MySQL, a`b
    // becomes `a``b`.
    doubled.replace(q, QString(2, q));
    return q + doubled + q;
}

} // namespace qb
