/*
 * Keeps a small table of name filters in step with a file and turns a stored row into a LIKE mask.
 * Adding and deleting reload the file first, so table changes that were not saved are dropped,
 * then search and write the whole table back. Editing and getFilter work on the table as it stands
 * in memory and depend on its current row. Without a table, these operations do nothing or return
 * false.
 */
#include "editor/MyFilters.h"

#include "driver/VirtualTable.h"

#include <QFile>

namespace {
const QString fSchema = QStringLiteral("schema");
const QString fType = QStringLiteral("type");
const QString fCondition = QStringLiteral("condition");
const QString fExclude = QStringLiteral("exclude");
const QString fValue = QStringLiteral("value");
const QString fStatus = QStringLiteral("status");
const QString fKey = QStringLiteral("key");
} // namespace

void TMyFilters::SetupTable(TVirtualTable& table)
{
    // A table that already has fields is left alone, so a repeated call adds nothing twice. The
    // order below matters because addFilter appends its values by position.
    if (table.FieldCount() > 0)
        return;
    // Names of databases and objects reach 64 characters: the text fields take them whole.
    table.AddField(fSchema, TVirtualTable::ftString, 64);
    table.AddField(fType, TVirtualTable::ftString, 20);
    table.AddField(fCondition, TVirtualTable::ftInteger);
    table.AddField(fExclude, TVirtualTable::ftInteger);
    table.AddField(fValue, TVirtualTable::ftString, 64);
    table.AddField(fStatus, TVirtualTable::ftInteger);
    table.AddField(fKey, TVirtualTable::ftInteger);
}

void TMyFilters::save()
{
    saveOwnerOnly(FilePath());
}

void TMyFilters::LoadFile()
{
    if (!m_table)
        return;
    // With no file yet, the rows in memory are cleared and an empty table is written, so the load
    // below has something to read.
    if (!QFile::exists(FilePath())) {
        m_table->Clear();
        save();
    }
    m_table->LoadFromFile(FilePath());
}

void TMyFilters::CloseFile()
{
    if (m_table)
        save();
}

bool TMyFilters::addFilter(const QString& inschema, const QString& intype, const QString& invalue, int instatus,
                           int incondition, int inexclude)
{
    if (!m_table)
        return false;
    LoadFile();
    const int s = m_table->FieldIndex(fSchema), t = m_table->FieldIndex(fType), v = m_table->FieldIndex(fValue);
    const int k = m_table->FieldIndex(fKey);
    for (int row = 0; row < m_table->RecordCount(); ++row) {
        // Blanks around either side are ignored but letter case counts: " db1 " equals "db1",
        // while "DB1" is another schema.
        if (m_table->Value(row, s).toString().trimmed() == inschema.trimmed()
            && m_table->Value(row, t).toString().trimmed() == intype.trimmed()
            && m_table->Value(row, v).toString().trimmed() == invalue.trimmed())
            return false;
    }
    // The new key is the last row's plus one: after keys 1, 2, 5 comes 6, and an empty table
    // starts at 1.
    const int key = m_table->RecordCount() > 0 ? m_table->Value(m_table->RecordCount() - 1, k).toInt() + 1 : 1;
    m_table->Append({inschema, intype, incondition, inexclude, invalue, instatus, key});
    CloseFile();
    return true;
}

void TMyFilters::editfilter(const QString& inschema, const QString& intype, const QString& invalue, int instatus,
                            int incondition, int inexclude)
{
    if (!m_table)
        return;
    // No reload here: the row to change is the one the table stands on. `invalue` is the new
    // value, so it takes no part in the match.
    if (!m_table->Eof() && m_table->FieldAsString(fSchema).trimmed() == inschema.trimmed()
        && m_table->FieldAsString(fType).trimmed() == intype.trimmed()) {
        m_table->SetFieldValue(fCondition, incondition);
        m_table->SetFieldValue(fExclude, inexclude);
        m_table->SetFieldValue(fValue, invalue);
        m_table->SetFieldValue(fStatus, instatus);
    }
    CloseFile();
}

void TMyFilters::deleteFilter(const QString& inseesion, const QString& intype, const QString& invalue)
{
    if (!m_table)
        return;
    LoadFile();
    const int s = m_table->FieldIndex(fSchema), t = m_table->FieldIndex(fType), v = m_table->FieldIndex(fValue);
    for (int row = 0; row < m_table->RecordCount(); ++row) {
        if (m_table->Value(row, s).toString().trimmed() == inseesion.trimmed()
            && m_table->Value(row, t).toString().trimmed() == intype.trimmed()
            && m_table->Value(row, v).toString().trimmed() == invalue.trimmed()) {
            m_table->DeleteRow(row);
            break;
        }
    }
    CloseFile();
}

QString TMyFilters::Pattern(const QString& value, int condition)
{
    QString v = value;
    // Backslashes go first; done later, those added before '%' and '_' would be doubled too. Under
    // condition 0, a_b% becomes a\_b\%%.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    v.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    if (condition == 0)
        return v + QLatin1Char('%');
    if (condition == 1)
        return QLatin1Char('%') + v + QLatin1Char('%');
    return QLatin1Char('%') + v;
}

bool TMyFilters::getFilter(QString& inschema, const QString& intype, QString& pattern, bool& inexclude) const
{
    if (!m_table || m_table->RecordCount() == 0)
        return false;
    const int s = m_table->FieldIndex(fSchema), t = m_table->FieldIndex(fType);
    // A negative record number counts as row 0. The search does not move the current row, so a
    // caller wanting the next match must advance it.
    for (int row = qMax(0, m_table->RecNo()); row < m_table->RecordCount(); ++row) {
        if (m_table->Value(row, s).toString().trimmed() != inschema.trimmed()
            || m_table->Value(row, t).toString().trimmed() != intype.trimmed())
            continue;
        const QString schema = m_table->Value(row, s).toString().trimmed();
        // `inschema` was the search key until here and is now overwritten; pass the original name
        // again for another search.
        if (schema == CurrentSchema)
            inschema = QString();
        else if (schema == AllSchemas)
            inschema = QStringLiteral("%");
        else
            inschema = schema;
        pattern = Pattern(m_table->Value(row, m_table->FieldIndex(fValue)).toString(),
                          m_table->Value(row, m_table->FieldIndex(fCondition)).toInt());
        inexclude = m_table->Value(row, m_table->FieldIndex(fExclude)).toInt() == 1;
        return true;
    }
    return false;
}
