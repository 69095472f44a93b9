/*
 * Builds the CREATE and DROP statements of a PostgreSQL operator class from its fields, and passes
 * the comparer's lists to the shared step helpers. Both statements put the schema in front of the
 * name just when there is one. Creating and recreating start from the master's objects, dropping
 * from the target's, and a side that is not there makes its step do nothing.
 */
#include "sync/engine/OpcData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TOpcData::TOpcData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboOperatorClass;
}

QString TOpcData::Def() const
{
    const QString name = (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.')) + QuoteIdent(fObjName);
    QString s = QStringLiteral("CREATE OPERATOR CLASS ") + name + (DefOpClass ? QStringLiteral(" DEFAULT") : QString())
        + QStringLiteral(" FOR TYPE ") + ForType + QStringLiteral(" USING ") + IdxMethod + QStringLiteral(" AS\r\n");
    QStringList lines;
    // Operators, functions and the storage type share one list, so the final join puts a comma
    // between neighbours and none after the last, whichever groups are empty.
    for (const TOpcOprData& o : Opr) {
        QString line = QStringLiteral("OPERATOR ") + QString::number(o.Number) + QLatin1Char(' ') + o.ObjName;
        // With no argument types the parentheses are left out: number 1 and name < give "OPERATOR
        // 1 <", and with int4 on both sides "OPERATOR 1 < (int4, int4)".
        if (!o.lArg.isEmpty() || !o.rArg.isEmpty())
            line += QStringLiteral(" (") + o.lArg + QStringLiteral(", ") + o.rArg + QLatin1Char(')');
        if (o.ReCheck)
            line += QStringLiteral(" RECHECK");
        lines << line;
    }
    for (const TOpcFncData& f : Fnc)
        lines << QStringLiteral("FUNCTION ") + QString::number(f.Number) + QLatin1Char(' ') + f.ObjName + QLatin1Char('(')
                + f.Params.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!Storage.isEmpty())
        lines << QStringLiteral("STORAGE ") + Storage;
    return s + lines.join(QStringLiteral(",\r\n"));
}

QString TOpcData::DropDef() const
{
    // PostgreSQL tells operator classes apart by name and index method together, so the method has
    // to be named here too.
    return QStringLiteral("DROP OPERATOR CLASS ")
        + (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.')) + QuoteIdent(fObjName)
        + QStringLiteral(" USING ") + IdxMethod;
}

void TOpcData::CreateAndAlterOperatorClasses(TDBComparer* comparer)
{
    if (!comparer->MasterObjs())
        return;
    LinkedKindSteps::Create(comparer->MasterObjs()->Opc, comparer->SQLExec(), QString());
    LinkedKindSteps::Recreate(comparer->MasterObjs()->Opc, comparer->SQLExec(), QString());
}

void TOpcData::DropOperatorClasses(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Opc, comparer->SQLExec(), QString());
}
