#pragma once
// The main window's caption in its three states.
#include <QString>

class MainCaption {
public:
    /// The product title with its edition label.
    static QString MainTitle();
    /// The caption at start-up: the title followed by " 6.0".
    static QString Initial();
    /// The caption after a connect: title, " 6.0" and " [user:database@server]"; the
    /// database may be empty.
    static QString Connected(const QString& user, const QString& database, const QString& server);
    /// The caption after a disconnect: the title alone.
    static QString Disconnected();
};
