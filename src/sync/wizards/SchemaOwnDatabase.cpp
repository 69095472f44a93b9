#include "sync/wizards/SchemaOwnDatabase.h"

#include "platform/SqlQualifier.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomObjs.h"
#include "sync/engine/FldData.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

/// The texts of a side's columns and check constraints that may name a sequence or a table of
/// its own database (views are left out: their qualifiers are mostly table aliases).
void forEachColumnText(const TCustomObjs* objs, const std::function<void(const QString&)>& fn)
{
    for (int i = 0; i < objs->Tbl.Count(); ++i) {
        const auto* tbl = dynamic_cast<const TTblData*>(objs->Tbl.Objects(i));
        if (!tbl)
            continue;
        for (int f = 0; f < tbl->FieldCount(); ++f) {
            const TFldData* fld = tbl->Field(f);
            if (!fld)
                continue;
            const QString texts[] = {fld->FDefValue, fld->GeneratedAs(), fld->OnUpdate(), fld->CheckDef()};
            for (const QString& text : texts)
                if (!text.isEmpty())
                    fn(text);
        }
    }
    for (int i = 0; i < objs->Ctr.Count(); ++i)
        if (const auto* ctr = dynamic_cast<const TCtrData*>(objs->Ctr.Objects(i)); ctr && !ctr->Body().isEmpty())
            fn(ctr->Body());
}

/// A back-quoted or bare name at `at` (blanks before it passed over); empty when there is none.
/// `*end` is set just after it.
QString nameAt(const QString& text, qsizetype at, qsizetype* end)
{
    const qsizetype n = text.size();
    while (at < n && text.at(at).isSpace())
        ++at;
    if (at >= n)
        return {};
    if (text.at(at) == QLatin1Char('`'))
        return sqlqualifier::BackQuotedName(text, at, end);
    if (!sqlqualifier::IsNameChar(text.at(at)) || text.at(at).isDigit())
        return {};
    qsizetype k = at;
    while (k < n && sqlqualifier::IsNameChar(text.at(k)))
        ++k;
    *end = k;
    return text.mid(at, k - at);
}

/// The name after the point that follows `at` ("db . name"): empty when no point follows.
QString qualifiedAfter(const QString& text, qsizetype at, qsizetype* end)
{
    qsizetype k = at;
    while (k < text.size() && text.at(k).isSpace())
        ++k;
    if (k >= text.size() || text.at(k) != QLatin1Char('.'))
        return {};
    return nameAt(text, k + 1, end);
}

/// Counts, for every "a.b" of the text whose b is one of `own` (lower case), its a. Strings and
/// comments are passed over, and a name already qualified (after "." or "@") is no database.
void countQualifiers(const QString& text, const QSet<QString>& own, QHash<QString, int>& counts)
{
    const qsizetype n = text.size();
    QChar previous; // the last character passed that is not a blank
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = sqlqualifier::AfterQuoted(text, i);
            previous = c;
            continue;
        }
        if (c == QLatin1Char('#') || (c == QLatin1Char('-') && text.mid(i, 3) == QLatin1String("-- "))) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        qsizetype end = -1;
        QString first;
        if (c == QLatin1Char('`') || (sqlqualifier::IsNameChar(c) && !c.isDigit()
                                      && (i == 0 || !sqlqualifier::IsNameChar(text.at(i - 1)))))
            first = nameAt(text, i, &end);
        if (end < 0) {
            if (!c.isSpace())
                previous = c;
            ++i;
            continue;
        }
        qsizetype after = -1;
        const QString second = qualifiedAfter(text, end, &after);
        if (!second.isEmpty() && previous != QLatin1Char('.') && previous != QLatin1Char('@')
            && own.contains(second.toLower())) {
            ++counts[first];
            previous = QLatin1Char('x');
            i = after;
            continue;
        }
        previous = QLatin1Char('x');
        i = end;
    }
}

} // namespace

namespace schemaowndb {

QString OfScript(const QStringList& lines, const TCustomObjs* objs, const QString& useDatabase)
{
    if (!useDatabase.isEmpty() || !objs)
        return useDatabase;
    QSet<QString> own;
    for (int i = 0; i < objs->Tbl.Count(); ++i)
        own.insert(objs->Tbl.Objects(i)->ObjName().toLower());
    for (int i = 0; i < objs->Viw.Count(); ++i)
        own.insert(objs->Viw.Objects(i)->ObjName().toLower());
    // The objects the file creates, the sequences among them (which the reader passes over),
    // and the database their CREATE statements name.
    static const QRegularExpression create(
        QStringLiteral("\\bCREATE\\b[^;(]*?\\b(TABLE|SEQUENCE|VIEW)\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, int> counts;
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("CREATE"), Qt::CaseInsensitive))
            continue;
        for (auto it = create.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            qsizetype end = -1;
            const QString name = nameAt(line, m.capturedEnd(), &end);
            if (name.isEmpty())
                continue;
            qsizetype after = -1;
            const QString qualified = qualifiedAfter(line, end, &after);
            if (qualified.isEmpty()) {
                own.insert(name.toLower());
            } else {
                own.insert(qualified.toLower());
                ++counts[name];
            }
        }
    }
    forEachColumnText(objs, [&](const QString& text) { countQualifiers(text, own, counts); });
    QString best;
    int most = 0;
    bool tie = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
            tie = false;
        } else if (it.value() == most) {
            tie = true;
        }
    }
    return tie ? QString() : best;
}

void Strip(TCustomObjs* objs, const QString& database)
{
    if (!objs || database.isEmpty())
        return;
    const auto strip = [&database](const QString& text) { return sqltext::WithoutDatabase(text, database); };
    for (int i = 0; i < objs->Tbl.Count(); ++i) {
        auto* tbl = dynamic_cast<TTblData*>(objs->Tbl.Objects(i));
        if (!tbl)
            continue;
        for (int f = 0; f < tbl->FieldCount(); ++f) {
            TFldData* fld = tbl->Field(f);
            if (!fld)
                continue;
            if (!fld->FDefValue.isEmpty())
                fld->FDefValue = strip(fld->FDefValue);
            if (!fld->GeneratedAs().isEmpty())
                fld->SetGeneratedAs(strip(fld->GeneratedAs()));
            if (!fld->OnUpdate().isEmpty())
                fld->SetOnUpdate(strip(fld->OnUpdate()));
            if (!fld->CheckDef().isEmpty())
                fld->SetCheckDef(strip(fld->CheckDef()));
        }
    }
    for (int i = 0; i < objs->Ctr.Count(); ++i)
        if (auto* ctr = dynamic_cast<TCtrData*>(objs->Ctr.Objects(i)); ctr && !ctr->Body().isEmpty())
            ctr->SetBody(strip(ctr->Body()));
    for (int i = 0; i < objs->Viw.Count(); ++i)
        if (auto* viw = dynamic_cast<TViwData*>(objs->Viw.Objects(i)); viw && !viw->Body().isEmpty())
            viw->SetBody(strip(viw->Body()));
}

} // namespace schemaowndb
