#pragma once
// Triggers of the dialects whose structures the engine reads with them. The MySQL reader
// creates none, so on the MySQL path the steps find nothing.
#include "sync/engine/DbObj.h"
#include <QStringList>

class TDBComparer;

enum TBefAftType : uint8_t { baUnknown, baBefore, baAfter, baResolve, baFor, baInsteadOf };
enum TInsUpdDelType : uint8_t { iudUnknown, iudInsert, iudUpdate, iudDelete, iudInsUpd };
using TInsUpdDelSet = uint8_t; ///< bit = ordinal of TInsUpdDelType
constexpr TInsUpdDelSet iudBit(TInsUpdDelType t) { return TInsUpdDelSet(1u << t); }

class TTrgData : public TDbObj {
public:
    explicit TTrgData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TTrgData"); }

    /// The create text: Oracle "CREATE OR REPLACE TRIGGER " + name and the body; the InterBase
    /// form "CREATE TRIGGER " + name + " FOR " + table, "ACTIVE"/"INACTIVE", "BEFORE"/"AFTER",
    /// the events joined by " OR ", " POSITION " and the body; DB2 and SQL Anywhere their own
    /// forms (time, events, table, REFERENCING, FOR EACH, WHEN, body); elsewhere
    /// "CREATE TRIGGER " + name and the body.
    QString Def() const override;
    /// "ALTER TRIGGER " + name, a line break and the body; on InterBase with the whole header
    /// (activity, time, events and position) before the body.
    QString AlterDef() const override;
    /// InterBase: True when the server's ALTER TRIGGER can give the target trigger this one's
    /// definition (same table; several events only on Firebird 1.5 and later).
    bool AlterableInPlace(const TTrgData* target) const;
    /// "DROP TRIGGER " + name (SQL Anywhere owner.table.name; PostgreSQL name ON schema.table;
    /// SQL Server database and server triggers ON DATABASE or ON ALL SERVER).
    QString DropDef() const override;
    /// The trigger with an empty body (InterBase: a variable and "BEGIN I = 0; END").
    QString EmptyAlterDef() const;
    /// InterBase: the trigger is given its empty body (an alter statement; the alter step
    /// restores the master's body); elsewhere it is dropped, and the create step makes it again.
    void EmptyBeforeUsedDrops(const TDbObj* used, const QString& note = QString()) override;

    const QString& OwnName() const { return fOwnName; }
    /// Sets the owner's name and finds the owning table, else view, in the container.
    void SetOwnName(const QString& value);
    TDbObj* OwnObj() const { return fOwnObj; }

    bool fRestoreBody = false;
    QString SourceBody, CreateBody;
    bool Active = true;
    TBefAftType BefAft = baUnknown;
    TInsUpdDelSet InsUpdDel = 0;
    int Position = 0;
    int Typ = 0;
    QStringList Flds;
    QString RefNew, RefOld, RefRem, RefNewTbl, RefOldTbl, RefParent, WhenExpr;
    bool ForEachRow = false, ForEachStatement = false;
    QString Mode;
    TASASQLDialect ASADialect = asaSybaseSQL;
    bool WithAppend = false, NotForReplication = false;
    QString EventType;  ///< SQL Server: "DATABASE" or "ALL SERVER" for a trigger on those

    /// Step 11: empties the bodies of view triggers that will be dropped (InterBase).
    static void EmptyBeforeDrop(TDBComparer* comparer);
    /// Step 13: drops the target triggers the master lacks, and (but on InterBase) the changed ones.
    static void DropTriggers(TDBComparer* comparer);
    /// Step 34: creates the master triggers the target lacks or lost.
    static void CreateTriggers(TDBComparer* comparer);
    /// Step 36: alters the changed triggers (InterBase) and sets their activity.
    static void AlterTriggers(TDBComparer* comparer);

private:
    /// The events joined by \a separator; with \a updateColumns "UPDATE OF" and the columns.
    QString EventsText(const QString& separator, bool updateColumns) const;
    /// A line "REFERENCING" with the correlation names: old and new rows, and the remote row
    /// (SQL Anywhere) or the old and new tables (DB2); empty when none is set.
    QString ReferencingText(bool remote) const;
    /// SQL Anywhere: the owner ("DBA" when none), "." and the table.
    QString ASATableName() const;
    QString DB2Def(const QString& body) const;
    QString ASADef(const QString& body) const;
    QString fOwnName;
    TDbObj* fOwnObj = nullptr;
};
