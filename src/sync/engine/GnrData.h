#pragma once
// Generators (InterBase) and sequences (Oracle, DB2). The MySQL reader never creates them; the
// kind keeps its statement shapes and its steps in the comparison run.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TGnrData : public TDbObj {
public:
    explicit TGnrData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TGnrData"); }

    QString Def() const override;
    QString DropDef() const override;
    /// DB2's parameter clause "(START WITH .., INCREMENT BY .., CACHE ..)"; empty elsewhere.
    QString ParamDef() const;
    /// InterBase: True on Firebird 3, whose CREATE and ALTER SEQUENCE state the start and the
    /// increment.
    bool TakesSequenceOptions() const;

    const QString& MaxValue() const { return fMaxValue; }
    /// 27 nines stand for "no maximum": the text is emptied and NoMaxValue set.
    void SetMaxValue(const QString& value);
    const QString& Cache() const { return fCache; }
    /// "0" stands for "no cache": the text is emptied and NoCache set.
    void SetCache(const QString& value);
    bool NoCache() const { return fNoCache; }
    /// True also empties Cache.
    void SetNoCache(bool value);

    int Value = 0;
    QString MinValue;
    QString StartWith;
    QString IncrementBy;
    bool NoMinValue = true;
    bool NoMaxValue = true;
    bool Order = false;
    bool Cycle = false;

    /// Creates the master generators the target lacks (step 29).
    static void CreateGenerators(TDBComparer* comparer);
    /// Alters the sequences both sides have (first half of step 37).
    static void AlterGenerators(TDBComparer* comparer);
    /// Drops the target generators the master lacks (second half of step 37).
    static void DropGenerators(TDBComparer* comparer);

private:
    QString fMaxValue;
    QString fCache = QStringLiteral("20");
    bool fNoCache = false;
};
