/*
 * Runs a list of find and replace pairs over a text, and converts such lists to and from a stored
 * string. Apply does the work on a plain QString; ApplyToMemo wraps it for an editor, taking the
 * text from the memo and writing the result back only if something was replaced. Store and Restore
 * are inverses that share the two field helpers, so a change to one escape has to be made on both
 * sides.
 */
#include "editor/MultiReplace.h"

#include <QRegularExpression>
#include <Qsci/qsciscintilla.h>

namespace {

// Fills a replacement from one match. A single digit is read, so "\12" means capture 1 followed by
// "2", and "\0" is the whole match. An unknown escape or a backslash at the end is copied as it
// stands.
QString expandCaptures(const QString& replace, const QRegularExpressionMatch& m)
{
    QString out;
    out.reserve(replace.size());
    for (qsizetype i = 0; i < replace.size(); ++i) {
        const QChar c = replace.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replace.size()) {
            const QChar n = replace.at(i + 1);
            if (n.isDigit()) {
                out += m.captured(n.digitValue());
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += n;
                ++i;
                continue;
            }
            if (n == QLatin1Char('n') || n == QLatin1Char('t')) {
                out += n == QLatin1Char('n') ? QLatin1Char('\n') : QLatin1Char('\t');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Removes tabs and line breaks from a field, which leaves those characters free to separate fields
// and pairs. Backslashes are doubled so that a typed "\t" is not read back as a tab.
QString escapeField(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeField(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += s.at(i);
            continue;
        }
        const QChar n = s.at(++i);
        // A character without a special meaning stands for itself. This undoes both the doubled
        // backslash and the "\-" that Store writes.
        out += n == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
             : n == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
             : n == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                     : n;
    }
    return out;
}

} // namespace

// Each pair works on the result of the pairs before it, so their order matters. On "a b", a→b
// gives "b b" with count 1, then b→c gives "c c" with count 2, and Count is 3.
TMultiReplaceResult TMultiReplace::Apply(const QString& text) const
{
    TMultiReplaceResult result;
    QString current = text;
    for (qsizetype p = 0; p < Pairs.size(); ++p) {
        const TReplacePair& pair = Pairs.at(p);
        // Added before any skip, so that PerPair stays aligned with Pairs when a pair is disabled
        // or has no find text.
        result.PerPair << 0;
        if (!pair.Enabled || pair.Find.isEmpty())
            continue;
        QString pattern = Options.RegularExpression ? pair.Find : QRegularExpression::escape(pair.Find);
        if (Options.WholeWords)
            pattern = QStringLiteral("(?<![\\w])(?:") + pattern + QStringLiteral(")(?![\\w])");
        QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
        if (!Options.CaseSensitive)
            flags |= QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression re(pattern, flags);
        if (!re.isValid()) {
            // One invalid pattern cancels the whole run: the caller gets the original text back,
            // without the work of earlier pairs.
            result.Text = text;
            result.Count = 0;
            result.Error = QStringLiteral("Pair %1 (\"%2\"): %3").arg(p + 1).arg(pair.Find, re.errorString());
            return result;
        }
        QString out;
        qsizetype done = 0;
        int count = 0;
        auto it = re.globalMatch(current);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // An empty match replaces nothing: "x*" must not put text between every character.
            if (m.capturedLength() == 0)
                continue;
            out += QStringView(current).mid(done, m.capturedStart() - done);
            out += Options.RegularExpression ? expandCaptures(pair.Replace, m) : pair.Replace;
            // An empty match skipped above does not move this mark, so the text around it is
            // copied with the next piece.
            done = m.capturedEnd();
            ++count;
        }
        if (count == 0)
            continue;
        out += QStringView(current).mid(done);
        current = out;
        result.PerPair.last() = count;
        result.Count += count;
    }
    result.Text = current;
    return result;
}

// With selectionOnly set but nothing selected, the whole text is processed.
TMultiReplaceResult TMultiReplace::ApplyToMemo(QsciScintilla* memo, bool selectionOnly) const
{
    const bool selection = selectionOnly && memo->hasSelectedText();
    TMultiReplaceResult result = Apply(selection ? memo->selectedText() : memo->text());
    if (!result.ok() || result.Count == 0)
        return result;
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    const int firstVisible = memo->firstVisibleLine();
    memo->beginUndoAction();
    if (selection) {
        memo->replaceSelectedText(result.Text);
    } else {
        // The whole text by one target replacement, so that it is one step of the undo list.
        const QByteArray bytes = result.Text.toUtf8();
        memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, 0UL);
        memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND,
                            static_cast<unsigned long>(memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
        memo->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                            bytes.constData());
        // The new text may have fewer or shorter lines, so the old caret position is limited to
        // what exists now.
        line = qMin(line, memo->lines() - 1);
        memo->setCursorPosition(line, qMin(index, int(memo->text(line).size())));
        memo->setFirstVisibleLine(firstVisible);
    }
    memo->endUndoAction();
    return result;
}

// Writes one line per pair: an optional "-" for a disabled pair, the find text, a tab, the
// replacement. A disabled pair that replaces "-a" by "x" becomes "-\-a", tab, "x".
QString TMultiReplace::Store(const QList<TReplacePair>& pairs)
{
    QStringList lines;
    for (const TReplacePair& p : pairs) {
        if (p.Find.isEmpty() && p.Replace.isEmpty())
            continue;
        // A find text starting with "-" is escaped so that it never reads as the unticked mark.
        QString find = escapeField(p.Find);
        if (find.startsWith(QLatin1Char('-')))
            find.prepend(QLatin1Char('\\'));
        lines << (p.Enabled ? QString() : QStringLiteral("-")) + find + QLatin1Char('\t') + escapeField(p.Replace);
    }
    return lines.join(QLatin1Char('\n'));
}

QList<TReplacePair> TMultiReplace::Restore(const QString& stored)
{
    QList<TReplacePair> pairs;
    for (QString line : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A carriage return inside a field is stored escaped, so a raw one here can only come from
        // the line ending.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        TReplacePair p;
        if (line.startsWith(QLatin1Char('-'))) {
            p.Enabled = false;
            line.remove(0, 1);
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The line is split before unescaping, since an unescaped tab would look like the
        // separator. A line without a tab is a find text with an empty replacement.
        p.Find = unescapeField(tab < 0 ? line : line.left(tab));
        p.Replace = tab < 0 ? QString() : unescapeField(line.mid(tab + 1));
        if (!p.Find.isEmpty() || !p.Replace.isEmpty())
            pairs << p;
    }
    return pairs;
}
