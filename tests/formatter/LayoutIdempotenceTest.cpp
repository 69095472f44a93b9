// Every sample script, under several option sets, formats without error, keeps its tokens
// (the component's check would return the source otherwise) and formats to itself again.

#include "LayoutSupport.h"

#include <QFile>
#include <QRegularExpression>

using namespace layouttest;

namespace {

// Reads both files and returns one list of samples. If either file cannot be opened the list is
// empty, so the size check in the test fails instead of the loops passing with nothing to do.
QStringList samples()
{
    // The statements of every kind, then statements with optimizer hints and executable
    // comments in the places they take.
    QStringList out;
    for (const char* name : {"statements.sql", "hints.sql"}) {
        QFile f(QStringLiteral(TESSALY_FIXTURES "/formatter/layout/") + QLatin1String(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // An empty line, or one with only blanks, separates samples, so a sample must not contain
        // such a line itself.
        out += QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\\n\\s*\\n")),
                                                    Qt::SkipEmptyParts);
    }
    return out;
}

const std::pair<const char*, Options> kOptionSets[] = {
    {"shipped defaults", [](TPLSQLFormatter& f) {
         f.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
     }},
    {"everything off", {}},
    {"everything on", [](TPLSQLFormatter& f) {
         // The braces need elements of a single type, so only setters with the same on/off
         // signature can join this list. A setter that takes a number or a letter case has to be
         // called on its own.
         for (auto set : {&TPLSQLFormatter::setVarsFixed, &TPLSQLFormatter::setArgsFixed,
                          &TPLSQLFormatter::setParamsFixed, &TPLSQLFormatter::setArgsStacked,
                          &TPLSQLFormatter::setParamsStacked, &TPLSQLFormatter::setFunParamsStacked,
                          &TPLSQLFormatter::setSpaceBeforeParens, &TPLSQLFormatter::setSpaceInsideParens,
                          &TPLSQLFormatter::setCommaCDMLeading, &TPLSQLFormatter::setBoolAlignmentRight,
                          &TPLSQLFormatter::setAssignmentsFixed, &TPLSQLFormatter::setSelectStacked,
                          &TPLSQLFormatter::setInsertStacked, &TPLSQLFormatter::setUpdateStacked,
                          &TPLSQLFormatter::setDeleteStacked, &TPLSQLFormatter::setIntoStacked,
                          &TPLSQLFormatter::setOrderStacked, &TPLSQLFormatter::setNewLineForThen,
                          &TPLSQLFormatter::setNewLineForLoop, &TPLSQLFormatter::setNewLineForIsAs})
             (f.*set)(true);
     }},
    {"narrow, tabs, lower case", [](TPLSQLFormatter& f) {
         // A margin this small forces breaks inside short statements too, so the places where
         // lines break must also hold on the second pass.
         f.setRightMargin(16);
         f.setUseTabs(true);
         f.setTabSize(4);
         // With an indent of 2 and tabs of 4, every odd nesting level falls between two tab stops.
         f.setIndentSize(2);
         f.setCaseForKeywords(ycLower);
         f.setCaseForOthers(ycUpper);
         f.setCaseForBuiltins(ycInits);
         f.setCommaLeading(true);
         f.setSelectAlignLeft(true);
         f.setInsertAlignLeft(true);
         f.setUpdateAlignLeft(true);
         f.setDeleteAlignLeft(true);
         f.setBoolWrapped(true);
     }},
};

} // namespace

TEST(LayoutIdempotence, SamplesUnderEveryOptionSet)
{
    const QStringList inputs = samples();
    ASSERT_GE(inputs.size(), 8);
    for (const auto& [name, options] : kOptionSets) {
        for (const QString& input : inputs) {
            SCOPED_TRACE(std::string(name) + ": " + input.left(60).toStdString());
            qint32 line = 0;
            const QString out = format(input, options, &line);
            // A value of -1 means no error line. ASSERT leaves the whole test, so later samples
            // and option sets are not tried after a failure here.
            ASSERT_EQ(line, -1);
            // A refused result comes back as the source, so equal texts count as a failure. It
            // follows that no sample may already have the layout that one of the option sets
            // produces.
            EXPECT_NE(out, input);
            qint32 again = 0;
            // The first result goes in again under the same options, as a layout is only stable
            // with respect to the settings that made it.
            EXPECT_EQ(lines(format(out, options, &again)).toStdString(), lines(out).toStdString());
            EXPECT_EQ(again, -1);
        }
    }
}
