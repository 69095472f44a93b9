/*
 * Builds publication statements in two forms, one for PostgreSQL and one for the SQL Anywhere
 * style, and runs the publication step of the comparison. A publication owns its articles, and its
 * text is made by joining theirs. Before it is created, the tables it publishes are created if
 * they do not exist yet. The step drops from the target's list, then recreates and creates from
 * the master's.
 */
#include "sync/engine/PblData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"
#include "sync/engine/TblData.h"

#include <algorithm>

QString TPblArtData::Def() const
{
    const bool pg = Owner->DatabaseType() == dbPostgreSQL;
    // In PostgreSQL the publication writes FOR TABLE once in front of the joined articles, so an
    // article must not bring the word itself.
    QString s = pg ? QString() : QStringLiteral("    TABLE ");
    if (!OwnUser.isEmpty())
        s += Owner->QuoteIdent(OwnUser) + QLatin1Char('.');
    s += Owner->QuoteIdent(TblName);
    if (!Flds.isEmpty()) {
        QStringList quoted;
        for (const QString& f : Flds)
            quoted << Owner->QuoteIdent(f);
        s += QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // PostgreSQL demands parentheses around a publication's row condition.
    if (!WhereClause.isEmpty())
        s += pg ? QStringLiteral(" WHERE (") + WhereClause + QLatin1Char(')') : QStringLiteral(" WHERE ") + WhereClause;
    if (!SubscribeBy.isEmpty() && !pg)
        s += QStringLiteral(" SUBSCRIBE BY ") + SubscribeBy;
    return s;
}

TPblData::TPblData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboPublication;
}

TPblArtData* TPblData::AddArticle(const QString& table)
{
    auto a = std::make_shared<TPblArtData>(this);
    a->TblName = table;
    // Inserting behind equal names keeps the list in table order, so the same set of tables gives
    // the same text whatever order they were added in. TblName should not change afterwards, since
    // the order rests on it.
    const auto at = std::upper_bound(fArticles.begin(), fArticles.end(), table,
        [](const QString& name, const std::shared_ptr<TPblArtData>& x) { return name < x->TblName; });
    fArticles.insert(at, a);
    // The list holds shared pointers, so this address stays valid when later articles shift the
    // entries.
    return a.get();
}

QString TPblData::FullName() const
{
    // A PostgreSQL publication belongs to the database, not to a schema.
    if (DatabaseType() == dbPostgreSQL || Dialect().OwnUser.isEmpty())
        return QuoteIdent(fObjName);
    return QuoteIdent(Dialect().OwnUser) + QLatin1Char('.') + QuoteIdent(fObjName);
}

QString TPblData::Def() const
{
    QStringList articles;
    for (const auto& a : fArticles)
        articles << a->Def();
    // A PostgreSQL publication without articles is complete without FOR TABLE.
    if (DatabaseType() == dbPostgreSQL)
        return QStringLiteral("CREATE PUBLICATION ") + FullName()
            + (articles.isEmpty() ? QString() : QStringLiteral(" FOR TABLE ") + articles.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE PUBLICATION ") + FullName() + QStringLiteral(" (\r\n")
        + articles.join(QStringLiteral(", \r\n")) + QStringLiteral("\r\n)");
}

QString TPblData::DropDef() const
{
    return QStringLiteral("DROP PUBLICATION ") + FullName();
}

void TPblData::DoBeforeCreate()
{
    TDbObj::DoBeforeCreate();
    if (!fObjs)
        return;
    for (const auto& a : fArticles) {
        for (int i = 0; i < fObjs->Tbl.Count(); ++i) {
            TDbObj* t = fObjs->Tbl.Objects(i);
            // Tables are matched by name alone. One that is already created is passed over;
            // another is made first, so that CREATE PUBLICATION can refer to it.
            if (t && t->ObjName() == a->TblName && !t->ObjCreated())
                t->CreateDependDef();
        }
    }
}

void TPblData::SyncPublications(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TObjs* t = comparer->TargetObjs();
    if (!m || !t || !comparer->SQLExec())
        return;
    LinkedKindSteps::Drop(t->Pbl, comparer->SQLExec(), QString());
    LinkedKindSteps::Recreate(m->Pbl, comparer->SQLExec(), QString());
    LinkedKindSteps::Create(m->Pbl, comparer->SQLExec(), QString());
}
