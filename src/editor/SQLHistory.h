#pragma once
// The SQL history: every statement or script the SQL editor runs, with the user name and the
// time, kept in "history.vtd" (newest 100 rows, oldest first) in the per-user data folder.
#include "editor/VtdStore.h"

#include <QString>

class THsitory : public TVtdStore {
public:
    /// Rows kept before an addition (the file holds at most MaxRows + 1 after one).
    static constexpr int MaxRows = 100;
    /// The store's file name, in the folder Patht.
    static inline const QString FileName = QStringLiteral("history.vtd");

    /// Gives `table` the store's fields: sql (memo), owner, date.
    static void SetupTable(TVirtualTable& table);

    /// Recording on (true) or off.
    bool Status = false;

    /// Records a run while Status is on: reloads the file, keeps the newest MaxRows rows, drops
    /// an earlier row of the same trimmed text, appends the trimmed text (password literals
    /// masked as '***') with `user` and the local time, and saves with owner-only access.
    /// Never raises: a file that cannot be read or written is reported by the return value and
    /// LastError(), so that a statement always runs.
    bool addRecToHistory(const QString& sql, const QString& user);
    /// Loads the file into the table (creating it from the table's rows when missing).
    /// Raises EVirtualTableError.
    void LoadFile();
    /// The file's full path.
    QString FilePath() const { return m_filePath + FileName; }
    /// The last file problem of addRecToHistory, empty when the last addition succeeded.
    QString LastError() const { return m_lastError; }

private:
    void save();

    QString m_lastError;
};
