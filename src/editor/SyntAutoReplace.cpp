/*
 * Keeps a list of abbreviations with their replacements and decides what a typed word turns into.
 * SetItems turns the raw "from=to" lines into the pairs that Replacement searches in order, while
 * Load and Save pass the raw lines and the option flags through EditorProps. Replacement looks
 * only at the word itself: ClosesWord, InsideQuoteOrComment and the SmartReplace flag are
 * separate, so a caller has to combine them.
 */
#include "editor/SyntAutoReplace.h"

#include "editor/EditorProps.h"
#include "platform/SettingsKeys.h"

#include <QRegularExpression>

TSyntAutoReplace::TSyntAutoReplace() { SetItems(DefaultItems()); }

TSyntAutoReplace& TSyntAutoReplace::Shared()
{
    // Built on the first call, with the default items, and then the same object for the rest of
    // the run.
    static TSyntAutoReplace shared;
    return shared;
}

QStringList TSyntAutoReplace::DefaultItems()
{
    return {QStringLiteral("bgin=begin"),        QStringLiteral("proc = procedure"),
            QStringLiteral("func = function"),   QStringLiteral("sel = select"),
            QStringLiteral("ins = insert"),      QStringLiteral("del = delete"),
            QStringLiteral("upd = update"),      QStringLiteral("frm = from")};
}

void TSyntAutoReplace::SetItems(const QStringList& items)
{
    // The raw lines are kept beside the pairs so that Save writes back even a line that gave no
    // pair.
    m_items = items;
    m_pairs.clear();
    for (const QString& item : items) {
        // The first "=" divides the line, so "a=b=c" turns "a" into "b=c".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString from = item.left(eq).trimmed();
        const QString to = item.mid(eq + 1).trimmed();
        // An empty right side is allowed: "x=" makes Replacement return true with an empty text.
        if (!from.isEmpty())
            m_pairs.append({from, to});
    }
}

bool TSyntAutoReplace::ClosesWord(QChar ch)
{
    return ch.isSpace() || ch == QLatin1Char(',') || ch == QLatin1Char(';') || ch == QLatin1Char('(')
           || ch == QLatin1Char(')');
}

namespace {

// Applies the case pattern of the typed word, ignoring characters that are not letters. "SEL"
// gives "SELECT" and "Sel" gives "Select", while "sEL" leaves the replacement as its item has it.
QString followCase(const QString& typed, const QString& replacement)
{
    bool anyLetter = false, allUpper = true;
    for (const QChar c : typed) {
        if (!c.isLetter())
            continue;
        anyLetter = true;
        if (!c.isUpper())
            allUpper = false;
    }
    // Without this, a word such as "12" would still have allUpper set and get an upper-case
    // replacement.
    if (!anyLetter)
        return replacement;
    // One capital alone may be just an initial, so "S" raises only the first letter.
    if (allUpper && typed.size() > 1)
        return replacement.toUpper();
    if (typed.at(0).isUpper())
        return replacement.left(1).toUpper() + replacement.mid(1);
    return replacement;
}

} // namespace

// The first matching pair decides, so of two items with the same abbreviation the later one is not
// reached. The replacement argument can be written even when the result is false, so callers must
// test the result first.
bool TSyntAutoReplace::Replacement(const QString& word, QString& replacement) const
{
    if (!Enabled || word.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const auto& [from, to] : m_pairs) {
        bool match;
        if (ActivateExpression) {
            // Anchoring makes the pattern cover the whole word: "s.l" matches "sel" but not
            // "sels". A pattern that does not compile counts as no match.
            QRegularExpression re(QRegularExpression::anchoredPattern(from),
                                  IgnoreCase ? QRegularExpression::CaseInsensitiveOption
                                             : QRegularExpression::NoPatternOption);
            match = re.isValid() && re.match(word).hasMatch();
        } else {
            match = word.compare(from, cs) == 0;
        }
        if (!match)
            continue;
        if (to == word)
            return false;
        // CaseConsistancy wins when both case options are on.
        replacement = (MaintainCase && !CaseConsistancy) ? followCase(word, to) : to;
        // Following the case can give back the typed word, as "BEGIN" does with the item
        // "begin=begin"; that is no replacement.
        return replacement != word;
    }
    return false;
}

bool TSyntAutoReplace::InsideQuoteOrComment(const QString& textBefore)
{
    // At most one state is active at a time: a quote character, a block comment, or neither.
    // Comment marks inside quotes and quotes inside comments therefore have no effect.
    QChar quote;
    bool blockComment = false;
    for (qsizetype i = 0; i < textBefore.size(); ++i) {
        const QChar c = textBefore.at(i);
        const QChar next = i + 1 < textBefore.size() ? textBefore.at(i + 1) : QChar();
        if (blockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                blockComment = false;
                ++i;
            }
        } else if (!quote.isNull()) {
            // A backslash hides the next character from the scan, except between backticks. A
            // doubled quote needs no case of its own: it closes the text and opens it again.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            blockComment = true;
            ++i;
        } else if (c == QLatin1Char('#')
                   || (c == QLatin1Char('-') && next == QLatin1Char('-')
                       && (i + 2 >= textBefore.size() || textBefore.at(i + 2).isSpace()))) {
            // A line comment: inside it when no line break follows.
            const qsizetype lineEnd = textBefore.indexOf(QLatin1Char('\n'), i);
            // Two dashes start a comment only before white space or the end of the text, so "5--1"
            // does not.
            if (lineEnd < 0)
                return true;
            i = lineEnd;
        }
    }
    return blockComment || !quote.isNull();
}

void TSyntAutoReplace::Load(const EditorProps& props)
{
    // A value that is not an integer, a missing one included, leaves the target as it was; any
    // number but 0 turns it on.
    const auto flag = [&props](const QString& key, bool& target) {
        const QString v = props.Value(key).trimmed();
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok)
            target = n != 0;
    };
    const QString items = props.Value(editorini::AutoReplaceItems);
    SetItems(items.isEmpty() ? DefaultItems() : items.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    flag(editorini::AutoReplaceEnabled, Enabled);
    flag(editorini::AutoReplaceIgnoreCase, IgnoreCase);
    flag(editorini::AutoReplaceMaintainCase, MaintainCase);
    flag(editorini::AutoReplaceCaseConsistancy, CaseConsistancy);
    flag(editorini::AutoReplaceActivateExpression, ActivateExpression);
    flag(editorini::AutoReplaceSmartReplace, SmartReplace);
}

void TSyntAutoReplace::Save(EditorProps& props) const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The line break is the separator that Load splits at, so an item must not contain one.
    props.SetValue(editorini::AutoReplaceItems, m_items.join(QLatin1Char('\n')));
    props.SetValue(editorini::AutoReplaceEnabled, flag(Enabled));
    props.SetValue(editorini::AutoReplaceIgnoreCase, flag(IgnoreCase));
    props.SetValue(editorini::AutoReplaceMaintainCase, flag(MaintainCase));
    props.SetValue(editorini::AutoReplaceCaseConsistancy, flag(CaseConsistancy));
    props.SetValue(editorini::AutoReplaceActivateExpression, flag(ActivateExpression));
    props.SetValue(editorini::AutoReplaceSmartReplace, flag(SmartReplace));
}
