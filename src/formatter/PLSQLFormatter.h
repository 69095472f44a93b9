#pragma once
// The SQL formatter component: source in, laid-out text out, by the configured rules.

#include "formatter/printer/YCases.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class YPrinter;

/// The SQL formatter: lays out `Source` by the grammar and the layout options and gives the
/// result in `Formatted`. A text that does not parse comes back unchanged, with the line of
/// the error in `ErrorLine`. The options start at the defaults of the options dialog and can
/// be read from the configuration file ("formatter/conf-formatter.xml") by `setAttributes`.
///
/// A formatted text is checked against its source before it is handed out: it must hold the
/// same words, names, literals and symbols in the same order (letter case aside for keywords
/// and bare names); when it does not, the source comes back unchanged with an error line.
class TPLSQLFormatter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Source READ Source WRITE setSource)
    Q_PROPERTY(QString Formatted READ Formatted)
    Q_PROPERTY(qint32 ErrorLine READ ErrorLine)

public:
    explicit TPLSQLFormatter(QObject* owner = nullptr);
    ~TPLSQLFormatter() override;

    /// The text to format.
    QString Source() const { return FSource; }
    /// Stores the text to format and drops what was parsed for the previous one.
    void setSource(const QString& text);
    /// The formatted text, or `Source` unchanged when it does not parse (see `ErrorLine`).
    /// A blank source comes back unchanged.
    QString Formatted();
    /// Reads the configuration file at the path and applies every option found in it. A
    /// missing or malformed file changes nothing; a value that is not a number is skipped.
    void setAttributes(const QString& path);
    /// -1, or the 1-based line of the error of the last `Formatted`.
    qint32 ErrorLine() const { return FErrorLine; }
    /// Why the last `Formatted` returned the source unchanged (empty after a success).
    QString ErrorMessage() const { return fErrorMessage; }
    /// After a script was formatted statement by statement: the 1-based lines of the result
    /// where a statement starts that was left as written (it did not parse).
    QList<qint32> UnformattedLines() const { return fUnformattedLines; }

    /// The configuration file to read: the user's own, else the shipped default, else empty.
    static QString configurationFile(const QString& userConfigDir, const QString& shareDir);
    /// Path of the configuration file under a folder ("formatter/conf-formatter.xml").
    static QString configurationPath(const QString& folder);

    /// The line break the formatted text is written with. Empty (the default): the line break
    /// of the source, CR LF or LF as its first line ends, and LF for a text of one line.
    QString LineBreak() const { return fLineBreak; }
    void setLineBreak(const QString& lineBreak);
    /// The line break a text of the given source is written with.
    QString lineBreakFor(const QString& source) const;
    /// The line break of a text: CR LF when its first line ends so, else LF.
    static QString lineBreakOf(const QString& text);

    // Layout options.
    qint32 TabSize() const { return FTabSize; }
    void setTabSize(qint32 v);
    bool UseTabs() const { return FUseTabs; }
    void setUseTabs(bool v);
    qint32 RightMargin() const { return FRightMargin; }
    void setRightMargin(qint32 v);
    qint32 IndentSize() const { return FIndentSize; }
    void setIndentSize(qint32 v);
    qint32 CommentsMargin() const { return FCommentsMargin; }
    void setCommentsMargin(qint32 v);
    bool NewLineForThen() const { return FNewLineForThen; }
    void setNewLineForThen(bool v);
    bool NewLineForLoop() const { return FNewLineForLoop; }
    void setNewLineForLoop(bool v);
    bool NewLineForIsAs() const { return FNewLineForIsAs; }
    void setNewLineForIsAs(bool v);
    YCases CaseForKeywords() const { return FCaseForKeywords; }
    void setCaseForKeywords(YCases v);
    YCases CaseForBuiltins() const { return FCaseForBuiltins; }
    void setCaseForBuiltins(YCases v);
    YCases CaseForPackages() const { return FCaseForPackages; }
    void setCaseForPackages(YCases v);
    YCases CaseForExceptions() const { return FCaseForExceptions; }
    void setCaseForExceptions(YCases v);
    YCases CaseForOthers() const { return FCaseForOthers; }
    void setCaseForOthers(YCases v);
    bool VarsFixed() const { return FVarsFixed; }
    void setVarsFixed(bool v);
    bool ArgsFixed() const { return FArgsFixed; }
    void setArgsFixed(bool v);
    bool ParamsFixed() const { return FParamsFixed; }
    void setParamsFixed(bool v);
    bool ArgsStacked() const { return FArgsStacked; }
    void setArgsStacked(bool v);
    bool ParamsStacked() const { return FParamsStacked; }
    void setParamsStacked(bool v);
    bool FunParamsStacked() const { return FFunParamsStacked; }
    void setFunParamsStacked(bool v);
    bool SpaceBeforeParens() const { return FSpaceBeforeParens; }
    void setSpaceBeforeParens(bool v);
    bool SpaceInsideParens() const { return FSpaceInsideParens; }
    void setSpaceInsideParens(bool v);
    bool CommaLeading() const { return FCommaLeading; }
    /// True switches the other comma styles off; False on a style that is on leaves none.
    void setCommaLeading(bool v);
    bool CommaTrailing() const { return FCommaTrailing; }
    void setCommaTrailing(bool v);
    bool CommaCDMLeading() const { return FCommaCDMLeading; }
    void setCommaCDMLeading(bool v);
    bool CommaCompact() const { return FCommaCompact; }
    /// True records that no comma style is chosen; False is ignored while it is True.
    void setCommaCompact(bool v);
    bool BoolWrapped() const { return FBoolWrapped; }
    void setBoolWrapped(bool v);
    bool BoolAlignmentRight() const { return FBoolAlignmentRight; }
    void setBoolAlignmentRight(bool v);
    bool AssignmentsFixed() const { return FAssignmentsFixed; }
    void setAssignmentsFixed(bool v);
    bool SelectStacked() const { return FSelectStacked; }
    void setSelectStacked(bool v);
    bool InsertStacked() const { return FInsertStacked; }
    void setInsertStacked(bool v);
    bool UpdateStacked() const { return FUpdateStacked; }
    void setUpdateStacked(bool v);
    bool DeleteStacked() const { return FDeleteStacked; }
    void setDeleteStacked(bool v);
    bool IntoStacked() const { return FIntoStacked; }
    void setIntoStacked(bool v);
    bool OrderStacked() const { return FOrderStacked; }
    void setOrderStacked(bool v);
    bool SelectAlignLeft() const { return FSelectAlignLeft; }
    void setSelectAlignLeft(bool v);
    bool InsertAlignLeft() const { return FInsertAlignLeft; }
    void setInsertAlignLeft(bool v);
    bool UpdateAlignLeft() const { return FUpdateAlignLeft; }
    void setUpdateAlignLeft(bool v);
    bool DeleteAlignLeft() const { return FDeleteAlignLeft; }
    void setDeleteAlignLeft(bool v);

    /// Copies the layout options into a printer.
    void applyOptions(YPrinter& printer) const;

