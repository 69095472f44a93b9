#pragma once
// The printer that lays out the syntax tree, and its print routines.

/*
 * YPrinter: prints a formatter syntax tree back as text.
 *
 * The core keeps the output text and its column bookkeeping (raw, pad, cased), breaks
 * lines at the right margin (emitSymbol, word), indents (newLine, indentLine), opens and closes
 * named blocks such as "SELECT " (openBlock, closeBlock), hangs clause keywords left of a
 * block margin (backUp), places the comments the scanner set aside (keyComments,
 * nodeComments) and keeps the three layout stacks (list modes, clause alignment, fixed
 * widths). Optimizer hints and executable comments are not comments to the server: the
 * scanner keeps them apart, and once the tree is printed placeHints puts each back between
 * the two tokens it stood between in the source (right after the token before it, or right
 * before the statement it starts).
 *
 * Every node kind prints through one routine looked up by its kind name (dispatch). Each
 * kind starts with a default routine (PrinterRoutines.cpp) that writes the node's tokens
 * in text order with single blanks; a layout replaces it.
 *
 * Adding the layout of a node kind:
 *   1. Write a function  void printSelect(YPrinter& p, YDataHolder& node)  that prints the
 *      node with the steps below. Children in stored order: node.child(i), or
 *      p.requireChild(node, i), which fails the print when the child is missing.
 *      Print a child with p.dispatch(child).
 *   2. Register it once before printing, e.g. from the formatter's start-up code:
 *        YPrinter::registerLayout("select_expression", &printSelect);
 *      A registered layout replaces the default routine of that kind in every printer
 *      created afterwards; YPrinter::setRoutine does the same for one printer.
 *   3. Whatever a routine pushes (pushModes, pushAlign, pushFixed), opens (openBlock) or
 *      indents (indentLine) it must pop or close again before it returns. The guard
 *      classes YPrinter::ModesScope, AlignScope and FixedScope do the popping.
 *   4. A routine that cannot print its node throws YPrintError: the whole print then
 *      fails and the formatter returns the source unchanged. It never leaves half a node.
 * After printing, the formatter scans the result again and compares its tokens with the
 * source's, so a layout that loses, adds or reorders a token is caught there.
 */

#include "formatter/printer/YCases.h"
#include "formatter/scanner/NodePool.h"
#include "formatter/scanner/YComment.h"
#include "formatter/scanner/YDataHolder.h"
#include "formatter/scanner/YHint.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class TLexxerScanner;
class YPrinter;

/// A print routine: prints one node of its kind.
using YPrintRoutine = std::function<void(YPrinter&, YDataHolder&)>;

/// A failure while printing (a node without a child its routine needs, and the like).
class YPrintError : public std::runtime_error {
public:
    explicit YPrintError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// Prints a syntax tree as formatted text.
class YPrinter {
public:
    /// A printer for the tree under root; takes over the scanner's comment maps and the
    /// pool that owns the nodes, so it stays valid after the parser and scanner are gone.
    YPrinter(YDataHolder* root, TLexxerScanner* lexx);
    ~YPrinter();
    YPrinter(const YPrinter&) = delete;
    YPrinter& operator=(const YPrinter&) = delete;

    /// Prints the whole tree into the output text. False when a routine failed; the output
    /// is then empty and errorMessage() says why.
    bool print();
    /// The output text of the last print.
    QString dump() const { return fOutp; }
    /// Why the last print failed, empty after a success.
    QString errorMessage() const { return fError; }
    /// The root of the tree.
    YDataHolder* root() const { return FRoot; }

    // Options (the component copies its settings into these before printing).
    bool FSpaceBeforeParens = false;
    bool FSpaceInsideParens = true;
    bool FBoolWrapped = false;
    bool FBoolStackedRight = false;
    bool FCommaTrailing = false;
    bool FCommaCDMLeading = true;
    bool FAsAtNewLine = true;
    bool FLoopAtNewLine = true;
    bool FThenAtNewLine = true;
    bool FSelectStacked = true;
    bool FInsertStacked = true;
    bool FUpdateStacked = true;
    bool FDeleteStacked = true;
    bool FOrderStacked = true;
    bool FIntoStacked = true;
    bool FSelectAlignLeft = false;
    bool FInsertAlignLeft = false;
    bool FUpdateAlignLeft = false;
    bool FDeleteAlignLeft = false;
    bool FFunParamsStacked = true;
    bool FParamsStacked = true;
    bool FArgsStacked = true;
    bool FParamsFixed = false;
    bool FArgsFixed = true;
    bool FVarsFixed = true;
    bool FAssignmentsFixed = true;
    bool FTabs = false;
    qint32 FMargin = 82;       ///< right margin, in characters of the line
    qint32 FIndent = 3;        ///< indent step
    qint32 FTabSize = 3;       ///< tab width
    qint32 FCommentRight = 82; ///< column of after-comments
    QString FLineBreak = QStringLiteral("\n"); ///< what a line break writes (set from the source)
    YCases FCaseKeyword = ycUpper;
    YCases FCaseBuiltin = ycUpper;
    YCases FCasePackage = ycUpper;
    YCases FCaseException = ycUpper;
    YCases FCaseOther = ycUpper;

