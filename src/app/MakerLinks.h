#pragma once
// Addresses of the maker's pages and support mail, kept in one place.
#include <QString>

class MakerLinks {
public:
    /// The technical forum (error dialog's Send button, Help > Forum).
    static QString ForumUrl() { return QStringLiteral("https://forum.tessaly.example.org/"); }
    /// The web site (Help > WebSite).
    static QString WebSiteUrl() { return QStringLiteral("https://tessaly.example.org/"); }
    /// The support mail address (the Support command).
    static QString SupportMail() { return QStringLiteral("support@tessaly.example.org"); }
};
