/*
 * Sends catalogue queries and turns their rows into string lists or check list rows, whose ticks
 * are then read back or set together. The SQL arrives complete, so parameter checking is turned
 * off and values must already be quoted in it.
 */
#include "designers/CatalogueLists.h"

#include "data/FramecxList.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <QTreeWidget>

namespace CatalogueLists {

// Errors are dropped here; a caller that has to report them uses FillCheckList.
QStringList FirstColumn(TMyConnection* session, const QString& sql)
{
    QStringList out;
    try {
        TMyQuery q(session);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
    } catch (const std::exception&) {
    }
    return out;
}

QStringList TableNames(TMyConnection* session, const QString& database)
{
    if (!session || database.isEmpty())
        return {};
    return FirstColumn(session, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                                               "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME")
                                    .arg(session->QuoteString(database)));
}

void FillCheckList(TframecxList* list, TMyConnection* session, const QString& sql, int fields,
                   const std::function<void(const QString&)>& showError)
{
    // Cleared before the query runs, so a failure never leaves the previous rows on show.
    list->Clear();
    try {
        TMyQuery q(session);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // The empty text fills the check column, so field c lands in column c + 1: the first
            // field is read back with Checked(list, 1).
            QStringList texts{QString()};
            for (int c = 0; c < fields; ++c)
                texts << q.Fields()[c].AsString();
            // Qt draws a check box only once a check state has been set.
            list->AddRow(texts)->setCheckState(0, Qt::Unchecked);
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

QStringList Checked(TframecxList* list, int column)
{
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        if (list->cxtrData->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << list->cxtrData->topLevelItem(i)->text(column);
    return names;
}

void CheckAll(TframecxList* list, bool on)
{
    for (int i = 0; i < list->Count(); ++i)
        list->cxtrData->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

} // namespace CatalogueLists
