/*
 * Turns SQL text into laid-out text by parsing it into a printer, copying the layout options into
 * that printer, printing, and comparing the tokens of the result with the source. The printer is
 * kept until the source changes, so changing an option needs no new parse. When the whole text
 * does not parse, the script is split and each statement goes through a fresh formatter with the
 * same options. Failures come back as the source text plus an error line and message, so callers
 * look at those after asking for the result. Options come from setters or from an XML file, and
 * the setters keep them within range.
 */
#include "formatter/PLSQLFormatter.h"

#include "formatter/FormatterConfig.h"
#include "formatter/FormatterLayouts.h"
#include "formatter/ScriptSplitter.h"
#include "formatter/parser/PLSQLParser.h"
#include "formatter/printer/Printer.h"
#include "formatter/scanner/TokenCheck.h"
#include "formatter/scanner/Tokens.h"
#include "formatter/scanner/WordList.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

/// The element at a path of names below the document ("formatter/general/tabs"), or a null
/// element.
QDomElement element(const QDomDocument& doc, const QString& path)
{
    // The first name stands for the root element itself: "formatter/general/tabs" gives three
    // names, the first compared with the root tag and the other two looked up as children.
    const QStringList names = path.split(u'/');
    QDomElement e = doc.documentElement();
    if (e.isNull() || e.tagName() != names.first())
        return QDomElement();
    // The walk stops as soon as a step finds nothing, so a missing parent and a missing leaf both
    // end as a null element. Where siblings share a name, the first one is taken.
    for (qsizetype i = 1; i < names.size() && !e.isNull(); ++i)
        e = e.firstChildElement(names[i]);
    return e;
}

/// An integer setting: a missing element, an empty text, a text that is not a number and
/// the value -99 leave the option as it is.
template <typename Set>
void readInteger(const QDomDocument& doc, const QString& path, Set set)
{
    const QDomElement e = element(doc, path);
    if (e.isNull())
        return;
    const QString t = e.text();
    if (t.isEmpty())
        return;
    bool ok = false;
    // Base 10 is fixed, so a text such as "0x10" fails the conversion and the option keeps its
    // value.
    const int v = t.toInt(&ok, 10);
    if (!ok || v == -99)
        return;
    set(v);
}

// Used for settings that are given by the mere presence of an element; its text plays no part.
bool exists(const QDomDocument& doc, const QString& path)
{
    return !element(doc, path).isNull();
}

// The comparison is exact, and a missing element gives false just as a different text does.
// Callers that pass the result straight to a setter therefore switch the option off when the file
// does not mention it.
bool textIs(const QDomDocument& doc, const QString& path, const char* value)
{
    const QDomElement e = element(doc, path);
    return !e.isNull() && e.text() == QLatin1String(value);
}

} // namespace

TPLSQLFormatter::TPLSQLFormatter(QObject* owner) : QObject(owner)
{
    registerFormatterLayouts();
    // The name lists are normally loaded at start-up; a formatter made without that (a tool,
    // a test) loads them itself, so package and exception names take their letter case.
    if (PackageNameList().count() == 0 && ExceptionNameList().count() == 0)
        LoadFormatterWordLists();
}

// Defined here and not in the header because the header only forward declares YPrinter, and the
// unique_ptr needs the complete type to delete it.
TPLSQLFormatter::~TPLSQLFormatter() = default;

// The parsed printer is kept: the line break reaches it through applyOptions, so the next
// Formatted only prints again. An empty value means following the source.
void TPLSQLFormatter::setLineBreak(const QString& lineBreak)
{
    if (lineBreak == fLineBreak)
        return;
    fLineBreak = lineBreak;
    FAffected = true;
}

QString TPLSQLFormatter::lineBreakFor(const QString& source) const
{
    return fLineBreak.isEmpty() ? lineBreakOf(source) : fLineBreak;
}

