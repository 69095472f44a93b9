/*
 * Checks for or saves one connection profile without opening a window. Run() validates the whole
 * command line first, and only then reads the password and saves, so a bad option leaves the store
 * untouched. Exit code 2 means wrong usage, 1 a missing profile or a failed save, and 0 success.
 */
#include "session/ProfileCommandLine.h"

#include "platform/SettingsKeys.h"
#include "session/ConnectionProfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstring>

// The argument must not be null, because strcmp() reads it straight away.
bool ProfileCommandLine::Handles(const char* first)
{
    return std::strcmp(first, "--save-profile") == 0 || std::strcmp(first, "--profile-exists") == 0;
}

int ProfileCommandLine::Run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tessaly for MySQL"));
    app.setOrganizationName(QStringLiteral("OrvigenLabs"));
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: " << args.value(0) << " --save-profile NAME [--server H] [--port P] [--login U] [--database D] [--show-all-databases]\n"
            << "       " << args.value(0) << " --profile-exists NAME\n";
        return 2;
    }
    const QString name = args.at(2);
    const QStringList existing = GetProfileNames(AccountsKey, QString());
    if (args.at(1) == QLatin1String("--profile-exists"))
        return existing.contains(name, Qt::CaseInsensitive) ? 0 : 1;

    TConnectionProfile p;
    for (int i = 3; i < args.size(); i += 2) {
        const QString& option = args.at(i);
        if (option == QLatin1String("--show-all-databases")) {
            p.ShowAllDatabases = true;
            // The loop adds 2 for an option and its value, so stepping back makes a switch advance
            // by one: a switch at 3 leads to 4.
            --i; // a switch without a value
            continue;
        }
        if (i + 1 >= args.size()) {
            err << "option " << option << " needs a value\n";
            return 2;
        }
        const QString& value = args.at(i + 1);
        if (option == QLatin1String("--server"))
            p.Server = value;
        else if (option == QLatin1String("--port"))
            p.Port = value;
        else if (option == QLatin1String("--login"))
            p.Login = value;
        else if (option == QLatin1String("--database"))
            p.Database = value;
        else {
            err << "unknown option " << option << "\n";
            return 2;
        }
    }
    // A blank name is refused, but any other name is kept with its outer spaces.
    if (name.trimmed().isEmpty()) {
        err << "The name is empty\n";
        return 2;
    }
    // Only line-end characters are removed, so spaces in the password survive. If standard input
    // cannot be opened, the password keeps the profile's default.
    QFile in;
    if (in.open(stdin, QIODevice::ReadOnly))
        p.Password = QString::fromUtf8(in.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // Saving over an existing profile of the same name (any letter case) keeps that name.
    QString stored = name;
    for (const QString& other : existing)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            stored = other;
    QString error;
    if (!SaveProfile(stored, p, &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
