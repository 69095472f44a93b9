// The column step of the comparison run: moved, renamed and changed columns.
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/TblData.h"

#include <algorithm>

namespace {

// One planned column move: the master column to place and the name of the column it goes behind.
// An empty name stands for the first place, and the SQL text built from it ends in FIRST.
struct Move {
    TFldData* mf;
    QString after; ///< empty: FIRST
};

// Column names are compared without regard to letter case, so a column whose name differs in case
// only counts as being in its place. Its rename is handled by columnText, not by a move.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Replays one move on the simulated column order, so that later moves are planned against the
// order the table will have by then. With c, a, b in the list, moving a to the front gives a, c,
// b; moving b behind a then gives a, b, c.
void applyMove(QStringList& cur, const QString& name, const QString& after)
{
    // The name is taken out before the anchor is looked up, so the anchor's index is already the
    // one that holds after the removal and i + 1 needs no correction.
    for (int i = 0; i < cur.size(); ++i)
        if (sameName(cur[i], name)) {
            cur.removeAt(i);
            break;
        }
    if (after.isEmpty()) {
        cur.prepend(name);
        return;
    }
    for (int i = 0; i < cur.size(); ++i)
        if (sameName(cur[i], after)) {
            cur.insert(i + 1, name);
            return;
        }
    // An anchor that is not in the list leaves the column at the end instead of losing it, so the
    // list keeps its length.
    cur.append(name);
}

/// The moves that make the target's column order the master's. The moves of equal column
/// counts come first, position by position; a final pass places whatever is still out of
/// order, so that the order ends equal also when columns were added or will be dropped.
QList<Move> planMoves(TTblData* mt, TTblData* tt)
{
    QList<Move> moves;
    // The simulated order starts with the target columns that the master also has, under the
    // master's spelling. Target columns unknown to the master are left out, since they have no
    // place in the wanted order.
    QStringList cur;
    for (int i = 0; i < tt->FieldCount(); ++i)
        if (TFldData* mf = mt->FindField(tt->Field(i)->ObjName()))
            cur << mf->ObjName();
    // Columns that exist in the master only are put at the end, where a plain ADD leaves them. A
    // move planned for such a column therefore relies on it having been added to the table before
    // the move runs.
    for (int i = 0; i < mt->FieldCount(); ++i)
        if (!tt->FindField(mt->Field(i)->ObjName()))
            cur << mt->Field(i)->ObjName();
    // Puts master column i directly behind master column i - 1, or first when i is 0, and records
    // the effect in cur at once. Both passes below must go through it, or cur would no longer
    // match the planned statements.
    auto addMove = [&](int i) {
        TFldData* mf = mt->Field(i);
        const QString after = i == 0 ? QString() : mt->Field(i - 1)->ObjName();
        moves << Move{mf, after};
        applyMove(cur, mf->ObjName(), after);
    };
    // This pass compares with the target's original positions, not with cur. Master a, b, c
    // against target c, a, b differs at all three positions and gives three moves: a first, b
    // after a, c after b. The pass below then finds nothing left to do.
    if (mt->FieldCount() == tt->FieldCount()) {
        for (int i = 0; i < mt->FieldCount(); ++i)
            if (!sameName(mt->Field(i)->ObjName(), tt->Field(i)->ObjName()))
                addMove(i);
    }
    // Works from left to right: once positions 0 to i - 1 match the master, placing column i
    // behind its predecessor makes position i match too and leaves the earlier ones alone. Master
    // a, b, c, d against target c, a, b starts as c, a, b, d and needs two moves, a first and b
    // after a.
    for (int i = 0; i < mt->FieldCount() && i < cur.size(); ++i)
        if (!sameName(cur[i], mt->Field(i)->ObjName()))
            addMove(i);
    return moves;
}

} // namespace

