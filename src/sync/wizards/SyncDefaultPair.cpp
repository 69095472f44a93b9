/*
 * Picks a proposed database from a list and tells whether two connections lead to one server, by
 * comparing host text and port.
 */
#include "sync/wizards/SyncDefaultPair.h"

#include "driver/MyConnection.h"
#include "sync/wizards/SyncConnection.h"

int TSyncDefaultPair::Choose(const QStringList& names, const QString& other)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!TSyncConnection::IsSystemSchema(names.at(i)) && (other.isEmpty() || names.at(i) != other))
            return int(i);
    return -1;
}

bool TSyncDefaultPair::SameServer(const TMyConnection* a, const TMyConnection* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    const auto host = [](const TMyConnection* c) {
        const QString h = c->Server().trimmed().toLower();
        return h.isEmpty() || h == QLatin1String("localhost") || h == QLatin1String("::1") ? QStringLiteral("127.0.0.1") : h;
    };
    return host(a) == host(b) && a->Port() == b->Port();
}
