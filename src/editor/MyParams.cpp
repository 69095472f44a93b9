/*
 * Stores named parameter values in a table that is written to a file after each saved value.
 * Saving runs as one chain: reload, remove the old row of that name, append, trim from the top,
 * write.
 */
#include "editor/MyParams.h"

#include "driver/VirtualTable.h"

#include <QDir>
#include <QFile>

void TMyParams::SetupTable(TVirtualTable& table)
{
    // Each field is checked by itself, so a partly set up table is completed. addRecToParamas
    // appends by position: name, value, type.
    if (table.FieldIndex(QStringLiteral("VarName")) < 0)
        table.AddField(QStringLiteral("VarName"), TVirtualTable::ftString, 30);
    if (table.FieldIndex(QStringLiteral("VarValue")) < 0)
        table.AddField(QStringLiteral("VarValue"), TVirtualTable::ftString, 100);
    if (table.FieldIndex(QStringLiteral("VarType")) < 0)
        table.AddField(QStringLiteral("VarType"), TVirtualTable::ftString, 30);
}

void TMyParams::LoadFile()
{
    if (!m_table)
        return;
    const QString path = FilePath();
    if (!QFile::exists(path)) {
        QDir().mkpath(m_filePath.isEmpty() ? QStringLiteral(".") : m_filePath);
        m_table->SaveToFile(path);
    }
    m_table->LoadFromFile(path);
}

void TMyParams::CloseFile()
{
    if (m_table)
        m_table->SaveToFile(FilePath());
}

int TMyParams::DeleteRecord(const QString& name)
{
    if (!m_table || m_table->RecordCount() == 0)
        return -1;
    const int field = m_table->FieldIndex(QStringLiteral("VarName"));
    for (int row = qMax(0, m_table->RecNo()); row < m_table->RecordCount(); ++row) {
        // The stored name is trimmed but `name` is not, so pass it without outer blanks.
        if (m_table->Value(row, field).toString().trimmed() == name) {
            m_table->DeleteRow(row);
            return 0;
        }
    }
    return -1;
}

void TMyParams::addRecToParamas(const QString& name, const QString& value, const QString& oraType)
{
    if (!Status || !m_table)
        return;
    LoadFile();
    DeleteRecord(name);
    m_table->Append({name, value, oraType});
    // Row 0 is the oldest. A new name on 30 rows makes 31 and drops one; a replaced name stays at
    // 30 and drops none.
    while (m_table->RecordCount() > MaxRows)
        m_table->DeleteRow(0);
    CloseFile();
}