// Tells in advance which target columns the MySQL column step would touch, without adding a
// statement. It shares planMoves with AlterFields, so a change to the move rules reaches both. The
// set holds pointers to the target table's own fields and is usable only as long as they live.
QSet<const TFldData*> TFldData::PlannedChanges(TTblData* mt, TTblData* tt)
{
    QSet<const TFldData*> out;
    if (!mt || !tt)
        return out;
    // A move of a column that the target lacks has no target field to report and adds nothing to
    // the set.
    for (const Move& mv : planMoves(mt, tt))
        if (TFldData* tf = tt->FindField(mv.mf->ObjName()))
            out.insert(tf);
    // When the table's character set changes, a column with HasMySQLCharSet counts as changed even
    // if both definition texts are equal.
    const bool charset = TTblData::CharsetChanges(mt, tt);
    for (int i = 0; i < mt->FieldCount(); ++i) {
        TFldData* mf = mt->Field(i);
        TFldData* tf = tt->FindField(mf->ObjName());
        if (!tf)
            continue;
        // The name comparison is case sensitive here, unlike in planMoves, so a rename that
        // changes only letter case is reported as a change.
        if (mf->ObjName() != tf->ObjName() || mf->TypeDefMySQL() != tf->TypeDefMySQL()
            || (charset && mf->HasMySQLCharSet()))
            out.insert(tf);
    }
    return out;
}

