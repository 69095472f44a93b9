#include "sync/engine/IBServerOptions.h"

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
    SQLServerVersion = s.SQLServerVersion;
    SQLDialect = s.SQLDialect;
    fDBCharSet = s.fDBCharSet;
    IBCompareOptions.Assign(&s.IBCompareOptions);
    IBDatabaseOptions.Assign(&s.IBDatabaseOptions);
}