QString TPLSQLFormatter::lineBreakOf(const QString& source)
{
    // indexOf gives -1 for a text without a line feed and 0 for one that starts with it. Both fail
    // the test at > 0, which also keeps at - 1 from reading before the text, and both give LF. For
    // "a\r\nb" the index is 2 and the character at 1 is CR, so the result is CR LF.
    const qsizetype at = source.indexOf(u'\n');
    return at > 0 && source.at(at - 1) == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

void TPLSQLFormatter::setSource(const QString& text)
{
    // The printer was built from the old text, so it has to go before Formatted runs again; a null
    // FYPrinter is what makes Formatted parse. The error state is left alone until then.
    FYPrinter.reset();
    FSource = text;
    FAffected = true;
}

QString TPLSQLFormatter::Formatted()
{
    if (FSource.trimmed().isEmpty()) {
        // Nothing to lay out: the text stays as it is, and no error is left standing.
        FErrorLine = -1;
        fErrorMessage.clear();
        return FSource;
    }
    fUnformattedLines.clear();
    // A printer left from an earlier call belongs to the same source, since setSource drops it, so
    // parsing is skipped when only options changed.
    if (!FYPrinter) {
        TPLSQLParser parser(FSource);
        parser.Execute();
        FErrorLine = parser.yyerrorline;
        if (FErrorLine != -1 || !parser.yyprinter()) {
            if (FErrorLine == -1)
                FErrorLine = 1;
            fErrorMessage = parser.errorMessage();
            // The error of the whole text is already stored at this point, so formattedByStatement
            // can return the source early and leave that error standing. FYPrinter stays null, and
            // the next call parses again.
            return formattedByStatement();
        }
        // Ownership moves to the formatter, because the parser is local to this block while the
        // printer is used below and by later calls.
        FYPrinter = parser.takePrinter();
        FAffected = true;
    }
    if (FAffected)
        applyOptions(*FYPrinter);
    if (!FYPrinter->print()) {
        FErrorLine = 1;
        fErrorMessage = FYPrinter->errorMessage();
        return FSource;
    }
    const QString printed = FYPrinter->dump();
    qint32 line = 1;
    QString reason;
    // Last gate before the text is handed out: if the tokens differ, the source is returned with
    // the reported line and reason. The callback gives the check the printer's own casing of a
    // name, so that a change of letter case made by the options can be told from a changed name.
    if (!YTokenCheck::same(FSource, printed, &line, &reason, [this](const QString& name) { return FYPrinter->casedName(name); })) {
        FErrorLine = line;
        fErrorMessage = reason;
        return FSource;
    }
    FErrorLine = -1;
    fErrorMessage.clear();
    return printed;
}

namespace {
/// The most parts, and characters, of a script joined into one compound statement: a
/// statement that never formats is not tried against the whole rest of a long script.
constexpr qsizetype kMaxJoinedParts = 400;
// This comes to 262144 characters. The size is tested before a part is added, so the joined text
// can pass the limit by one part.
constexpr qsizetype kMaxJoinedChars = 256 * 1024;
} // namespace

QString TPLSQLFormatter::formattedByStatement()
{
    // The whole text did not parse: a script of several statements (or with DELIMITER lines)
    // is formatted statement by statement, each one as it would be alone; a statement that
    // does not parse stays as it was written. One statement alone keeps its error.
    const QList<YScriptPart> parts = YScriptSplitter::split(FSource);
    // Splitting only helps if there are at least two statements or a DELIMITER line. With a single
    // plain statement the result would be the same failure, so the source goes back with the error
    // already set by Formatted.
    qsizetype statements = 0;
    bool delimiterLine = false;
    for (const YScriptPart& part : parts) {
        statements += part.statement ? 1 : 0;
        delimiterLine = delimiterLine || (!part.statement && !part.text.trimmed().isEmpty()
                                          && part.delimiter.isEmpty()
                                          && part.text.trimmed().startsWith(QLatin1String("DELIMITER"), Qt::CaseInsensitive));
    }
    if (statements < 2 && !delimiterLine)
        return FSource;

    QString out;
    QList<qint32> unformatted;
    // Settled once from the whole script, so that every piece is written with the same line break.
    const QString lineBreak = lineBreakFor(FSource);
    bool anyFormatted = false;
    // Counts the line that the next appended text starts on, provided newLineIfNeeded ran first.
    // With "SELECT 1;\n" in out there is one line feed, so the answer is 2.
    auto lineOfEnd = [&] { return qint32(out.count(QLatin1Char('\n'))) + 1; };
    auto newLineIfNeeded = [&] {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += lineBreak;
    };
    // A delimiter written after the text must not fall into a line comment that ends it.
    auto addDelimiter = [&](const QString& delimiter) {
        if (delimiter.isEmpty())
            return;
        // Only the last line matters, as a line comment ends with its line. The test does not look
        // at quotes: a "--" or "#" inside a literal also moves the delimiter to a new line, which
        // costs a line break but does not alter the statement.
        const QString lastLine = out.mid(out.lastIndexOf(QLatin1Char('\n')) + 1);
        if (lastLine.contains(QLatin1String("--")) || lastLine.contains(QLatin1Char('#')))
            out += lineBreak;
        else if (delimiter != QLatin1String(";") && !out.isEmpty() && !out.back().isSpace())
            out += QLatin1Char(' '); // "END $$" must not become the one word "END$$"
        out += delimiter;
    };
    for (qsizetype at = 0; at < parts.size(); ++at) {
        // A copy, because joining may extend its text and replace its delimiter while the list
        // stays as it was split.
        YScriptPart part = parts.at(at);
        // A compound statement of a script without DELIMITER lines is cut at its first ";":
        // the parts that follow are joined to it until the whole formats.
        if (fJoinCompounds && part.statement && part.delimiter == QLatin1String(";")
            && YScriptSplitter::opensCompound(part.text)) {
            // Trial run on a separate formatter, so this one's source, printer and errors are
            // untouched. Joining is switched off in it, otherwise each trial could start its own
            // round of joining. Both conditions are needed: a text formatted statement by
            // statement reports ErrorLine -1 even if some of its statements were left as written.
            auto formats = [this](const QString& text) {
                TPLSQLFormatter one;
                copyOptionsTo(one);
                one.fJoinCompounds = false;
                one.setSource(text);
                one.Formatted();
                return one.ErrorLine() == -1 && one.fUnformattedLines.isEmpty();
            };
            // A compound statement that formats as it was cut needs no joining and goes on to the
            // normal path below.
            if (!formats(part.text.trimmed() + part.delimiter)) {
                bool readWhole = false;
                // Grown separately from part, which must still hold only the first piece if no
                // join succeeds.
                YScriptPart joined = part;
                for (qsizetype next = at + 1; next < parts.size() && next - at <= kMaxJoinedParts; ++next) {
                    const YScriptPart& more = parts.at(next);
                    // A part closed by a different delimiter belongs to another stretch of the
                    // script and ends the search. An empty delimiter is accepted, as the text may
                    // simply run out there.
                    if ((more.delimiter != QLatin1String(";") && !more.delimiter.isEmpty())
                        || joined.text.size() > kMaxJoinedChars)
                        break;
                    // The split removed the delimiter, so it is put back between the pieces:
                    // "BEGIN SELECT 1" and " END", both cut at ";", become "BEGIN SELECT 1; END"
                    // and then the candidate "BEGIN SELECT 1; END;".
                    joined.text += joined.delimiter;
                    // Taken after the delimiter is restored and before the new text is added. It
                    // is trimmed at the start like candidate, so the line numbers of the two
                    // agree.
                    const QString before = joined.text.trimmed();
                    joined.text += more.text;
                    joined.delimiter = more.delimiter;
                    const QString candidate = joined.text.trimmed() + joined.delimiter;
                    // A plain parse comes first because it gives the error line and spares the
                    // full format, print and check for candidates that do not even parse.
                    TPLSQLParser parser(candidate);
                    parser.Execute();
                    // The parser stops at the first token no text could follow: an error
                    // before the part just added is not mended by adding more.
                    if (parser.yyerrorline != -1
                        && parser.yyerrorline <= qint32(before.count(QLatin1Char('\n'))))
                        break;
                    // Parsing alone is not enough; the candidate must also print and pass the
                    // token check, or the search goes on with the next part.
                    if (parser.yyerrorline == -1 && formats(candidate)) {
                        part = joined;
                        // Moves the outer loop onto the last part used, so its increment continues
                        // after the joined statement and no part is written twice.
                        at = next;
                        readWhole = true;
                        break;
                    }
                }
                // No prefix formats: a compound statement that cannot be read whole stays as
                // it was written, whole, rather than laid out piece by piece.
                if (!readWhole) {
                    // Used as the index of the last part of the compound statement, inclusive. If
                    // it equals at, there is nothing to gather and the single part is handled
                    // below like any other statement.
                    const qsizetype end = YScriptSplitter::compoundEnd(parts, at);
                    for (qsizetype next = at + 1; next <= end; ++next) {
                        // The old delimiter is written before the text that follows it, and the
                        // next line then takes over the new one. The last delimiter stays out of
                        // the text and is added by addDelimiter.
                        part.text += part.delimiter + parts.at(next).text;
                        part.delimiter = parts.at(next).delimiter;
                    }
                    if (end > at) {
                        at = end;
                        newLineIfNeeded();
                        // Recorded after the line break and before the text is appended, so the
                        // number is the line where the statement starts.
                        unformatted.append(lineOfEnd());
                        out += part.text.trimmed();
                        addDelimiter(part.delimiter);
                        continue;
                    }
                }
            }
        }
        const QString trimmed = part.text.trimmed();
        if (!part.statement) {
            // Text between statements is copied without its surrounding blanks, and a blank part
            // adds nothing, but its delimiter is still written.
            if (!trimmed.isEmpty()) {
                newLineIfNeeded();
                out += trimmed;
            }
            addDelimiter(part.delimiter);
            continue;
        }
        // A statement ended by ";" is formatted with it, as it stands alone in a script.
        const bool semicolon = part.delimiter == QLatin1String(";");
        TPLSQLFormatter one;
        copyOptionsTo(one);
        // Overrides the copied setting, which may be empty. A statement on a single line has no
        // line break to go by and would choose LF even within a CR LF script.
        one.fLineBreak = lineBreak;
        // Other delimiters, such as "$$", are kept out of the text given to the formatter and are
        // put back after it.
        one.setSource(semicolon ? trimmed + part.delimiter : trimmed);
        const QString formatted = one.Formatted();
        newLineIfNeeded();
        if (one.ErrorLine() == -1 && one.fUnformattedLines.isEmpty()) {
            anyFormatted = true;
            out += formatted;
            // With ";" the delimiter was part of the formatted text, so adding it here would
            // double it. The branch for a failed statement adds it in every case, since trimmed
            // does not contain it.
            if (!semicolon)
                addDelimiter(part.delimiter);
        } else {
            unformatted.append(lineOfEnd());
            out += trimmed;
            addDelimiter(part.delimiter);
        }
    }
    // With no statement improved, the script is returned exactly as given, blanks between
    // statements included, and the error of the whole parse remains.
    if (!anyFormatted)
        return FSource;
    // Each statement was checked against its source as it was formatted.
    FErrorLine = -1;
    fErrorMessage.clear();
    fUnformattedLines = unformatted;
    return out;
}

// Copies the fields directly, as their values have already been through the setters; setting the
// comma styles one by one could also switch each other off. A new layout option must be added here
// as well as in applyOptions, or statements formatted one by one would fall back to its default.
// Source, error state and fJoinCompounds are not copied.
void TPLSQLFormatter::copyOptionsTo(TPLSQLFormatter& other) const
{
    other.FTabSize = FTabSize;
    other.FUseTabs = FUseTabs;
    other.FRightMargin = FRightMargin;
    other.FIndentSize = FIndentSize;
    other.FCommentsMargin = FCommentsMargin;
    other.FNewLineForThen = FNewLineForThen;
    other.FNewLineForLoop = FNewLineForLoop;
    other.FNewLineForIsAs = FNewLineForIsAs;
    other.FCaseForKeywords = FCaseForKeywords;
    other.FCaseForBuiltins = FCaseForBuiltins;
    other.FCaseForPackages = FCaseForPackages;
    other.FCaseForExceptions = FCaseForExceptions;
    other.FCaseForOthers = FCaseForOthers;
    other.FVarsFixed = FVarsFixed;
    other.FArgsFixed = FArgsFixed;
    other.FParamsFixed = FParamsFixed;
    other.FArgsStacked = FArgsStacked;
    other.FParamsStacked = FParamsStacked;
    other.FFunParamsStacked = FFunParamsStacked;
    other.FSpaceBeforeParens = FSpaceBeforeParens;
    other.FSpaceInsideParens = FSpaceInsideParens;
    other.FCommaLeading = FCommaLeading;
    other.FCommaTrailing = FCommaTrailing;
    other.FCommaCDMLeading = FCommaCDMLeading;
    other.FCommaCompact = FCommaCompact;
    other.FBoolWrapped = FBoolWrapped;
    other.FBoolAlignmentRight = FBoolAlignmentRight;
    other.FAssignmentsFixed = FAssignmentsFixed;
    other.FSelectStacked = FSelectStacked;
    other.FInsertStacked = FInsertStacked;
    other.FUpdateStacked = FUpdateStacked;
    other.FDeleteStacked = FDeleteStacked;
    other.FIntoStacked = FIntoStacked;
    other.FOrderStacked = FOrderStacked;
    other.FSelectAlignLeft = FSelectAlignLeft;
    other.FInsertAlignLeft = FInsertAlignLeft;
    other.FUpdateAlignLeft = FUpdateAlignLeft;
    other.FDeleteAlignLeft = FDeleteAlignLeft;
    other.fLineBreak = fLineBreak;
    other.FAffected = true;
}

void TPLSQLFormatter::applyOptions(YPrinter& p) const
{
    // The printer receives a settled line break, worked out from the source when none was chosen.
    // Several fields below have other names in the printer, for example FRightMargin goes to
    // FMargin and FBoolAlignmentRight to FBoolStackedRight.
    p.FLineBreak = lineBreakFor(FSource);
    p.FTabSize = FTabSize;
    p.FTabs = FUseTabs;
    p.FMargin = FRightMargin;
    p.FIndent = FIndentSize;
    p.FCommentRight = FCommentsMargin;
    p.FThenAtNewLine = FNewLineForThen;
    p.FLoopAtNewLine = FNewLineForLoop;
    p.FAsAtNewLine = FNewLineForIsAs;
    p.FCaseKeyword = FCaseForKeywords;
    p.FCaseBuiltin = FCaseForBuiltins;
    p.FCasePackage = FCaseForPackages;
    p.FCaseException = FCaseForExceptions;
    p.FCaseOther = FCaseForOthers;
    p.FVarsFixed = FVarsFixed;
    p.FArgsFixed = FArgsFixed;
    p.FParamsFixed = FParamsFixed;
    p.FArgsStacked = FArgsStacked;
    p.FParamsStacked = FParamsStacked;
    p.FFunParamsStacked = FFunParamsStacked;
    p.FSpaceBeforeParens = FSpaceBeforeParens;
    p.FSpaceInsideParens = FSpaceInsideParens;
    p.FCommaTrailing = FCommaTrailing;
    p.FCommaCDMLeading = FCommaCDMLeading;
    p.FBoolWrapped = FBoolWrapped;
    p.FBoolStackedRight = FBoolAlignmentRight;
    p.FAssignmentsFixed = FAssignmentsFixed;
    p.FSelectStacked = FSelectStacked;
    p.FInsertStacked = FInsertStacked;
    p.FUpdateStacked = FUpdateStacked;
    p.FDeleteStacked = FDeleteStacked;
    p.FIntoStacked = FIntoStacked;
    p.FOrderStacked = FOrderStacked;
    p.FSelectAlignLeft = FSelectAlignLeft;
    p.FInsertAlignLeft = FInsertAlignLeft;
    p.FUpdateAlignLeft = FUpdateAlignLeft;
    p.FDeleteAlignLeft = FDeleteAlignLeft;
}

QString TPLSQLFormatter::configurationPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("formatter/conf-formatter.xml"));
}

