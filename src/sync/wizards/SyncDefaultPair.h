#pragma once
// The databases a synchronization wizard proposes for its two sides before the user chooses.
// Whatever the server lists first (information_schema, as SHOW DATABASES sorts), the proposal
// is never a system schema and never one database on both sides of the same server: pressing
// Next through the wizard must not make a script that turns one database into another it
// should not touch.
#include <QString>
#include <QStringList>

class TMyConnection;

class TSyncDefaultPair {
public:
    /// The entry of `names` to propose: the first that is no system schema and is not `other`
    /// (the database chosen on the other side of the same server; empty for none). -1 when
    /// there is none: the side starts with no database chosen.
    static int Choose(const QStringList& names, const QString& other = QString());
    /// True when both connections reach the same server (the same connection, or the same host
    /// and port), so one name on both sides is one database.
    static bool SameServer(const TMyConnection* a, const TMyConnection* b);
};
