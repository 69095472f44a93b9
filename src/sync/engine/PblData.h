#pragma once
// Publications (SQL Anywhere, PostgreSQL); the MySQL reader never creates them. The kind writes
// its statements and its three steps of the comparison run.
#include "sync/engine/DbObj.h"
#include <QList>
#include <QStringList>
#include <memory>

class TDBComparer;
class TPblData;

/// One table of a publication, with the columns and rows it publishes.
class TPblArtData {
public:
    explicit TPblArtData(TPblData* owner) : Owner(owner) {}
    /// "    TABLE " + owner + "." + table, the columns in parentheses when some are named, then
    /// " WHERE " + condition and (SQL Anywhere) " SUBSCRIBE BY " + expression when set.
    QString Def() const;

    TPblData* Owner;
    QStringList Flds;
    QString TblName;
    QString OwnUser;
    QString WhereClause;
    QString SubscribeBy;
};

class TPblData : public TDbObj {
public:
    explicit TPblData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TPblData"); }

    /// SQL Anywhere: "CREATE PUBLICATION " + owner + "." + name + " (" + the articles, one a
    /// line, + ")"; PostgreSQL: "CREATE PUBLICATION " + name + " FOR TABLE " + the articles.
    QString Def() const override;
    QString CreateDef() const override { return CompExclude ? QString() : Def(); }
    /// "DROP PUBLICATION " + the publication's name as Def writes it.
    QString DropDef() const override;
    /// Creates the published tables the target does not have yet.
    void DoBeforeCreate() override;

    /// Adds an article (the publication owns it).
    TPblArtData* AddArticle(const QString& table);
    const QList<std::shared_ptr<TPblArtData>>& Articles() const { return fArticles; }

    /// Step 42: drops the target's publications the master lacks, drops and creates again
    /// those whose texts differ, creates the master's the target lacks.
    static void SyncPublications(TDBComparer* comparer);

private:
    QString FullName() const;
    QList<std::shared_ptr<TPblArtData>> fArticles; ///< in table-name order
};
