/*
 * Builds database structures in memory, compares two of them and hands back the resulting script
 * as lines a test can check. A Side holds one structure, and its helpers create objects against
 * that side's container and file them there, or in a table for columns. A CompareRun wires a
 * comparer to a statement list once, then takes two filled sides, master first, and returns the
 * text the comparison left in that list. Fill both sides before calling the run, and keep them
 * alive during the call, since the comparer gets only their addresses.
 */
#pragma once
// Structures built directly in the object model, and a run that returns the script lines.
#include "sync/engine/CtrData.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DBStructure.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"
#include <QStringList>
#include <ostream>

/// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << "\"" << s.toStdString() << "\"";
}

namespace enginetest {

// The bits of tables, views, indexes, primary keys, foreign keys, unique and check constraints
// or-ed together; TerminatorsAndSets in EngineVocabularyTest.cpp pins the same number.
constexpr TCmpObjSetType kWizardObjects = 0x3C130;

/// One side of a comparison, built in code.
struct Side {
    // Must stay declared before objs, because members are initialised in declaration order and
    // objs is taken from this one.
    TDBStructure structure;
    TObjs* objs;

    Side()
        : objs(structure.Metadata())
    {
        objs->SetDatabaseType(dbMySQL);
    }

    TTblData* table(const QString& name, const QString& engine = QStringLiteral("InnoDB"),
        const QString& charset = QStringLiteral("latin1"))
    {
        // The container is passed to the constructor, but the table is not listed in it until
        // AddObj below.
        auto* t = new TTblData(objs);
        t->SetObjName(name);
        t->MySQLOptions().Engine = engine;
        t->MySQLOptions().DefCharSet = charset;
        // The name has to be set before this call, because AddObj refuses a second table of the
        // same name and, with true, frees it. Use a name that is new to the side, or the returned
        // pointer is dead.
        objs->AddObj(t, true);
        return t;
    }

    // Gives the column to t instead of filing it in the container, so columns keep the order of
    // the calls. Without def the default is a null string.
    TFldData* col(TTblData* t, const QString& name, TDBFieldType type, int length = 0, bool notNull = false,
        const QString& def = QString())
    {
        auto* f = new TFldData(objs);
        f->SetObjName(name);
        f->FieldType = type;
        f->CharLength = length;
        f->Nullable = !notNull;
        f->FDefValue = def;
        t->AddField(f);
        return f;
    }

    // The index is tied to its table by name only, and the key parts follow the order of cols.
    TIdxData* index(const QString& table, const QString& name, const QStringList& cols, bool unique = false)
    {
        auto* x = new TIdxData(objs);
        x->SetObjName(name);
        x->TblName = table;
        x->Unique = unique;
        for (const QString& c : cols)
            x->AddKeyPart(c);
        objs->AddObj(x, true);
        return x;
    }

    // Sets no constraint name, unlike fk and check, which take one.
    TCtrData* pk(const QString& table, const QStringList& cols)
    {
        auto* c = new TCtrData(objs);
        c->SetctType(ctPKey);
        c->SetTblName(table);
        for (const QString& n : cols)
            c->Flds.Add(n);
        objs->AddObj(c, true);
        return c;
    }

    // Local and referenced columns are filled in two separate loops and belong together by
    // position, so pass both lists in the same order and of equal length.
    TCtrData* fk(const QString& table, const QString& name, const QStringList& cols, const QString& ref,
        const QStringList& refCols, TUDAction onDelete = udaNoAction)
    {
        auto* c = new TCtrData(objs);
        c->SetctType(ctFKey);
        c->SetObjName(name);
        c->SetTblName(table);
        c->SetRefTblName(ref);
        for (const QString& n : cols)
            c->Flds.Add(n);
        for (const QString& n : refCols)
            c->RefFlds.Add(n);
        c->OnDelete = onDelete;
        objs->AddObj(c, true);
        return c;
    }

    TCtrData* check(const QString& table, const QString& name, const QString& body)
    {
        auto* c = new TCtrData(objs);
        c->SetctType(ctCheck);
        c->SetObjName(name);
        c->SetTblName(table);
        c->SetBody(body);
        objs->AddObj(c, true);
        return c;
    }

    TViwData* view(const QString& name, const QString& body)
    {
        auto* v = new TViwData(objs);
        v->SetObjName(name);
        v->SetBody(body);
        objs->AddObj(v, true);
        return v;
    }
};

/// A new object of kind T named `name`, filed in the side's structure.
template <class T>
T* add(Side& side, const QString& name)
{
    auto* o = new T(side.objs);
    o->SetObjName(name);
    side.objs->AddObj(o, true);
    return o;
}

/// A new column, not yet given to a table or routine.
inline TFldData* field(Side& s, const QString& name, TDBFieldType type, int length = 0)
{
    auto* f = new TFldData(s.objs);
    f->SetObjName(name);
    f->FieldType = type;
    f->CharLength = length;
    return f;
}

/// One side of a database of another type.
struct Dialect {
    // The Side constructor has already chosen MySQL; this replaces it before a test can add the
    // first object.
    explicit Dialect(TDatabaseType type) { side.objs->SetDatabaseType(type); }
    Side side;
};

/// Compares master with target and returns the script lines.
struct CompareRun {
    TDBComparer comparer;
    TMySQLExec exec;
    QStringList errors;
    QList<int> steps;

    CompareRun()
    {
        comparer.setObjectName(QStringLiteral("DBComparer"));
        comparer.SetDatabaseType(dbMySQL);
        comparer.SetCompareObjects(kWizardObjects);
        comparer.SetSQLExec(&exec);
        // Both handlers capture this, so a run has to stay at the address where it was
        // constructed; a copy's handlers would still write to the first one.
        comparer.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        comparer.OnStep = [this](int s) { steps << s; };
    }

    QStringList operator()(Side& master, Side& target)
    {
        comparer.SetDBStructureMaster(&master.structure);
        comparer.SetDBStructureTarget(&target.structure);
        comparer.CompareDatabases();
        QStringList lines;
        // GetScript appends to the list it is given, so starting from an empty one returns nothing
        // but script text.
        exec.GetScript(lines, true);
        return lines;
    }
};

} // namespace enginetest