private:
    void setFlag(bool& field, bool v);
    void setCase(YCases& field, YCases v);
    void setCommaStyle(bool& style, bool v);

    QString FSource;
    qint32 FTabSize = 3;
    bool FUseTabs = false;
    qint32 FRightMargin = 78;
    qint32 FIndentSize = 3;
    qint32 FCommentsMargin = 78;
    bool FNewLineForThen = true;
    bool FNewLineForLoop = true;
    bool FNewLineForIsAs = true;
    YCases FCaseForKeywords = ycUpper;
    YCases FCaseForBuiltins = ycUpper;
    YCases FCaseForPackages = ycFixed;
    YCases FCaseForExceptions = ycFixed;
    YCases FCaseForOthers = ycFixed;
    bool FVarsFixed = false;
    bool FArgsFixed = false;
    bool FParamsFixed = false;
    bool FArgsStacked = false;
    bool FParamsStacked = false;
    bool FFunParamsStacked = false;
    bool FSpaceBeforeParens = false;
    bool FSpaceInsideParens = false;
    bool FCommaLeading = false;
    bool FCommaTrailing = true;
    bool FCommaCDMLeading = false;
    bool FCommaCompact = false;
    bool FBoolWrapped = true;
    bool FBoolAlignmentRight = false;
    bool FAssignmentsFixed = false;
    bool FSelectStacked = false;
    bool FInsertStacked = false;
    bool FUpdateStacked = false;
    bool FDeleteStacked = false;
    bool FIntoStacked = false;
    bool FOrderStacked = false;
    bool FSelectAlignLeft = true;
    bool FInsertAlignLeft = true;
    bool FUpdateAlignLeft = true;
    bool FDeleteAlignLeft = true;
    bool FAffected = false;
    std::unique_ptr<YPrinter> FYPrinter;
    qint32 FErrorLine = -1;
    QString fErrorMessage;
    QList<qint32> fUnformattedLines;
    QString fLineBreak;
    /// False for a formatter that tries a piece of a script: it joins no parts itself.
    bool fJoinCompounds = true;

    QString formattedByStatement();
    void copyOptionsTo(TPLSQLFormatter& other) const;
};
