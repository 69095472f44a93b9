#pragma once
// The trigger manager's statements, built from structured values. The body goes to the server
// exactly as written.
#include <QString>

struct TTriggerDef {
    QString database, name, timing, event, table, body;
    QString definer;  ///< "`user`@`host`" as the catalogue gives it, or empty
    /// The trigger of the same table, timing and event this one fires after (FOLLOWS) or,
    /// when it fires first, before (PRECEDES); both empty: no order written.
    QString follows, precedes;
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
    /// Reads one trigger by exact name (schema and name literals): schema, name, event, table,
    /// body, timing, definer, action order, SQL mode.
    static QString ReadTrigger(const QString& dbLiteral, const QString& nameLiteral);
    /// The triggers next to position `order` among those of one table, timing and event
    /// (literals given): TRIGGER_NAME, ACTION_ORDER of the ones at order - 1 and order + 1.
    static QString Neighbours(const QString& dbLiteral, const QString& tableLiteral, const QString& timingLiteral,
                              const QString& eventLiteral, int order);
};
