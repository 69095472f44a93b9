/*
 * Splits the client library's version number and joins it again as text: 101106 gives 10, 11 and
 * 6, then "10.11.6".
 */
#include "session/ServerRelease.h"

ServerRelease ServerRelease::fromNumber(unsigned long number)
{
    ServerRelease r;
    r.major = int(number / 10000);
    r.minor = int(number / 100 % 100);
    r.patch = int(number % 100);
    return r;
}

QString ServerRelease::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}
