#pragma once
// A server version read as numbers, so that 4.1 < 5.0 < 5.1 < 8.0 < 10.11 < 11.4.
#include <QString>

struct ServerRelease {
    int major = 0; ///< 10 for "10.11.6-MariaDB"
    int minor = 0; ///< 11 for "10.11.6-MariaDB"
    int patch = 0; ///< 6 for "10.11.6-MariaDB"

    /// From the client library's version number (major * 10000 + minor * 100 + patch).
    static ServerRelease fromNumber(unsigned long number);
    /// "major.minor.patch" (the release text the version gates read).
    QString text() const;
};