    // Layout registration.
    /// Registers the layout routine of a node kind for every printer created afterwards.
    static void registerLayout(const QString& kind, const YPrintRoutine& routine);
    /// Replaces the routine of a kind in this printer only.
    void setRoutine(const QString& kind, const YPrintRoutine& routine);
    /// The default routine of a kind (tokens in text order), or an empty function.
    static YPrintRoutine defaultRoutine(const QString& kind);
    /// The kinds that have a default routine (all kinds the grammar builds, and "any").
    static QStringList knownKinds();

    // Steps for print routines.
    /// Writes text at the write position; the column moves by its length.
    void raw(const QString& text);
    /// Moves the column on by n (blanks, or tabs and blanks when FTabs).
    void pad(int n);
    /// raw of the text in the given letter case, with the wrap check.
    void cased(const QString& text, YCases c);
    /// The token step (emit): wrap check, optional blank, the text (keywords in keyword
    /// case). Named so because Qt reserves the word emit.
    void emitSymbol(const QString& symbol, bool before = false, bool after = false);
    /// A text written unchanged, with the wrap check; an empty text writes only blanks.
    void word(const QString& text, bool before = false, bool after = false);
    /// The wrap check: when a blank (before) and width more characters would take the line
    /// past the right margin, and a new line would start further left, starts a new line
    /// and returns true.
    bool wrapFor(qint32 width, bool before = false);
    /// The columns a text takes on its line (up to its first line break).
    static qint32 widthOf(const QString& text);
    /// Prints an item of an inline list (after its comma, or an AND/OR operand with its
    /// operator): when it would break at the margin on this line, it starts the next line
    /// instead, whole, if that starts further left.
    void inlineItem(const std::function<void()>& print);
    /// Ends the line: waiting after-comments (or else the line's trailing blanks dropped),
    /// CR LF, waiting between-comments, indent.
    void newLine();
    /// Drops the blanks and tabs that end the current line (newLine does so before every
    /// line break; a layout calls it where a word must follow with no blank before it).
    void trimLineEnd();
    /// A bare name as the name case options write it.
    QString casedName(const QString& name) const { return applyCase(name, caseOfName(name)); }
    /// Indents one step and starts a new line.
    void indentLine();
    /// Closes the innermost indent (byIndent) or named block.
    void closeBlock(bool byIndent);
    /// Opens a named block such as "SELECT ".
    void openBlock(const QString& text);
    /// Takes back blanks so a clause keyword hangs left of the block margin.
    void backUp(const QString& text, bool useBlock);
    /// Takes back one trailing blank or tab.
    void trim();
    /// Places the comments filed under a key.
    void keyComments(qint32 key);
    /// Places the comments of a node.
    void nodeComments(const YDataHolder& node);
    /// Prints a node by its kind's routine; unknown kinds print nothing.
    void dispatch(YDataHolder* node);
    /// The separator between two items of a comma list.
    void listComma(bool lead);

    /// The letter case for a name: package, exception or other names.
    YCases caseOfName(const QString& name) const;
    /// Applies a letter case to a text.
    static QString applyCase(const QString& text, YCases c);
    /// Child i of the node; fails the print when it is missing.
    static YDataHolder& requireChild(const YDataHolder& node, int i);

    // Stacks.
    void pushModes(bool stacked) { FListModes.prepend(stacked); }
    void popModes() { if (FListModes.size() > 1) FListModes.removeFirst(); }
    bool modes() const { return FListModes.first(); }
    void pushAlign(bool left) { FListAlign.prepend(left); }
    void popAlign() { if (FListAlign.size() > 1) FListAlign.removeFirst(); }
    bool align() const { return FListAlign.first(); }
    void pushFixed(qint32 width) { FListFixed.prepend(width); }
    void popFixed() { if (FListFixed.size() > 1) FListFixed.removeFirst(); }
    qint32 fixed0() const { return FListFixed.value(0); }
    qint32 fixed1() const { return FListFixed.value(1); }