QString TPLSQLFormatter::configurationFile(const QString& userConfigDir, const QString& shareDir)
{
    for (const QString& folder : {userConfigDir, shareDir}) {
        // An empty folder has to be skipped, because QDir takes an empty path as the current
        // directory and a file found there would be used.
        if (folder.isEmpty())
            continue;
        const QString path = configurationPath(folder);
        if (QFileInfo(path).isFile())
            return path;
    }
    // An empty path can be passed on to setAttributes, which changes nothing when the file cannot
    // be opened.
    return QString();
}

void TPLSQLFormatter::setAttributes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    // The file is parsed in full before any setter runs, so malformed XML leaves every option as
    // it was.
    if (!doc.setContent(&file) || doc.documentElement().isNull())
        return;
    FAffected = true;
    // Checks the range before the conversion to YCases and leaves the output alone on failure, so
    // a number outside the enumeration keeps the current letter case.
    auto caseOf = [](int v, YCases* out) {
        if (v < ycUpper || v > ycFixed)
            return false;
        *out = YCases(v);
        return true;
    };
    readInteger(doc, QStringLiteral("formatter/general/tabs"), [this](int v) { setTabSize(v); });
    {
        const QDomElement tabs = element(doc, QStringLiteral("formatter/general/tabs"));
        // Tabs are on unless the element carries space="1". A file without the tabs element
        // therefore turns them on, while the tab size read above keeps its value.
        setUseTabs(!(!tabs.isNull() && tabs.hasAttribute(QStringLiteral("space"))
                     && tabs.attribute(QStringLiteral("space")) == QLatin1String("1")));
    }
    readInteger(doc, QStringLiteral("formatter/general/margin"), [this](int v) { setRightMargin(v); });
    readInteger(doc, QStringLiteral("formatter/general/comment"), [this](int v) { setCommentsMargin(v); });
    readInteger(doc, QStringLiteral("formatter/general/indenting/size"), [this](int v) { setIndentSize(v); });
    // These three elements work in reverse: their presence turns the new line off, and a file
    // without them turns it on.
    setNewLineForThen(!exists(doc, QStringLiteral("formatter/general/indenting/then")));
    setNewLineForLoop(!exists(doc, QStringLiteral("formatter/general/indenting/loop")));
    setNewLineForIsAs(!exists(doc, QStringLiteral("formatter/general/indenting/as")));
    // Scratch variable shared by the five reads below. Nothing carries over from one to the next,
    // as each setter runs only after caseOf has stored a fresh value.
    YCases c = ycUpper;
    readInteger(doc, QStringLiteral("formatter/general/case/keyword"), [&](int v) {
        if (caseOf(v, &c))
            setCaseForKeywords(c);
    });
    readInteger(doc, QStringLiteral("formatter/general/case/builtin"), [&](int v) {
        if (caseOf(v, &c))
            setCaseForBuiltins(c);
    });
    readInteger(doc, QStringLiteral("formatter/general/case/package"), [&](int v) {
        if (caseOf(v, &c))
            setCaseForPackages(c);
    });
    readInteger(doc, QStringLiteral("formatter/general/case/another"), [&](int v) {
        if (caseOf(v, &c))
            setCaseForOthers(c);
    });
    readInteger(doc, QStringLiteral("formatter/general/case/exception"), [&](int v) {
        if (caseOf(v, &c))
            setCaseForExceptions(c);
    });
    // From here on each flag is set either way: a missing element means false, even for options
    // whose default is true, such as FBoolWrapped and FSelectAlignLeft.
    setVarsFixed(textIs(doc, QStringLiteral("formatter/operators/decl-variable/place"), "1"));
    setArgsFixed(textIs(doc, QStringLiteral("formatter/operators/decl-parameter/place"), "1"));
    setArgsStacked(textIs(doc, QStringLiteral("formatter/operators/decl-parameter/style"), "1"));
    setParamsFixed(textIs(doc, QStringLiteral("formatter/operators/comma-list/place"), "1"));
    setParamsStacked(textIs(doc, QStringLiteral("formatter/operators/comma-list/style"), "1"));
    setSpaceInsideParens(exists(doc, QStringLiteral("formatter/operators/parenthesis/inside")));
    setSpaceBeforeParens(exists(doc, QStringLiteral("formatter/operators/parenthesis/before")));
    setFunParamsStacked(textIs(doc, QStringLiteral("formatter/operators/parenthesis/style"), "1"));
    const QString comma = QStringLiteral("formatter/operators/comma-list/comma");
    // At most one of the three calls passes true. For "1" the first call may switch trailing off
    // and leave compact on, then the second clears all styles and sets leading, and the third
    // finds its flag off and does nothing. If the text is none of the three, whichever style was
    // on is turned off and compact remains.
    setCommaTrailing(textIs(doc, comma, "0"));
    setCommaLeading(textIs(doc, comma, "1"));
    setCommaCDMLeading(textIs(doc, comma, "2"));
    setBoolWrapped(textIs(doc, QStringLiteral("formatter/operators/where-list/style"), "0"));
    setBoolAlignmentRight(textIs(doc, QStringLiteral("formatter/operators/where-list/align"), "1"));
    setAssignmentsFixed(textIs(doc, QStringLiteral("formatter/statements/assignment/place"), "1"));
    setSelectStacked(textIs(doc, QStringLiteral("formatter/statements/select/style"), "1"));
    setSelectAlignLeft(textIs(doc, QStringLiteral("formatter/statements/select/align"), "0"));
    setOrderStacked(textIs(doc, QStringLiteral("formatter/statements/select/under"), "1"));
    setInsertStacked(textIs(doc, QStringLiteral("formatter/statements/insert/style"), "1"));
    setInsertAlignLeft(textIs(doc, QStringLiteral("formatter/statements/insert/align"), "0"));
    setIntoStacked(textIs(doc, QStringLiteral("formatter/statements/insert/under"), "1"));
    setUpdateStacked(textIs(doc, QStringLiteral("formatter/statements/update/style"), "1"));
    setUpdateAlignLeft(textIs(doc, QStringLiteral("formatter/statements/update/align"), "0"));
    setDeleteStacked(textIs(doc, QStringLiteral("formatter/statements/delete/style"), "1"));
    setDeleteAlignLeft(textIs(doc, QStringLiteral("formatter/statements/delete/align"), "0"));
}

