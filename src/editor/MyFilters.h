#pragma once
// The query builder's metadata filters, kept in "aqbfilters.vtd" in the per-user data folder:
// rows of schema ("Current schema", "All schemas" or a database), type ("Tables" or "Views"),
// condition (0 starts with, 1 includes, 2 ends with), exclude, value, status (1 = enabled)
// and key.
#include "editor/VtdStore.h"

#include <QString>

class TMyFilters : public TVtdStore {
public:
    /// The store's file name, in the folder Patht.
    static inline const QString FileName = QStringLiteral("aqbfilters.vtd");
    static inline const QString CurrentSchema = QStringLiteral("Current schema");
    static inline const QString AllSchemas = QStringLiteral("All schemas");

    /// Gives `table` the seven fields of a filter row, in their order.
    static void SetupTable(TVirtualTable& table);

    /// The file's full path.
    QString FilePath() const { return m_filePath + FileName; }

    /// Loads the file into the table, creating it empty first when missing. Raises
    /// EVirtualTableError (a damaged file is set aside and reported, never emptied).
    void LoadFile();
    /// Saves the table to the file (owner-only access).
    void CloseFile();
    /// Adds a row unless one with the same trimmed schema, type and value exists; false then.
    bool addFilter(const QString& inschema, const QString& intype, const QString& invalue, int instatus,
                   int incondition, int inexclude);
    /// Replaces condition, exclude, value and status of the current row when its trimmed schema
    /// and type are the given ones (schema, type and key never change); then saves.
    void editfilter(const QString& inschema, const QString& intype, const QString& invalue, int instatus,
                    int incondition, int inexclude);
    /// Deletes the first row with the same trimmed schema, type and value; then saves.
    void deleteFilter(const QString& inseesion, const QString& intype, const QString& invalue);
    /// From the current row on, the first row of `inschema` and `intype`: `inschema` becomes ""
    /// for "Current schema", "%" for "All schemas"; `pattern` the LIKE mask of the row's value
    /// by its condition (the value's own '%', '_' and '\' match only themselves); `inexclude`
    /// the exclude flag. False (nothing changed) when there is no such row.
    bool getFilter(QString& inschema, const QString& intype, QString& pattern, bool& inexclude) const;

    /// The LIKE mask of a value under a condition (0 starts with, 1 includes, else ends with).
    static QString Pattern(const QString& value, int condition);

private:
    void save();

};
