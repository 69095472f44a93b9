#pragma once
// Schemas of the dialects that have them (Oracle, SQL Server, PostgreSQL, DB2); the MySQL reader
// never creates them. The kind writes its statements and its three steps of the comparison run.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TSchData : public TDbObj {
public:
    explicit TSchData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TSchData"); }

    /// "CREATE SCHEMA " + name (+ " AUTHORIZATION " + owner on SQL Server and DB2 when the
    /// owner is set and differs from the name); Oracle, whose schemas are users, "CREATE USER "
    /// + name + " NO AUTHENTICATION".
    QString Def() const override;
    QString CreateDef() const override { return CompExclude ? QString() : Def(); }
    /// "DROP SCHEMA " + name (+ " RESTRICT" on DB2, which requires it); Oracle "DROP USER " +
    /// name, which the server refuses while the user still owns objects.
    QString DropDef() const override;

    QString OwnName; ///< the owner (SQL Server, DB2)

    /// Step 4: the master's schemas the target lacks.
    static void CreateSchemas(TDBComparer* comparer);
    /// Step 5: descriptions of matched schemas that differ (with descriptions compared).
    static void DescribeSchemas(TDBComparer* comparer);
    /// Step 46: the target's schemas the master lacks.
    static void DropSchemas(TDBComparer* comparer);
};
