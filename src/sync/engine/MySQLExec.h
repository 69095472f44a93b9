#pragma once
// The MySQL statement list.
#include "sync/engine/SQLExec.h"

/// A statement list whose database type is MySQL.
class TMySQLExec : public TSQLExec {
    Q_OBJECT
public:
    explicit TMySQLExec(QObject* aOwner = nullptr) : TSQLExec(aOwner) { fDatabaseType = dbMySQL; }
};