// Walks the master's tables that have a counterpart in the target and scripts each in two steps,
// first the moves and then the remaining definition changes. The sets declared per table carry
// what the first step has done into the second, so a column is not altered twice for one
// difference.
void TFldData::AlterFields(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    // One MySQL side is enough to stay in this method. The other dialects have no column order to
    // restore and are handled in AlterOtherDialectFields, which relies on the null checks made
    // above.
    if (comparer->DatabaseType() != dbMySQL && m->DatabaseType() != dbMySQL) {
        if (comparer->DatabaseType() != dbAbstract)
            AlterOtherDialectFields(comparer);
        return;
    }
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        // RefObj leads to the matching table of the target. A table without one has no columns to
        // alter and is skipped.
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (!tt)
            continue;
        const QString table = mt->ObjName();
        const QString qTable = comparer->QuoteIdent(table);
        // Target columns that already carry the master's spelling at this point of the script. The
        // old name may be used once only: for Name becoming name, the first text is CHANGE COLUMN
        // Name name, and a later one for the same column must be MODIFY COLUMN name.
        QSet<const TFldData*> renamed;
        // Builds the statement without a position, so the caller can append FIRST or AFTER. It
        // also records the rename, which means it must be called only for text that really goes
        // into the script. A null tf stands for a column that the target did not have and gives
        // MODIFY.
        auto columnText = [&](TFldData* mf, TFldData* tf) {
            // A name that differs in letter case only is renamed with CHANGE COLUMN.
            if (tf && tf->ObjName() != mf->ObjName() && !renamed.contains(tf)) {
                renamed.insert(tf);
                return QStringLiteral("ALTER TABLE ") + qTable + QStringLiteral(" CHANGE COLUMN ")
                    + comparer->QuoteIdent(tf->ObjName()) + QLatin1Char(' ') + comparer->QuoteIdent(mf->ObjName())
                    + QLatin1Char(' ') + mf->TypeDefMySQL();
            }
            return QStringLiteral("ALTER TABLE ") + qTable + QStringLiteral(" MODIFY COLUMN ")
                + comparer->QuoteIdent(mf->ObjName()) + QLatin1Char(' ') + mf->TypeDefMySQL();
        };
        // Returns true after reporting the error, and the caller then leaves the column as it is.
        // Below it is tested after differs, so an unchanged column causes no report.
        auto unscriptable = [&](TFldData* mf) {
            if (mf->Scriptable())
                return false;
            mf->ReportError(QStringLiteral("Modify column: %1(%2): the column cannot be scripted (unknown data type or unsafe expression).")
                                .arg(table, mf->ObjName()));
            return true;
        };
        // A column that changes between stored, virtual and plain cannot be modified in place:
        // it is dropped and added again at its place. A stored column becoming a plain one is
        // the exception: MODIFY keeps its values there.
        QSet<const TFldData*> readded;
        // The first argument is the master's column, the second the target's, and the order
        // matters. Plain in the master and stored in the target gives false, so MODIFY is used;
        // plain in the master and virtual in the target gives true. Two generated columns differ
        // in kind only if one is stored and the other is not. A null target column gives false.
        auto kindChanges = [](const TFldData* a, const TFldData* b) {
            if (b && a->GeneratedAs().isEmpty() && !b->GeneratedAs().isEmpty() && b->Persisted)
                return false;
            return b && (a->GeneratedAs().isEmpty() != b->GeneratedAs().isEmpty()
                || (!a->GeneratedAs().isEmpty() && a->Persisted != b->Persisted));
        };
        // Drops and adds the column in one ALTER TABLE. The position must be stated, because ADD
        // alone would put the column at the end. The new column already has the master's spelling,
        // hence the entry in renamed; the entry in readded keeps the second step from altering it
        // again.
        auto readd = [&](TFldData* mf, TFldData* tf, const QString& after) {
            readded.insert(tf);
            renamed.insert(tf);
            return QStringLiteral("ALTER TABLE ") + qTable + QStringLiteral(" DROP ") + comparer->QuoteIdent(tf->ObjName())
                + QStringLiteral(", ADD ") + comparer->QuoteIdent(mf->ObjName()) + QLatin1Char(' ') + mf->TypeDefMySQL()
                + (after.isEmpty() ? QStringLiteral(" FIRST") : QStringLiteral(" AFTER ") + comparer->QuoteIdent(after));
        };
        // 1. moves (each states the column's whole new definition, so a moved column needs no
        // second change below)
        QSet<const TFldData*> placed;
        // The moves must be scripted in the planned order, since each AFTER counts on the columns
        // before it being in place already.
        for (const Move& mv : planMoves(mt, tt)) {
            TFldData* tf = tt->FindField(mv.mf->ObjName());
            if (unscriptable(mv.mf))
                continue;
            if (kindChanges(mv.mf, tf)) {
                exec->Add(readd(mv.mf, tf, mv.after), stStatement, mv.mf->ObjName(), dboField, odbAlter, table);
                comparer->AppliedColumn(tf, mv.mf);
                continue;
            }
            QString text = columnText(mv.mf, tf);
            text += mv.after.isEmpty() ? QStringLiteral(" FIRST") : QStringLiteral(" AFTER ") + comparer->QuoteIdent(mv.after);
            // MySQL accepts AUTO_INCREMENT only on a column that is a key, so the key text has to
            // be part of this same statement.
            if (mv.mf->AutoInc)
                text += comparer->KeysForAutoIncrement(mt, mv.mf);
            TStatement* st = exec->Add(text, stStatement, mv.mf->ObjName(), dboField, odbAlter, table);
            if (tf) {
                // A pure move gets no warning. It is added only if the statement also changes the
                // definition, judged against CurrentTypeDef and not against the field's own
                // definition text.
                if (mv.mf->TypeDefMySQL() != comparer->CurrentTypeDef(tf))
                    comparer->AddWarning(QStringLiteral("Modify column: ") + table + QLatin1Char('(') + mv.mf->ObjName()
                            + QStringLiteral(")/"), st);
                comparer->AppliedColumn(tf, mv.mf);
                placed.insert(tf);
            }
        }
        // 2. changed columns
        const bool charset = TTblData::CharsetChanges(mt, tt);
        // Columns are visited in master order, and each one not dealt with by a move is compared
        // with its current definition.
        for (int j = 0; j < mt->FieldCount(); ++j) {
            TFldData* mf = mt->Field(j);
            TFldData* tf = tt->FindField(mf->ObjName());
            if (!tf) {
                // A column added before the table's character set changed took the old one.
                if (charset && mf->HasMySQLCharSet() && mf->ObjCreated() && !unscriptable(mf))
                    exec->Add(columnText(mf, nullptr), stStatement, mf->ObjName(), dboField, odbAlter, table);
                continue;
            }
            const QString masterDef = mf->TypeDefMySQL();
            // Must be read before columnText or readd runs, because both enter the column in
            // renamed and the answer would then be false.
            const bool rename = tf->ObjName() != mf->ObjName() && !renamed.contains(tf);
            const bool differs = masterDef != comparer->CurrentTypeDef(tf) || rename
                || (charset && mf->HasMySQLCharSet());
            // A moved or re-added column already has its full new definition. For a moved one,
            // only a differing description is still passed on, and only when descriptions are
            // being compared.
            if (readded.contains(tf) || placed.contains(tf)) {
                if (placed.contains(tf) && coIn(comparer->CompareObjects(), coDescription) && mf->Description() != tf->Description())
                    exec->AddDescription(mf);
                continue;
            }
            if (differs && !unscriptable(mf) && kindChanges(mf, tf)) {
                // The preceding master column is the anchor, so the re-added column returns to its
                // own place: the third column, j = 2, goes after the second, and j = 0 gives
                // FIRST.
                const QString after = j == 0 ? QString() : mt->Field(j - 1)->ObjName();
                TStatement* st = exec->Add(readd(mf, tf, after), stStatement, mf->ObjName(), dboField, odbAlter, table);
                comparer->AddWarning(QStringLiteral("Modify column: ") + table + QLatin1Char('(') + mf->ObjName()
                        + QStringLiteral(")/"), st);
                comparer->AppliedColumn(tf, mf);
            } else if (differs && !unscriptable(mf)) {
                QString text = columnText(mf, tf);
                if (mf->AutoInc)
                    text += comparer->KeysForAutoIncrement(mt, mf);
                TStatement* st = exec->Add(text, stStatement, mf->ObjName(), dboField, odbAlter, table);
                comparer->AddWarning(QStringLiteral("Modify column: ") + table + QLatin1Char('(') + mf->ObjName()
                        + QStringLiteral(")/"), st);
                comparer->AppliedColumn(tf, mf);
            }
            if (coIn(comparer->CompareObjects(), coDescription) && mf->Description() != tf->Description())
                exec->AddDescription(mf);
        }
    }
}

