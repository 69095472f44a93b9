#pragma once
// Small printer steps shared by the layout routines.

// Small steps shared by the layout routines of every node kind. Each routine is written as
// the sequence of printer steps its layout asks for; these helpers keep that sequence short
// and close to how the layouts are described (keyword with blanks, child, new line ...).

#include "formatter/printer/Printer.h"
#include "formatter/scanner/YDataHolder.h"

#include <QString>
#include <utility>

namespace layout {

/// Child i of the node, which must exist.
inline YDataHolder& child(const YDataHolder& node, int i)
{
    return YPrinter::requireChild(node, i);
}

/// Prints child i, which must exist.
inline void c(YPrinter& p, const YDataHolder& node, int i)
{
    p.dispatch(&child(node, i));
}

/// True when child i is missing or of the kind `empty`.
inline bool isEmpty(const YDataHolder& node, int i)
{
    const YDataHolder* n = node.child(i);
    return !n || n->name == QLatin1String("empty");
}

/// True when child i is of the given kind.
inline bool isKind(const YDataHolder& node, int i, const char* kind)
{
    const YDataHolder* n = node.child(i);
    return n && n->name == QLatin1String(kind);
}

/// A keyword or symbol (the token step), with optional blanks before and after.
inline void k(YPrinter& p, const char* symbol, bool before = false, bool after = false)
{
    p.emitSymbol(QString::fromLatin1(symbol), before, after);
}

/// A keyword taken from the source text: its own spelling in keyword case (no wrap check),
/// optionally followed by a blank.
inline void ownKeyword(YPrinter& p, const QString& text, bool after = false)
{
    p.cased(text, p.FCaseKeyword);
    if (after)
        p.word(QString(), false, true);
}

/// "(" with a blank before when spaces go before parentheses and one after when they go
/// inside them.
inline void openParen(YPrinter& p)
{
    // One blank: none more after a word that already ends in one ("AND (", "VALUES (").
    p.emitSymbol(QStringLiteral("("), p.FSpaceBeforeParens && p.lastChar() != u' ',
                 p.FSpaceInsideParens);
}

/// The "(" of a call: right after the name whatever the blank-before option says (the server
/// reads "COUNT (*)", "NOW ()" or "CAST (a AS CHAR)" as something else, or not at all), with a
/// blank after when spaces go inside parentheses.
inline void callParen(YPrinter& p)
{
    p.emitSymbol(QStringLiteral("("), false, p.FSpaceInsideParens);
}

/// ")" with a blank before when spaces go inside parentheses.
inline void closeParen(YPrinter& p)
{
    p.emitSymbol(QStringLiteral(")"), p.FSpaceInsideParens, false);
}

/// A keyword that a parenthesis follows: a blank after it only when the parenthesis does
/// not bring its own.
inline void kq(YPrinter& p, const char* symbol, bool before = false)
{
    p.emitSymbol(QString::fromLatin1(symbol), before, !p.FSpaceBeforeParens);
}

/// A blank (or a line break when the line is past the margin).
inline void blank(YPrinter& p)
{
    p.word(QString(), true, false);
}

/// A blank after what stands (or a line break when the line is past the margin).
inline void blankAfter(YPrinter& p)
{
    p.word(QString(), false, true);
}

/// The text of a plain token child, unchanged, and its comments.
inline void text(YPrinter& p, const YDataHolder& node, int i)
{
    const YDataHolder& t = child(node, i);
    p.word(t.yyString);
    p.nodeComments(t);
}

/// New line when the option is set, else a blank.
inline void lineOrBlank(YPrinter& p, bool newLine)
{
    if (newLine)
        p.newLine();
    else
        blank(p);
}

/// Pads by w columns when the option is set.
inline void padIf(YPrinter& p, bool option, int w)
{
    if (option)
        p.pad(w);
}

/// Runs a step with an indent open (indentLine ... closeBlock by indent), closing it on
/// every way out.
template <typename F>
void indented(YPrinter& p, F&& body)
{
    p.indentLine();
    struct Close {
        YPrinter& p;
        ~Close() { p.closeBlock(true); }
    } close{p};
    body();
}

/// Runs a step inside a named block (openBlock ... closeBlock), closing it on every way out.
template <typename F>
void named(YPrinter& p, const char* text, F&& body)
{
    p.openBlock(QString::fromLatin1(text));
    struct Close {
        YPrinter& p;
        ~Close() { p.closeBlock(false); }
    } close{p};
    body();
}

/// The parenthesis layout shared by parenthesised groups and calls (call: the "(" of a call):
/// what continues on later lines is aligned after "(", and ")" goes under "(" when the
/// contents were laid out on several lines.
template <typename F>
void parenthesis(YPrinter& p, F&& contents, bool call = false)
{
    if (call)
        callParen(p);
    else
        openParen(p);
    const qint32 savedLeft = p.FLeft;
    const qint32 savedLine = p.FLineNumber;
    const qint32 savedWraps = p.FWraps;
    const qint32 column = p.lineLength();
    p.FLeft = column;
    bool broke = false;
    try {
        contents();
        // Contents laid out on several lines close under "("; contents only broken at the
        // margin close where they end.
        if (p.FLineNumber - savedLine > p.FWraps - savedWraps) {
            p.FLeft = column - (p.FSpaceInsideParens ? 2 : 1);
            if (p.FLeft < 0)
                p.FLeft = 0;
            p.newLine();
            broke = true;
        }
    } catch (...) {
        p.FLeft = savedLeft;
        throw;
    }
    p.FLeft = savedLeft;
    p.emitSymbol(QStringLiteral(")"), p.FSpaceInsideParens && !broke, false);
}

/// A clause keyword's line: a new line, hung left of the block margin (or at the block's
/// own column when clauses align left). The keyword itself is written by the caller.
inline void clause(YPrinter& p, const QString& keyword, bool alignLeft)
{
    p.newLine();
    p.backUp(keyword + QLatin1Char(' '), alignLeft);
}

inline void clause(YPrinter& p, const char* keyword, bool alignLeft)
{
    clause(p, QString::fromLatin1(keyword), alignLeft);
}

/// The children of a node of keywords, in their order, set apart by blanks.
inline void words(YPrinter& p, const YDataHolder& n)
{
    for (int i = 0; i < n.childCount(); ++i) {
        if (i != 0)
            blank(p);
        p.dispatch(n.child(i));
    }
}

/// Registers the layout of a MySQL form.
inline void registerForm(const char* kind, YPrintRoutine routine)
{
    YPrinter::registerLayout(QString::fromLatin1(kind), std::move(routine));
}

/// Registers the layouts of one family of node kinds.
void registerQueryLayouts();
void registerDataChangeLayouts();
void registerConditionLayouts();
void registerExpressionLayouts();
void registerBlockLayouts();
void registerDeclarationLayouts();
void registerProgramUnitLayouts();
void registerDefinitionLayouts();
void registerMySQLLayouts();

/// MySQL's DDL beyond tables and its stored programs.
void registerMySQLDDLLayouts();

/// MySQL's query forms, its DML with modifiers and several tables, session statements.
void registerMySQLQueryLayouts();

} // namespace layout
