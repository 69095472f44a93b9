/*
 * Formats a text by parsing it, letting the caller set the printer's options, then printing and
 * checking the output against the source. Each result starts with the source as its text, and only
 * a passed check replaces it, so the early returns hand the input back.
 */
#include "formatter/parser/FormatRun.h"

#include "formatter/parser/PLSQLParser.h"
#include "formatter/printer/Printer.h"
#include "formatter/scanner/TokenCheck.h"

YFormatResult YFormatRun::format(const QString& source, const Configure& configure)
{
    YFormatResult result;
    result.text = source;
    if (source.trimmed().isEmpty())
        return result; // nothing to format: the text stays as it is

    TPLSQLParser parser(source);
    parser.Execute();
    if (parser.yyerrorline != -1 || !parser.yyprinter()) {
        result.errorLine = parser.yyerrorline == -1 ? 1 : parser.yyerrorline;
        result.error = parser.errorMessage();
        return result;
    }
    std::unique_ptr<YPrinter> printer = parser.takePrinter();
    if (configure) {
        configure(*printer);
    } else {
        // These apply only without a callback; a callback that leaves the cases alone gets the
        // printer's own defaults.
        printer->FCaseOther = ycFixed;
        printer->FCasePackage = ycFixed;
        printer->FCaseException = ycFixed;
    }
    return print(source, *printer);
}

YFormatResult YFormatRun::print(const QString& source, YPrinter& printer)
{
    YFormatResult result;
    result.text = source;
    if (!printer.print()) {
        result.errorLine = 1;
        result.error = printer.errorMessage();
        return result;
    }
    const QString printed = printer.dump();
    qint32 line = 1;
    QString reason;
    if (!YTokenCheck::same(source, printed, &line, &reason, [&printer](const QString& name) { return printer.casedName(name); })) {
        // The printed text would not do what the source does: keep the source.
        result.errorLine = line;
        result.error = QStringLiteral("formatted text differs from the source: ") + reason;
        return result;
    }
    result.text = printed;
    return result;
}