// Returns the statements that turn target column tf into master column mf, in the order they must
// run. The list is empty when nothing differs, when either column is missing or computed, and for
// a dialect without a case below, MySQL among them.
QStringList TFldData::AlterColumnTexts(const TFldData* mf, const TFldData* tf, TDatabaseType type)
{
    QStringList out;
    if (!mf || !tf || mf->Computed() || tf->Computed())
        return out;
    const QString table = mf->TableRef();
    const QString column = mf->QuoteIdent(mf->ObjName());
    const QString alter = QStringLiteral("ALTER TABLE ") + table + QLatin1Char(' ');
    const QString newType = mf->FieldTypeDef();
    const bool typeDiffers = newType != tf->FieldTypeDef();
    const QString def = mf->DefValue();
    const bool defaultDiffers = def != tf->DefValue();
    const bool nullDiffers = mf->Nullable != tf->Nullable;
    const QString notNull = mf->Nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    switch (type) {
    case dbPostgreSQL:
    case dbDB2:
    case dbInterBase: {
        const QString col = alter + QStringLiteral("ALTER COLUMN ") + column;
        // The order of the statements matters in PostgreSQL. An identity column cannot have a
        // default, so DROP IDENTITY comes before SET DEFAULT, and an old default is dropped before
        // an identity is added.
        const bool identityGoes = type == dbPostgreSQL && tf->FldDialect().Identity && !mf->FldDialect().Identity;
        const bool identityComes = type == dbPostgreSQL && mf->FldDialect().Identity && !tf->FldDialect().Identity;
        if (identityGoes)
            out << col + QStringLiteral(" DROP IDENTITY");
        if (typeDiffers)
            out << col + (type == dbDB2 ? QStringLiteral(" SET DATA TYPE ") : QStringLiteral(" TYPE ")) + newType;
        if (defaultDiffers)
            out << col + (def.isEmpty() ? QStringLiteral(" DROP DEFAULT") : QStringLiteral(" SET DEFAULT ") + def);
        // An identity is added to a NOT NULL column only.
        if (identityComes ? tf->Nullable : nullDiffers)
            out << col + (mf->Nullable && !identityComes ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL"));
        // Comes last because the column must be NOT NULL by now. A nullable target column has just
        // received SET NOT NULL for this, even if the master's column is marked nullable.
        if (identityComes)
            out << col + QStringLiteral(" ADD") + mf->IdentityDef();
        break;
    }
    case dbOracle:
        // Each change its own MODIFY; a removed default becomes DEFAULT NULL.
        if (typeDiffers)
            out << alter + QStringLiteral("MODIFY(") + column + QLatin1Char(' ') + newType + QLatin1Char(')');
        if (defaultDiffers)
            out << alter + QStringLiteral("MODIFY(") + column + QStringLiteral(" DEFAULT ")
                    + (def.isEmpty() ? QStringLiteral("NULL") : def) + QLatin1Char(')');
        // Nullability is stated only if it changes, because Oracle rejects a MODIFY to NOT NULL on
        // a column that is NOT NULL already.
        if (nullDiffers)
            out << alter + QStringLiteral("MODIFY(") + column + notNull + QLatin1Char(')');
        break;
    case dbMSSQL: {
        // ALTER COLUMN restates the nullability, which would otherwise fall back to NULL; a
        // default is a constraint of its own, added for the column. A conversion the server
        // does not make stays in the script as a comment.
        const bool guidGoes = tf->FldDialect().RowGuidCol && !mf->FldDialect().RowGuidCol;
        const bool guidComes = mf->FldDialect().RowGuidCol && !tf->FldDialect().RowGuidCol;
        if (guidGoes)
            out << alter + QStringLiteral("ALTER COLUMN ") + column + QStringLiteral(" DROP ROWGUIDCOL");
        if (typeDiffers || nullDiffers) {
            const QString text = alter + QStringLiteral("ALTER COLUMN ") + column + QLatin1Char(' ') + newType
                + (mf->Collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + mf->Collation) + notNull;
            if (!typeDiffers || MSSQLConversionAllowed(tf, mf))
                out << text;
            else
                out << QStringLiteral("/* Datatype conversion is not allowed: ") + CommentSafe(tf->FieldTypeDef())
                        + QStringLiteral(" -> ") + CommentSafe(newType) + QStringLiteral("\r\n") + CommentSafe(text)
                        + QStringLiteral(" */");
        }
        // SQL Server allows one default constraint per column, so ADD DEFAULT is written only if
        // the target's column has no default yet.
        if (defaultDiffers && !def.isEmpty() && tf->DefValue().isEmpty())
            out << alter + QStringLiteral("ADD DEFAULT ") + def + QStringLiteral(" FOR ") + column;
        if (guidComes)
            out << alter + QStringLiteral("ALTER COLUMN ") + column + QStringLiteral(" ADD ROWGUIDCOL");
        break;
    }
    // One MODIFY states type and nullability together, so a change of either writes both. The
    // default has its own REPLACE clause, where a removed default becomes DEFAULT NULL.
    case dbSybaseASE:
        if (typeDiffers || nullDiffers)
            out << alter + QStringLiteral("MODIFY ") + column + QLatin1Char(' ') + newType + notNull;
        if (defaultDiffers)
            out << alter + QStringLiteral("REPLACE ") + column + QStringLiteral(" DEFAULT ")
                    + (def.isEmpty() ? QStringLiteral("NULL") : def);
        break;
    // The table is named through the owning object if there is one, otherwise by the same table
    // reference as in the other dialects.
    case dbSybaseASA: {
        const QString asaAlter = QStringLiteral("ALTER TABLE ")
            + (mf->OwnObj ? mf->OwnObj->ObjFullName() : table) + QLatin1Char(' ');
        if (typeDiffers)
            out << asaAlter + QStringLiteral("MODIFY ") + column + QLatin1Char(' ') + newType;
        if (nullDiffers)
            out << asaAlter + QStringLiteral("MODIFY ") + column + notNull;
        if (defaultDiffers)
            out << asaAlter + QStringLiteral("ALTER ") + column
                    + (def.isEmpty() ? QStringLiteral(" DROP DEFAULT") : QStringLiteral(" SET DEFAULT ") + def);
        break;
    }
    default:
        break;
    }
    return out;
}

// Handles all dialects but MySQL, column by column and without looking at the order. InterBase
// gets its steps from InterBaseAlterSteps, the others their texts from AlterColumnTexts. The
// master objects and the statement list must not be null; AlterFields has checked both.
void TFldData::AlterOtherDialectFields(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    bool lineAfter = false; // InterBase: an empty line after the column changes
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (!tt)
            continue;
        for (int j = 0; j < mt->FieldCount(); ++j) {
            TFldData* mf = mt->Field(j);
            TFldData* tf = tt->FindField(mf->ObjName());
            // A column that the target lacks, or whose target field is not marked as created, is
            // no case for ALTER and is passed over.
            if (!tf || !tf->ObjCreated())
                continue;
            if (comparer->DatabaseType() == dbInterBase) {
                const QList<TAlterStep> steps = InterBaseAlterSteps(mf, tf, comparer->TargetObjs()->IBServerOptions());
                // The type change is recognised by the word TYPE between blanks in a step that
                // will run; steps that are only comments do not count. The dependants have to go
                // before the steps are added below, so this test looks through the whole list
                // first.
                if (std::any_of(steps.begin(), steps.end(), [](const TAlterStep& s) {
                        return !s.Comment && s.Text.contains(QLatin1String(" TYPE "));
                    }))
                    tf->DropDependantsForTypeChange();
                for (const TAlterStep& step : steps) {
                    if (step.Comment) {
                        exec->AddComment(mf->GenComment(step.Text));
                        continue;
                    }
                    TStatement* st = exec->Add(step.Text, stStatement, mf->ObjName(), dboField, odbAlter, mt->ObjName());
                    if (!step.Warning.isEmpty())
                        comparer->AddWarning(step.Warning, st);
                }
                if (!steps.isEmpty()) {
                    comparer->AppliedColumn(tf, mf);
                    lineAfter = true;
                    // The steps are searched for the name IBCTEMP to find out whether a temporary
                    // column is used. Renaming it where the steps are built would break this test,
                    // and the table would not be marked for the position update.
                    const bool temporaryColumn = std::any_of(steps.begin(), steps.end(),
                        [](const TAlterStep& s) { return !s.Comment && s.Text.contains(QLatin1String("IBCTEMP")); });
                    if (mf->Computed() || tf->Computed() || temporaryColumn)
                        mt->SetUpdateFieldPosition(true); // the column was added again at the end
                }
                if (coIn(comparer->CompareObjects(), coDescription) && mf->Description() != tf->Description())
                    exec->AddDescription(mf);
                continue;
            }
            const QStringList texts = AlterColumnTexts(mf, tf, comparer->DatabaseType());
            // PostgreSQL refuses to change the type of a column that a view uses, so the
            // dependants are dropped before the statements are added. The check for empty texts
            // spares them when nothing is scripted, as for a computed column.
            if (comparer->DatabaseType() == dbPostgreSQL && mf->FieldTypeDef() != tf->FieldTypeDef() && !texts.isEmpty())
                tf->DropDependantsForTypeChange();
            for (const QString& text : texts) {
                // A conversion that SQL Server refuses arrives here as a ready comment. It goes
                // into the script without a statement and therefore without a warning.
                if (text.startsWith(QLatin1String("/* "))) {
                    exec->AddComment(text);
                    continue;
                }
                TStatement* st = exec->Add(text, stStatement, mf->ObjName(), dboField, odbAlter, mt->ObjName());
                comparer->AddWarning(QStringLiteral("Modify column: ") + mt->ObjName() + QLatin1Char('(') + mf->ObjName()
                        + QStringLiteral(")/"), st);
            }
            if (!texts.isEmpty())
                comparer->AppliedColumn(tf, mf);
            if (coIn(comparer->CompareObjects(), coDescription) && mf->Description() != tf->Description())
                exec->AddDescription(mf);
        }
    }
    // The empty line is added once after all tables, not after each one, and only if some
    // InterBase column had steps.
    if (lineAfter)
        exec->AddComment(QStringLiteral("\r\n"));
}

