#pragma once
// Catalogue reads shared by the key and trigger dialogs: name lists and check lists.
#include <QString>
#include <QStringList>
#include <functional>

class TMyConnection;
class TframecxList;

namespace CatalogueLists {
/// The first column of every row of `sql` (empty when it fails).
QStringList FirstColumn(TMyConnection* session, const QString& sql);
/// The base tables of a database, by exact name.
QStringList TableNames(TMyConnection* session, const QString& database);
/// Refills `list` with an empty check column and the first `fields` fields of each row; an
/// error goes to showError.
void FillCheckList(TframecxList* list, TMyConnection* session, const QString& sql, int fields,
                   const std::function<void(const QString&)>& showError);
/// The texts in `column` of the checked rows, in list order.
QStringList Checked(TframecxList* list, int column);
/// Checks or unchecks every row.
void CheckAll(TframecxList* list, bool on);
}
