/*
 * Maps image numbers to theme icons through a text table held in one process-wide Table. The first
 * lookup loads the shipped table if Load() has not run yet. Icon() goes from number to name to
 * QIcon and keeps the result, so later requests skip the theme lookup.
 */
#include "platform/IconTable.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

struct Table {
    bool loaded = false;
    QHash<int, QString> names;
    QHash<int, QIcon> icons;
    QString program;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

bool TIconTable::Load(const QString& path)
{
    Table& t = table();
    t.names.clear();
    t.icons.clear();
    // Set before the file is opened, so a failed read is not retried at each lookup.
    t.loaded = true;
    QFile file(path.isEmpty() ? AppPaths::sharedFile(QStringLiteral("icons/image-index.txt")) : path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    QString theme;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first blank ends the key: "12 document-open" gives key "12" and name
        // "document-open".
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        const QString name = line.section(QLatin1Char(' '), 1).trimmed();
        if (key == QLatin1String("theme")) {
            theme = name;
            continue;
        }
        if (key == QLatin1String("program")) {
            t.program = name;
            continue;
        }
        bool ok = false;
        const int image = key.toInt(&ok);
        // Lines without a number or a name are passed over; a repeated number takes the later
        // name.
        if (ok && !name.isEmpty())
            t.names.insert(image, name);
    }
    if (!theme.isEmpty()) {
        // Debian installs the themes under /usr/share/icons, which Qt searches by default.
        QStringList paths = QIcon::themeSearchPaths();
        // Appended last, so folders already in the search path keep precedence.
        if (!paths.contains(QStringLiteral("/usr/share/icons")))
            QIcon::setThemeSearchPaths(paths << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(theme);
    }
    return true;
}

QString TIconTable::IconName(int image)
{
    if (!table().loaded)
        Load();
    return table().names.value(image);
}

QIcon TIconTable::Icon(int image)
{
    Table& t = table();
    if (!t.loaded)
        Load();
    const auto cached = t.icons.constFind(image);
    if (cached != t.icons.cend())
        return *cached;
    const QString name = t.names.value(image);
    const QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    // Empty icons are kept too, so an unknown number is looked up once until the next Load().
    t.icons.insert(image, icon);
    return icon;
}

QIcon TIconTable::ProgramIcon()
{
    Table& t = table();
    if (!t.loaded)
        Load();
    return t.program.isEmpty() ? QIcon() : QIcon::fromTheme(t.program);
}
