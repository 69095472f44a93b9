/*
 * Keeps the folder as a prefix that paths can be appended to, and creates it before the table is
 * saved.
 */
#include "editor/VtdStore.h"

#include "driver/VirtualTable.h"

#include <QDir>
#include <QFile>

void TVtdStore::SetPatht(const QString& folder)
{
    m_filePath = folder;
    if (!m_filePath.isEmpty() && !m_filePath.endsWith(QLatin1Char('/')))
        m_filePath += QLatin1Char('/');
}

void TVtdStore::saveOwnerOnly(const QString& path)
{
    // An empty folder means the current directory.
    QDir().mkpath(m_filePath.isEmpty() ? QStringLiteral(".") : m_filePath);
    m_table->SaveToFile(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
