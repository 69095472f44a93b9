#pragma once
// The trigger manager's statements, built from structured values. The body goes to the server
// exactly as written.
#include <QString>

struct TTriggerDef {
    QString database, name, timing, event, table, body;
    QString definer;  ///< "`user`@`host`" as the catalogue gives it, or empty
};

class TTriggerSql {
public:
    /// CREATE [OR REPLACE] [DEFINER=...] TRIGGER `db`.`name` timing event ON `db`.`table`
    /// FOR EACH ROW body.
    static QString Create(const TTriggerDef& def, bool orReplace, bool withDefiner);
    /// The first refusal of the input ("Missing name." ...), empty when it may run.
    static QString Check(const TTriggerDef& def);
    /// The definer of the catalogue ("user@host") as written in DDL: `user`@`host`.
    static QString QuoteDefiner(const QString& catalogueDefiner);
    /// Reads one trigger by exact name (schema and name literals).
    static QString ReadTrigger(const QString& dbLiteral, const QString& nameLiteral);
};