namespace {

/// The families of SQL Server's conversion chart.
enum class MsFamily { Exact, Approx, OldDateTime, Date, Time, NewDateTime, Char, Binary, Text, Image, Guid, Xml, Variant, RowVersion, Other };

// Sorts a field into its family by the type alone; length, precision and collation play no part. A
// type not listed becomes Other, which MSSQLConversionAllowed lets through, so a new type must be
// entered here before the chart can refuse it.
MsFamily msFamily(const TFldData* f)
{
    switch (f->FieldType) {
    case iftBit: case iftTinyInt: case iftSmallInt: case iftInteger: case iftInt2: case iftInt4: case iftInt8: case iftBigInt:
    case iftMediumInt: case iftNumeric: case iftDecimal: case iftNumber: case iftMoney: case iftSmallMoney: case iftBoolean:
        return MsFamily::Exact;
    case iftFloat: case iftReal: case iftDouble: case iftDoublePrecision: case iftFloat4: case iftFloat8:
        return MsFamily::Approx;
    case iftDateTime: case iftSmallDateTime:
        return MsFamily::OldDateTime;
    case iftDate:
        return MsFamily::Date;
    case iftTime:
        return MsFamily::Time;
    case iftTimeStampTZ: case iftTimeTZ:
        return MsFamily::NewDateTime;
    case iftTimeStamp:
        return MsFamily::RowVersion; // SQL Server's TIMESTAMP is the row version
    case iftChar: case iftVarChar: case iftNChar: case iftNVarChar: case iftNationalChar: case iftVarChar2: case iftNVarChar2:
    case iftSysName:
        return MsFamily::Char;
    case iftBinary: case iftVarBinary:
        return MsFamily::Binary;
    case iftText: case iftNText: case iftTinyText: case iftMediumText: case iftLongText: case iftLongVarChar: case iftClob:
    case iftNClob:
        return MsFamily::Text;
    case iftImage:
        return MsFamily::Image;
    case iftGuid: case iftUniqueIdentifier:
        return MsFamily::Guid;
    case iftXml:
        return MsFamily::Xml;
    case iftSqlVariant:
        return MsFamily::Variant;
    default:
        return MsFamily::Other;
    }
}

} // namespace

