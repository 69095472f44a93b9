/*
 * Turns text positions into line numbers, keeping a cursor and its break count between calls so
 * nearby lookups stay cheap.
 */
#include "formatter/scanner/BaseScanner.h"

TBaseScanner::TBaseScanner(const QString& input) : fInput(input) {}

qint32 TBaseScanner::lineOf(qsizetype pos)
{
    if (fInput.isEmpty())
        return 0;
    if (pos >= fInput.size())
        pos = fInput.size() - 1;
    const QChar* s = fInput.constData();
    const qsizetype n = fInput.size();
    auto endsLine = [&](qsizetype i) {
        const char16_t c = s[i].unicode();
        // CR LF is one break, counted at its LF.
        return c == u'\n' || (c == u'\r' && !(i + 1 < n && s[i + 1] == u'\n'));
    };
    // Positions asked for stay close together: walk from the last one, either way.
    while (fCountedTo > pos) {
        --fCountedTo;
        if (endsLine(fCountedTo))
            --fBreaks;
    }
    while (fCountedTo < pos) {
        if (endsLine(fCountedTo))
            ++fBreaks;
        ++fCountedTo;
    }
    return fBreaks + 1;
}

void TBaseScanner::markRead(qsizetype pos)
{
    const qint32 line = lineOf(pos);
    // An earlier position moves the cursor back, but yylineno must not drop.
    if (line > yylineno)
        yylineno = line;
}
