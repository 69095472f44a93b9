// View texts of the dialects other than MySQL.
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/ViwData.h"

// Builds the whole CREATE VIEW text for one dialect from the name, FldsSeq and the body. Dialects
// without a case of their own get the plain form with the unqualified name.
QString TViwData::OtherDialectDef() const
{
    const QString crlf = QStringLiteral("\r\n");
    switch (DatabaseType()) {
    case dbOracle: {
        QString s = QStringLiteral("CREATE OR REPLACE VIEW ") + ObjFullName();
        if (!OfType.isEmpty())
            s += QStringLiteral(" OF ") + OfType;
        // The clause needs at least one column. An empty ObjIdent gives "WITH OBJECT IDENTIFIER("
        // and the quoted columns; otherwise ObjIdent takes the place of that word.
        if (!ObjIdentFlds.isEmpty()) {
            QStringList cols;
            for (const QString& f : ObjIdentFlds)
                cols << QuoteIdent(f);
            s += crlf + QStringLiteral("   WITH OBJECT ")
                + (ObjIdent.isEmpty() ? QStringLiteral("IDENTIFIER(") : ObjIdent + QLatin1Char('('))
                + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return s + FldsSeq() + crlf + QStringLiteral("   AS ") + crlf + Body();
    }
    case dbMSSQL: {
        // With no separate body there is nothing to assemble, so the definition is returned as it
        // was read.
        if (Body().isEmpty())
            return SourceDefinition();
        QString s = QStringLiteral("CREATE VIEW ") + ObjFullName() + FldsSeq() + crlf;
        QStringList options;
        if (WithEncryption)
            options << QStringLiteral("ENCRYPTION");
        if (WithSchemaBinding)
            options << QStringLiteral("SCHEMABINDING");
        if (WithViewMetadata)
            options << QStringLiteral("VIEW_METADATA");
        if (!options.isEmpty())
            s += QStringLiteral("  WITH ") + options.join(QStringLiteral(", ")) + crlf;
        return s + QStringLiteral(" AS ") + crlf + Body();
    }
    case dbDB2:
        return QStringLiteral("CREATE VIEW ") + ObjFullName() + FldsSeq() + crlf + QStringLiteral(" AS ") + crlf + Body();
    default:
        return QStringLiteral("CREATE VIEW ") + QuoteIdent(ObjName()) + FldsSeq() + crlf + QStringLiteral(" AS ") + crlf
            + Body();
    }
}

void TViwData::SetDB2Schema()
{
    TCustomSQLExec* exec = SQLExec();
    if (DatabaseType() != dbDB2 || Schema().isEmpty() || !exec)
        return;
    // The schema set last in the script is the current one.
    QString current;
    // Walks back from the newest statement to the last SET of a schema. It is found by its object
    // type and operation, the same tags given to the statement added below.
    for (int i = exec->StatementsCount() - 1; i >= 0 && current.isEmpty(); --i) {
        const TStatement* st = exec->GetStatement(i);
        if (st && st->ObjType == dboSchema && st->Operation == odbSet)
            current = st->ObjName;
    }
    // Views in schemas A, A and B therefore write SET for A once and then for B. With no SET in
    // the script yet, current is empty and the statement is written.
    if (current == Schema())
        return;
    exec->Add(QStringLiteral("SET CURRENT SCHEMA = ") + QuoteIdent(Schema()), stStatement, Schema(), dboSchema, odbSet);
}
