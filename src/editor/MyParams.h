#pragma once
// The store of macro values saved by the Parameter Manager: a small table (name, value as
// typed, data type) kept in "params.vtd", newest row last, at most 30 rows.
#include "editor/VtdStore.h"

#include <QString>

class TMyParams : public TVtdStore {
public:
    /// Rows kept at most.
    static constexpr int MaxRows = 30;
    /// The store's file name, in the folder Patht.
    static inline const QString FileName = QStringLiteral("params.vtd");

    /// Gives `table` the store's fields: VarName (30), VarValue (100), VarType (30).
    static void SetupTable(TVirtualTable& table);

    /// Saving on (true) or off.
    bool Status = false;

    /// Saves a value: reloads the file, drops an earlier row of the same name (letter case
    /// kept), appends the new row, keeps the newest MaxRows rows and saves. Does nothing while
    /// Status is off. File errors are raised as EVirtualTableError.
    void addRecToParamas(const QString& name, const QString& value, const QString& oraType);
    /// From the current row on, deletes the first row whose trimmed VarName equals `name`
    /// exactly; 0 when one was deleted, -1 when none matched.
    int DeleteRecord(const QString& name);
    /// Loads the file into the table (creating it from the table's rows when missing).
    void LoadFile();
    /// Saves the table to the file.
    void CloseFile();
    /// The file's full path.
    QString FilePath() const { return m_filePath + FileName; }
};
