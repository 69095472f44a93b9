#pragma once
// The support mail address, kept in one place. The maker's web site, forum and pages on social
// networks have no counterpart here: their commands stay hidden.
#include <QString>

class MakerLinks {
public:
    /// The support mail address (the Support command).
    static QString SupportMail() { return QStringLiteral("support@tessaly.example.org"); }
};
