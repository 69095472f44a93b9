/*
 * Resets and copies the InterBase option objects and produces the script header texts that depend
 * on them. TIBServerOptions owns the compare switches and the database facts, and its Clear and
 * Assign pass the call on to both. The text methods return an empty string when there is nothing
 * to state.
 */
#include "sync/engine/IBServerOptions.h"
#include "sync/engine/DbObj.h"

void TIBCompareOptions::Clear()
{
    DbCharsetCompare = false;
    FldCharsetCompare = false;
    UpdateDescriptionMode = udSysTables;
    UseRECONNECT = true;
    UpdateFieldPosition = true;
    ExtractOnlyComparedObjects = true;
    IgnoreIBEObjects = true;
}

void TIBCompareOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TIBCompareOptions>(this, source);
    // Copies the whole object, so a newly added field is included without a change here.
    if (&s != this)
        static_cast<TIBCompareOptions&>(*this) = s;
}

void TIBDatabaseOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TIBDatabaseOptions>(this, source);
    if (&s != this)
        static_cast<TIBDatabaseOptions&>(*this) = s;
}

void TIBServerOptions::Clear()
{
    SQLDialect = 3;
    fDBCharSet.clear();
    IBCompareOptions.Clear();
    IBDatabaseOptions.Clear();
}

QString TIBServerOptions::DBCharSetDef() const
{
    // The setter stores upper case, so "none" in any spelling is caught by this one comparison.
    if (fDBCharSet.isEmpty() || fDBCharSet == QLatin1String("NONE"))
        return QString();
    return QStringLiteral("SET NAMES ") + fDBCharSet;
}

QString TIBServerOptions::SQLDialectDef() const
{
    return SQLDialect == 3 ? QStringLiteral("SET SQL DIALECT 3") : QString();
}

void TIBServerOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TIBServerOptions>(this, source);
    // Copied field by field, so a new field of this class must be added here by hand.
    SQLServerVersion = s.SQLServerVersion;
    SQLDialect = s.SQLDialect;
    fDBCharSet = s.fDBCharSet;
    IBCompareOptions.Assign(&s.IBCompareOptions);
    IBDatabaseOptions.Assign(&s.IBDatabaseOptions);
}

QString TIBDatabaseOptions::Def() const
{
    if (ServerVersion.isEmpty() && ODSMajorVersion <= 0)
        return QString();
    // Every item begins with its own line break, so optional lines can be appended freely.
    const QString item = QStringLiteral("\r\n   ");
    QString s = item + QStringLiteral("Server version: ") + CommentSafe(ServerVersion);
    if (ODSMajorVersion > 0) {
        s += item + QStringLiteral("SQL dialect: ") + QString::number(DBSQLDialect);
        s += item + QStringLiteral("ODS version: ") + QString::number(ODSMajorVersion) + QLatin1Char('.')
            + QString::number(ODSMinorVersion);
        s += item + QStringLiteral("Forced writes: ") + (ForcedWrites != 0 ? QStringLiteral("On") : QStringLiteral("Off"));
        s += item + QStringLiteral("Sweep interval: ") + QString::number(SweepInterval);
        s += item + QStringLiteral("Page size: ") + QString::number(PageSize);
        // Widened to 64 bits before multiplying: 262144 buffers of 16384 bytes make 4294967296,
        // too much for a 32-bit int, and print as 4194304 KB.
        s += item + QStringLiteral("Cache pages: ") + QString::number(NumBuffers) + QStringLiteral(" (")
            + QString::number(qint64(NumBuffers) * PageSize / 1024) + QStringLiteral(" KB)");
        s += item + QStringLiteral("Read only: ") + (ReadOnly != 0 ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // Drops the first item's line break, so the server version stands on the line that opens the
    // comment.
    return QStringLiteral("/*") + s.mid(2) + QStringLiteral("*/");
}
