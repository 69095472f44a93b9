/*
 * Keeps the log of executed SQL in a table that is reloaded from disk before each addition and
 * written back after it. Trimming, duplicate removal and appending happen on the loaded rows
 * between those two steps. File errors are caught in addRecToHistory and turned into a return
 * value and a stored message.
 */
#include "editor/SQLHistory.h"

#include "driver/MySQLText.h"
#include "driver/VirtualTable.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcHistory, "tessaly.editor.history")

const QString fSql = QStringLiteral("sql");
const QString fOwner = QStringLiteral("owner");
const QString fDate = QStringLiteral("date");
} // namespace

void THsitory::SetupTable(TVirtualTable& table)
{
    if (table.FieldIndex(fSql) < 0)
        table.AddField(fSql, TVirtualTable::ftMemo);
    // No width limit: user names and date texts may be longer than 20 characters.
    if (table.FieldIndex(fOwner) < 0)
        table.AddField(fOwner, TVirtualTable::ftString);
    if (table.FieldIndex(fDate) < 0)
        table.AddField(fDate, TVirtualTable::ftString);
}

void THsitory::save()
{
    saveOwnerOnly(FilePath()); // statements can hold private data
}

void THsitory::LoadFile()
{
    if (!m_table)
        return;
    // Writes the current rows first so that the load below finds a file.
    if (!QFile::exists(FilePath()))
        save();
    m_table->LoadFromFile(FilePath());
}

bool THsitory::addRecToHistory(const QString& sql, const QString& user)
{
    // Recording switched off is not a failure, hence true.
    if (!Status || !m_table)
        return true;
    m_lastError.clear();
    try {
        LoadFile();
        m_table->First();
        // Rows are appended at the end, so row 0 is the oldest. 101 rows give a surplus of 1;
        // below 100 it is negative and the loop is skipped.
        const int surplus = m_table->RecordCount() - MaxRows;
        for (int i = 0; i < surplus; ++i)
            m_table->DeleteRow(0);
        // Masking comes before the comparison because stored rows are masked too; otherwise a
        // repeated statement with a password would not match its earlier row.
        const QString text = MySQLText::MaskPasswords(sql.trimmed());
        const int field = m_table->FieldIndex(fSql);
        for (int row = 0; row < m_table->RecordCount(); ++row) {
            if (m_table->Value(row, field).toString().trimmed() == text) {
                m_table->DeleteRow(row);
                break;
            }
        }
        // The values follow the field order set up in SetupTable: sql, owner, date.
        m_table->Append({text, user, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        save();
        return true;
    } catch (const EVirtualTableError& e) {
        m_lastError = e.Message();
    } catch (const std::exception& e) {
        m_lastError = QString::fromUtf8(e.what());
    }
    qCWarning(lcHistory).noquote() << "SQL history not saved:" << m_lastError;
    return false;
}
