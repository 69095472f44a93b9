#pragma once
// The run time under the formatter's scanner: input, position, lines, current match.

#include <QString>
#include <QtGlobal>

/// Run time of the formatter's scanner: the input text, the read position, the line count
/// and the text of the current match. Lines end at CR LF, LF or CR alike.
class TBaseScanner {
public:
    /// Scans the given text.
    explicit TBaseScanner(const QString& input);
    virtual ~TBaseScanner() = default;

    /// True: the end of the input stops the scanner.
    virtual bool yywrap() { return true; }
    /// The next token number, 0 at the end of the input.
    virtual int yylex() = 0;
    /// Runs yylex once; true when it gave the end of the input.
    virtual bool execute() { return yylex() == 0; }

    /// Number of input lines read so far: the line of the last character read (1 = first).
    qint32 yylineno = 0;
    /// The text of the current match.
    QString yytext;

protected:
    /// Marks the character at pos as read: updates the line count.
    void markRead(qsizetype pos);
    /// The line of the character at pos (as markRead would count it), without reading it.
    qint32 lineOf(qsizetype pos);

    QString fInput;
    qsizetype fPos = 0;

private:
    qsizetype fCountedTo = 0; // breaks before this position are counted in fBreaks
    qint32 fBreaks = 0;
};