    /// Pushes a list mode for the lifetime of the guard.
    class ModesScope {
    public:
        ModesScope(YPrinter& p, bool v) : fP(p) { fP.pushModes(v); }
        ~ModesScope() { fP.popModes(); }
    private:
        YPrinter& fP;
    };
    /// Pushes a clause alignment for the lifetime of the guard.
    class AlignScope {
    public:
        AlignScope(YPrinter& p, bool v) : fP(p) { fP.pushAlign(v); }
        ~AlignScope() { fP.popAlign(); }
    private:
        YPrinter& fP;
    };
    /// Pushes a fixed width for the lifetime of the guard.
    class FixedScope {
    public:
        FixedScope(YPrinter& p, qint32 v) : fP(p) { fP.pushFixed(v); }
        ~FixedScope() { fP.popFixed(); }
    private:
        YPrinter& fP;
    };

    // State read by routines.
    qint32 FLeft = 0;       ///< left margin of new lines
    qint32 FLeftMost = 0;   ///< output position where the current line starts
    qint32 FLineNumber = 0; ///< line breaks written by newLine
    qint32 FWraps = 0;      ///< of those, the lines broken at the margin
    qint32 FRawChars = 0;   ///< current column
    /// Characters written on the current line (a tab counts one).
    qint32 lineLength() const { return qint32(fOutp.size()) - FLeftMost; }
    /// True when the current line holds nothing but its indentation.
    bool lineEmpty() const;
    /// The last character written, or 0.
    QChar lastChar() const { return fOutp.isEmpty() ? QChar() : fOutp.back(); }

private:
    /// Where a line broken at the margin goes on.
    qint32 wrapIndent() const;
    /// Ends the line and goes on at the given column (a line broken at the margin).
    void wrapLine(qint32 indent);
    /// A place a line may break at: just after the last comma of an inline list, or after the
    /// last blank between words; where, at what column, under which margin, on which line and
    /// inside how many named blocks.
    struct BreakPoint {
        qsizetype pos = -1;
        qint32 column = 0;
        qint32 left = 0;
        qint32 line = 0;
        qsizetype blocks = 0;
    };
    /// Moves what follows the point to a new line at the given column, when nothing stands in
    /// the way; true when it did.
    bool moveAfter(BreakPoint& at, qint32 indent);
    /// Before a word that goes on the fixed phrase of the last word: when the word would run
    /// past the margin, the whole phrase starts the next line (true when it moved).
    bool wrapPhrase(const QString& text, bool before);
    /// After a word: where the fixed phrase it belongs to starts (start: where it began).
    void noteWord(const QString& text, const BreakPoint& start);
    BreakPoint here() const;
    /// Writes a blank between two words and keeps the place as a break point.
    void blankWritten();
    void reset();
    void writeComment(const QString& text);
    void flushComments();
    void placeHints();

    YDataHolder* FRoot;
    std::shared_ptr<YNodePool> fPool;
    QHash<QString, YPrintRoutine> FDict;
    QStringList FNamedBlocks;
    QString fOutp;
    QList<bool> FListModes;
    QList<bool> FListAlign;
    QList<qint32> FListFixed;
    QStringList FListAfter;
    QStringList FListBetween;
    YCommentMap FCmntBetween;
    YCommentMap FCmntAfter;
    YCommentMap FCmntInline;
    QList<YHint> FHints;
    QString fError;
    /// The column a line broken at the margin went on at, or -1 on other lines.
    qint32 fWrapColumn = -1;
    /// The block margin when that line was broken.
    qint32 fWrapLeft = 0;
    BreakPoint fListComma;
    BreakPoint fBlankPoint;
    /// Where the fixed phrase (SQL SECURITY INVOKER, ON DELETE CASCADE...) that the last word
    /// written belongs to starts, that word in capitals, and where it ends.
    BreakPoint fPhraseStart;
    QString fLastWord;
    qsizetype fLastWordEnd = -1;
    /// The inline list items being tried: which, on what line, from what column.
    struct Trial {
        int id;
        qint32 line;
        qint32 column;
    };
    QList<Trial> fTrials;
    int fTrialCount = 0;
};
