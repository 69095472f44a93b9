/*
 * Builds the entries of the editor's completion popups and works out which table the text before a
 * dot means. Object and column items come straight from lists the caller passes in, while the
 * keyword items are read from two text files paired line by line. The functions keep no state
 * between calls, so they can be called in any order. An empty result means there is nothing to
 * offer, and no errors are raised here.
 */
#include "editor/SQLCompletion.h"

#include "editor/SQLAnalyzer.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QPair>
#include <algorithm>

namespace SQLCompletion {

int ImageOfKind(const QString& kind)
{
    // Only this test folds case: "table" gives 0, but "view" falls through to -1.
    if (kind.toUpper() == QLatin1String("TABLE"))
        return 0;
    if (kind == QLatin1String("VIEW"))
        return 1;
    if (kind == QLatin1String("FUNCTION"))
        return 2;
    if (kind == QLatin1String("PROCEDURE"))
        return 3;
    if (kind == QLatin1String("TRIGGER"))
        return 4;
    return -1;
}

QList<TCompletionItem> ObjectItems(const QStringList& names, const QStringList& kinds)
{
    QList<TCompletionItem> out;
    for (int i = 0; i < names.size(); ++i) {
        // value() gives an empty string past the end, so a shorter `kinds` list yields items with
        // image -1 instead of an index error.
        const QString kind = kinds.value(i);
        out << TCompletionItem{names[i], names[i], kind, ImageOfKind(kind)};
    }
    return out;
}

QList<TCompletionItem> ColumnItems(const QList<QPair<QString, QString>>& columns)
{
    QList<TCompletionItem> out;
    // Without this return, a table with no known columns would still offer a lone "*".
    if (columns.isEmpty())
        return out;
    out << TCompletionItem{QStringLiteral("*"), QStringLiteral("<ALL>"), QString(), -1};
    for (const auto& c : columns)
        out << TCompletionItem{c.first, c.first, c.second, 5};
    return out;
}

TCompletionTable ResolveTable(const QString& word, const TSQLAnalyzer& analyzer, const QStringList& objectNames)
{
    TCompletionTable t;
    const QString name = TSQLAnalyzer::Unquote(word);
    if (name.isEmpty())
        return t;
    // Aliases are tried before object names: after "from orders o", the word "o" means orders even
    // if an object called "o" exists.
    if (const TSQLTableRef* ref = analyzer.FindAlias(name)) {
        t.Found = true;
        t.Database = ref->Database;
        t.Table = ref->Table;
        return t;
    }
    if (objectNames.contains(name)) {
        t.Found = true;
        t.Table = name;
    }
    return t;
}

QString JoinSelected(const QStringList& texts)
{
    return texts.join(QStringLiteral(", "));
}

QList<TCompletionItem> LoadWordLists(const QString& itemsFile, const QString& displayFile)
{
    QList<TCompletionItem> out;
    QFile a(itemsFile), b(displayFile);
    if (!a.open(QIODevice::ReadOnly | QIODevice::Text) || !b.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QStringList items = QString::fromUtf8(a.readAll()).split(QLatin1Char('\n'));
    const QStringList displays = QString::fromUtf8(b.readAll()).split(QLatin1Char('\n'));
    // `i` counts raw lines, blank ones included; dropping blanks before the loop would pair items
    // with the wrong display lines.
    for (int i = 0; i < items.size(); ++i) {
        QString item = items[i];
        item.remove(QLatin1Char('\r'));
        if (item.trimmed().isEmpty())
            continue;
        const QString display = displays.value(i).trimmed();
        TCompletionItem entry{item, display.isEmpty() ? item : display, QString(), -1};
        // A display line "WORD\tdescription" shows the description in the second column.
        const int tab = entry.Display.indexOf(QLatin1Char('\t'));
        // "SELECT\tread rows" becomes Display "SELECT" and Detail "read rows".
        if (tab > 0) {
            entry.Detail = entry.Display.mid(tab + 1).trimmed();
            entry.Display = entry.Display.left(tab).trimmed();
        }
        out << entry;
    }
    // Sorting after the split keeps descriptions out of the order; entries equal but for case stay
    // in file order.
    std::stable_sort(out.begin(), out.end(), [](const TCompletionItem& x, const TCompletionItem& y) {
        return x.Display.compare(y.Display, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString WordListItemsFile()
{
    return AppPaths::sharedFile(QStringLiteral("editor/sqlautocomplete.txt"));
}

QString WordListDisplayFile()
{
    return AppPaths::sharedFile(QStringLiteral("editor/sqldisplay.txt"));
}

bool StepsBackAfter(const QString& text)
{
    return text.endsWith(QLatin1Char(')')) || text.endsWith(QLatin1Char(']'));
}

} // namespace SQLCompletion