// Shared by the boolean setters, so that no option can change without FAffected being set for the
// next Formatted.
void TPLSQLFormatter::setFlag(bool& field, bool v)
{
    field = v;
    FAffected = true;
}

// A value outside ycUpper to ycFixed is ignored, not moved to the nearest case, because the cases
// are choices and not a scale.
void TPLSQLFormatter::setCase(YCases& field, YCases v)
{
    if (v < ycUpper || v > ycFixed)
        return;
    field = v;
    FAffected = true;
}

// The argument style is a reference to one of the comma flags cleared here, so it must be set
// after the clearing. Switching off the active style falls back to compact; switching off one that
// is already off changes nothing, so it cannot disturb the style in force.
void TPLSQLFormatter::setCommaStyle(bool& style, bool v)
{
    if (v) {
        FCommaLeading = FCommaTrailing = FCommaCDMLeading = FCommaCompact = false;
        style = true;
        FAffected = true;
    } else if (style) {
        style = false;
        FCommaCompact = true;
        FAffected = true;
    }
}

// Sizes and margins outside the configured limits are moved to the nearest limit, not refused, so
// a number from the configuration file still has an effect.
void TPLSQLFormatter::setTabSize(qint32 v)
{
    FTabSize = qBound(FormatterConfig::MinTabSize, v, FormatterConfig::MaxTabSize);
    FAffected = true;
}

