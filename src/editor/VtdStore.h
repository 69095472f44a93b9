#pragma once
// What the editor's small stores kept in a ".vtd" file of the per-user data folder share: the
// folder, the table they work on and the writing of the file.
#include <QString>
#include <QStringList>

class TVirtualTable;

class TVtdStore {
public:
    /// Folder of the file, with a trailing separator.
    QString Patht() const { return m_filePath; }
    void SetPatht(const QString& folder);
    /// A text list kept for the callers; not used by the store.
    QStringList& hfile() { return m_fileSQL; }
    /// The table the store works on (not owned).
    TVirtualTable* TableSQL() const { return m_table; }
    void SetTableSQL(TVirtualTable* table) { m_table = table; }

protected:
    /// Writes the table to `path`, making the folder when missing; only the owner may read the
    /// file. Raises EVirtualTableError.
    void saveOwnerOnly(const QString& path);

    QString m_filePath;
    QStringList m_fileSQL;
    TVirtualTable* m_table = nullptr;
};
