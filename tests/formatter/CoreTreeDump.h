#pragma once
// Test helpers: parse a text and dump its tree as kind[child,child,...].

#include "formatter/parser/PLSQLParser.h"
#include "formatter/printer/Printer.h"
#include "formatter/scanner/YDataHolder.h"
#include "formatter/scanner/YList.h"

#include <QString>
#include <memory>
#include <ostream>

/// Shows texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace coretest {

/// kind[children] for a node; a plain token shows as 'text'.
inline QString dump(const YDataHolder* node)
{
    if (!node)
        return QStringLiteral("null");
    QString out = node->name.isEmpty() ? QLatin1Char('\'') + node->yyString + QLatin1Char('\'')
                                       : node->name;
    if (node->items) {
        out += QLatin1Char('[');
        for (int i = 0; i < node->childCount(); ++i) {
            if (i)
                out += QLatin1Char(',');
            out += dump(node->child(i));
        }
        out += QLatin1Char(']');
    }
    return out;
}

/// Parses a text; the printer (with the tree) or nullptr, and the error line.
inline std::unique_ptr<YPrinter> parse(const QString& text, qint32* errorLine = nullptr)
{
    TPLSQLParser parser(text);
    parser.Execute();
    if (errorLine)
        *errorLine = parser.yyerrorline;
    return parser.takePrinter();
}

/// The tree of a text that must parse, or "error N".
inline QString tree(const QString& text)
{
    qint32 line = 0;
    auto printer = parse(text, &line);
    if (!printer)
        return QStringLiteral("error %1").arg(line);
    return dump(printer->root());
}

} // namespace coretest