// Decides whether ALTER COLUMN can convert one type into the other. Both sides are first resolved
// through TypeSource. The order of the tests matters: once the early returns are passed, neither
// side is Other, RowVersion, Text or Image, and the switch relies on that.
bool TFldData::MSSQLConversionAllowed(const TFldData* from, const TFldData* to)
{
    const TFldData* a = from->TypeSource();
    const TFldData* b = to->TypeSource();
    const MsFamily x = msFamily(a);
    const MsFamily y = msFamily(b);
    if (x == MsFamily::Other || y == MsFamily::Other)
        return true; // a type the chart does not name (a user type without its domain): the server decides
    // Within one family every change passes, also a narrowing one such as BIGINT to INT. Whether
    // the stored values fit is not examined here.
    if (x == y)
        return true;
    // ALTER COLUMN takes a row version neither way; text, ntext and image only to the
    // character (binary) types that replace them.
    if (x == MsFamily::RowVersion || y == MsFamily::RowVersion)
        return false;
    // TEXT to VARCHAR is allowed and TEXT to VARBINARY is not. TEXT to NTEXT never gets here,
    // because both are in one family.
    if (x == MsFamily::Text)
        return y == MsFamily::Char || y == MsFamily::Xml;
    if (x == MsFamily::Image)
        return y == MsFamily::Binary;
    // The opposite direction is narrower: only character types become text, so XML to TEXT is
    // refused although TEXT to XML is allowed.
    if (y == MsFamily::Text)
        return x == MsFamily::Char;
    if (y == MsFamily::Image)
        return x == MsFamily::Binary;
    auto oneOf = [](MsFamily f, std::initializer_list<MsFamily> l) { return std::find(l.begin(), l.end(), f) != l.end(); };
    // The conversions the chart marks as not allowed.
    switch (x) {
    case MsFamily::Exact:
    case MsFamily::Approx:
        // INT to DATE is refused, while INT to DATETIME passes because DATETIME belongs to
        // OldDateTime, which is not in the list.
        return !oneOf(y, {MsFamily::Date, MsFamily::Time, MsFamily::NewDateTime, MsFamily::Guid, MsFamily::Xml});
    case MsFamily::OldDateTime:
        return !oneOf(y, {MsFamily::Guid, MsFamily::Xml});
    case MsFamily::Date:
    case MsFamily::Time:
    case MsFamily::NewDateTime:
        // DATE to DATETIME passes and DATE to INT does not, though DATETIME to INT is allowed
        // above. DATE and TIME share no part of a value, so neither converts into the other.
        return !oneOf(y, {MsFamily::Exact, MsFamily::Approx, MsFamily::Guid, MsFamily::Xml})
            && !(x == MsFamily::Date && y == MsFamily::Time) && !(x == MsFamily::Time && y == MsFamily::Date);
    case MsFamily::Guid:
        // Guid and Xml list what is allowed instead of what is refused, so a family added to the
        // enum later is refused for them until it is entered here.
        return oneOf(y, {MsFamily::Char, MsFamily::Binary, MsFamily::Variant});
    case MsFamily::Xml:
        return oneOf(y, {MsFamily::Char, MsFamily::Binary});
    case MsFamily::Binary:
        return y != MsFamily::Approx && y != MsFamily::Date && y != MsFamily::Time && y != MsFamily::NewDateTime;
    case MsFamily::Variant:
        return y != MsFamily::Xml;
    // Only the character family reaches this point, and it converts to each of the families still
    // possible here.
    default:
        return true;
    }
}