void TPLSQLFormatter::setUseTabs(bool v) { setFlag(FUseTabs, v); }

void TPLSQLFormatter::setRightMargin(qint32 v)
{
    FRightMargin = qBound(FormatterConfig::MinMargin, v, FormatterConfig::MaxMargin);
    FAffected = true;
}

void TPLSQLFormatter::setIndentSize(qint32 v)
{
    FIndentSize = qBound(FormatterConfig::MinIndentSize, v, FormatterConfig::MaxIndentSize);
    FAffected = true;
}

// Shares its limits with the right margin but is stored separately, so the two can differ.
void TPLSQLFormatter::setCommentsMargin(qint32 v)
{
    FCommentsMargin = qBound(FormatterConfig::MinMargin, v, FormatterConfig::MaxMargin);
    FAffected = true;
}

void TPLSQLFormatter::setNewLineForThen(bool v) { setFlag(FNewLineForThen, v); }
void TPLSQLFormatter::setNewLineForLoop(bool v) { setFlag(FNewLineForLoop, v); }
void TPLSQLFormatter::setNewLineForIsAs(bool v) { setFlag(FNewLineForIsAs, v); }
void TPLSQLFormatter::setCaseForKeywords(YCases v) { setCase(FCaseForKeywords, v); }
void TPLSQLFormatter::setCaseForBuiltins(YCases v) { setCase(FCaseForBuiltins, v); }
void TPLSQLFormatter::setCaseForPackages(YCases v) { setCase(FCaseForPackages, v); }
void TPLSQLFormatter::setCaseForExceptions(YCases v) { setCase(FCaseForExceptions, v); }
void TPLSQLFormatter::setCaseForOthers(YCases v) { setCase(FCaseForOthers, v); }
void TPLSQLFormatter::setVarsFixed(bool v) { setFlag(FVarsFixed, v); }
void TPLSQLFormatter::setArgsFixed(bool v) { setFlag(FArgsFixed, v); }
void TPLSQLFormatter::setParamsFixed(bool v) { setFlag(FParamsFixed, v); }
void TPLSQLFormatter::setArgsStacked(bool v) { setFlag(FArgsStacked, v); }
void TPLSQLFormatter::setParamsStacked(bool v) { setFlag(FParamsStacked, v); }
void TPLSQLFormatter::setFunParamsStacked(bool v) { setFlag(FFunParamsStacked, v); }
void TPLSQLFormatter::setSpaceBeforeParens(bool v) { setFlag(FSpaceBeforeParens, v); }
void TPLSQLFormatter::setSpaceInsideParens(bool v) { setFlag(FSpaceInsideParens, v); }
void TPLSQLFormatter::setCommaLeading(bool v) { setCommaStyle(FCommaLeading, v); }
void TPLSQLFormatter::setCommaTrailing(bool v) { setCommaStyle(FCommaTrailing, v); }
void TPLSQLFormatter::setCommaCDMLeading(bool v) { setCommaStyle(FCommaCDMLeading, v); }

