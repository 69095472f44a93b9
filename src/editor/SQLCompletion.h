#pragma once
// The rules of the SQL editor's completion lists, without widgets: object-name items, the
// table behind "word." for column completion, the keyword word lists.
#include <QList>
#include <QString>
#include <QStringList>

class TSQLAnalyzer;

/// One entry of a completion list.
struct TCompletionItem {
    QString Text;      ///< inserted
    QString Display;   ///< shown (the name, or the word list's display line)
    QString Detail;    ///< second column: the object kind or the column type
    int Image = -1;    ///< 0 table, 1 view, 2 function, 3 procedure, 4 trigger, 5 column
};

/// The table a "word." refers to.
struct TCompletionTable {
    bool Found = false;
    QString Database;  ///< empty: the current one
    QString Table;
};

namespace SQLCompletion {

/// The icon of an object kind: "TABLE" (any case) 0, "VIEW" 1, "FUNCTION" 2, "PROCEDURE" 3,
/// "TRIGGER" 4, else -1.
int ImageOfKind(const QString& kind);
/// Items of the object-name list, in cache order.
QList<TCompletionItem> ObjectItems(const QStringList& names, const QStringList& kinds);
/// Items of the column list: "*" shown as "<ALL>" first when there is a column.
QList<TCompletionItem> ColumnItems(const QList<QPair<QString, QString>>& columns);
/// The table behind `word` (the text before a "."): an alias of the text (letter case
/// ignored) gives its table; else a name of `objectNames` (exact) gives itself; back quotes
/// are removed first.
TCompletionTable ResolveTable(const QString& word, const TSQLAnalyzer& analyzer, const QStringList& objectNames);
/// The texts of several selected items, in list order, joined by ", ".
QString JoinSelected(const QStringList& texts);
/// The keyword list of the two word-list files (line i of one belongs to line i of the
/// other), sorted by display text; empty when either file is missing.
QList<TCompletionItem> LoadWordLists(const QString& itemsFile, const QString& displayFile);
/// The shipped word-list files.
QString WordListItemsFile();
QString WordListDisplayFile();
/// True when the caret should step back into the brackets after inserting `text`.
bool StepsBackAfter(const QString& text);

} // namespace SQLCompletion
