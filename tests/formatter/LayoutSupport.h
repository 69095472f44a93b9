#pragma once
// Helpers of the layout suites: a formatter with every layout flag off, and a readable
// form of printed text (line breaks as "|", so a failing case shows its lines).

#include "formatter/PLSQLFormatter.h"

#include <QString>
#include <functional>

namespace layouttest {

using Options = std::function<void(TPLSQLFormatter&)>;

/// Every layout flag off, margins 82, indent and tabs 3, keywords in capitals, every other
/// word as written, no comma style.
inline void allOff(TPLSQLFormatter& f)
{
    f.setTabSize(3);
    f.setUseTabs(false);
    f.setRightMargin(82);
    f.setCommentsMargin(82);
    f.setIndentSize(3);
    f.setNewLineForThen(false);
    f.setNewLineForLoop(false);
    f.setNewLineForIsAs(false);
    f.setCaseForKeywords(ycUpper);
    f.setCaseForBuiltins(ycUpper);
    f.setCaseForPackages(ycFixed);
    f.setCaseForExceptions(ycFixed);
    f.setCaseForOthers(ycFixed);
    for (auto set : {&TPLSQLFormatter::setVarsFixed, &TPLSQLFormatter::setArgsFixed,
                     &TPLSQLFormatter::setParamsFixed, &TPLSQLFormatter::setArgsStacked,
                     &TPLSQLFormatter::setParamsStacked, &TPLSQLFormatter::setFunParamsStacked,
                     &TPLSQLFormatter::setSpaceBeforeParens,
                     &TPLSQLFormatter::setSpaceInsideParens, &TPLSQLFormatter::setCommaLeading,
                     &TPLSQLFormatter::setCommaTrailing, &TPLSQLFormatter::setCommaCDMLeading,
                     &TPLSQLFormatter::setBoolWrapped, &TPLSQLFormatter::setBoolAlignmentRight,
                     &TPLSQLFormatter::setAssignmentsFixed, &TPLSQLFormatter::setSelectStacked,
                     &TPLSQLFormatter::setInsertStacked, &TPLSQLFormatter::setUpdateStacked,
                     &TPLSQLFormatter::setDeleteStacked, &TPLSQLFormatter::setIntoStacked,
                     &TPLSQLFormatter::setOrderStacked, &TPLSQLFormatter::setSelectAlignLeft,
                     &TPLSQLFormatter::setInsertAlignLeft, &TPLSQLFormatter::setUpdateAlignLeft,
                     &TPLSQLFormatter::setDeleteAlignLeft})
        (f.*set)(false);
}

/// The text with CR LF shown as "|" (a bare CR or LF would show as itself).
inline QString lines(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("|"));
    return out;
}

/// Formats a text with every flag off and then the given options; the error line of the
/// run goes to *errorLine when asked.
inline QString format(const QString& source, const Options& options = {}, qint32* errorLine = nullptr)
{
    TPLSQLFormatter f;
    allOff(f);
    if (options)
        options(f);
    f.setSource(source);
    const QString out = f.Formatted();
    if (errorLine)
        *errorLine = f.ErrorLine();
    return out;
}

/// One golden case: options, input and the exact output with "|" for CR LF.
struct Golden {
    const char* name;
    Options options;
    const char* input;
    const char* expected;
};

} // namespace layouttest

#include <gtest/gtest.h>

namespace layouttest {

/// Formats the case's input and compares the exact output; the output must also format to
/// itself (idempotence) and pass the token check (no error line).
inline void checkGolden(const Golden& g)
{
    SCOPED_TRACE(g.name);
    qint32 line = 0;
    const QString out = format(QString::fromUtf8(g.input), g.options, &line);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(lines(out).toStdString(), std::string(g.expected));
    qint32 again = 0;
    EXPECT_EQ(lines(format(out, g.options, &again)).toStdString(), lines(out).toStdString())
        << "formatting the output again changes it";
    EXPECT_EQ(again, -1);
}

} // namespace layouttest