// False does nothing, since it would not say which style should replace compact; choosing one of
// the other styles clears the flag through setCommaStyle.
void TPLSQLFormatter::setCommaCompact(bool v)
{
    if (v) {
        FCommaCompact = true;
        FAffected = true;
    }
}

void TPLSQLFormatter::setBoolWrapped(bool v) { setFlag(FBoolWrapped, v); }
void TPLSQLFormatter::setBoolAlignmentRight(bool v) { setFlag(FBoolAlignmentRight, v); }
void TPLSQLFormatter::setAssignmentsFixed(bool v) { setFlag(FAssignmentsFixed, v); }
void TPLSQLFormatter::setSelectStacked(bool v) { setFlag(FSelectStacked, v); }
void TPLSQLFormatter::setInsertStacked(bool v) { setFlag(FInsertStacked, v); }
void TPLSQLFormatter::setUpdateStacked(bool v) { setFlag(FUpdateStacked, v); }
void TPLSQLFormatter::setDeleteStacked(bool v) { setFlag(FDeleteStacked, v); }
void TPLSQLFormatter::setIntoStacked(bool v) { setFlag(FIntoStacked, v); }
void TPLSQLFormatter::setOrderStacked(bool v) { setFlag(FOrderStacked, v); }
void TPLSQLFormatter::setSelectAlignLeft(bool v) { setFlag(FSelectAlignLeft, v); }
void TPLSQLFormatter::setInsertAlignLeft(bool v) { setFlag(FInsertAlignLeft, v); }
void TPLSQLFormatter::setUpdateAlignLeft(bool v) { setFlag(FUpdateAlignLeft, v); }
void TPLSQLFormatter::setDeleteAlignLeft(bool v) { setFlag(FDeleteAlignLeft, v); }
