/*
 * Treats a folder tree as template categories: the root's own files form one category and each
 * subfolder another. RootDir picks the root, Scan lists it through ListFiles, and SaveTemplate
 * gets its target from TemplateFile, which refuses names that could point outside the category's
 * folder. No listing is kept between calls, so callers scan again after a change. Failing writes
 * and reads return false, with a translated message when the caller passed an error pointer.
 */
#include "editor/Templates.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

static QString tr(const char* text) { return QCoreApplication::translate("TTemplateStore", text); }

// The number is stored as text and parsed with a decimal point whatever the user's locale: "1.5"
// gives 1.5, while "1,5" gives def, just as a missing value does.
double TMyReg::ReadRegDouble(const QString& name, double def) const
{
    if (!ValueExists(name))
        return def;
    bool ok = false;
    const double value = ReadString(name).toDouble(&ok);
    return ok ? value : def;
}

QString TTemplateStore::RootDir(const QString& templateDir)
{
    // A setting that names a missing folder or a plain file is not an error; it falls through to
    // the user's own folder.
    if (!templateDir.isEmpty() && QFileInfo(templateDir).isDir())
        return QDir::cleanPath(templateDir);
    // The shipped start templates are copied once; afterwards the folder is the user's own
    // (a template the user deleted does not come back).
    const QString user = AppPaths::userFile(QStringLiteral("templates"));
    if (QFileInfo(user).isDir())
        return user;
    const QString copied = AppPaths::userCopyOfShared(QStringLiteral("templates"));
    if (!copied.isEmpty())
        return copied;
    // Nothing was copied, so an empty folder is made. If even that fails, Scan of the returned
    // path simply gives no tabs and no items.
    QDir().mkpath(user);
    return user;
}

static QFileInfoList entries(const QString& folder, QDir::Filters what)
{
    // Hidden entries (dot files) are skipped: QDir leaves them out without QDir::Hidden.
    return QDir(folder).entryInfoList(what | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QList<TTemplateItem> TTemplateStore::ListFiles(const QString& folder)
{
    QList<TTemplateItem> items;
    for (const QFileInfo& info : entries(folder, QDir::Files)) {
        TTemplateItem item;
        // Only the last extension is cut, so "a.b.sql" is listed as "a.b", and saving under that
        // caption leads back to the same file.
        item.caption = info.completeBaseName();
        item.path = info.absoluteFilePath();
        item.image = info.suffix().compare(QStringLiteral("sql"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        items << item;
    }
    return items;
}

TTemplateScan TTemplateStore::Scan(const QString& root)
{
    TTemplateScan scan;
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return scan;
    scan.items = ListFiles(root);
    const QFileInfoList folders = entries(root, QDir::Dirs);
    // Without subfolders there are no tabs at all, even when the root has files; the items then
    // belong to the root.
    if (folders.isEmpty())
        return scan;
    if (!scan.items.isEmpty())
        scan.tabs << TTemplateCategory{GeneralName(), QDir::cleanPath(root)};
    for (const QFileInfo& info : folders)
        scan.tabs << TTemplateCategory{info.fileName(), info.absoluteFilePath()};
    // Still empty means "General" got no tab, so the first tab is the first subfolder. The list
    // has at least one tab here because an empty folder list returned earlier.
    if (scan.items.isEmpty())
        scan.items = ListFiles(scan.tabs.first().path);
    return scan;
}

QString TTemplateStore::DescriptionOf(const QString& text)
{
    static const QString marker = QStringLiteral("Description: ");
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        const qsizetype start = at + marker.size();
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        // The bar is searched from the start of the line. In "Description: Top|x" the text starts
        // at 13 and the bar is at 16, giving "Top"; in "a|Description: Top" the bar at 1 lies
        // before the start at 15, giving nothing.
        QStringView rest = bar < 0 ? line.mid(start) : (bar < start ? QStringView() : line.mid(start, bar - start));
        // Splitting at the line feed leaves the carriage return of a Windows line ending. With a
        // bar it lies behind the cut, so only this case has to drop it.
        if (bar < 0 && rest.endsWith(QLatin1Char('\r')))
            rest.chop(1);
        // The first line with the marker decides, even when its description is empty; later lines
        // are not tried.
        return rest.toString();
    }
    return QString();
}

QString TTemplateStore::DescriptionOfFile(const QString& path, const QString& caption)
{
    QString text;
    if (!ReadTemplate(path, text, nullptr))
        return caption;
    const QString description = DescriptionOf(text);
    return description.isEmpty() ? caption : description;
}

QString TTemplateStore::NameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return tr("The name is empty.");
    // A file with a leading dot is hidden on Unix, so entries() would never list it after it was
    // saved.
    if (name == QStringLiteral(".") || name == QStringLiteral("..") || name.startsWith(QLatin1Char('.')))
        return tr("The name \"%1\" cannot begin with a dot.").arg(name);
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return tr("The name \"%1\" cannot hold a folder separator or a control character.").arg(name);
    }
    return QString();
}

QString TTemplateStore::TemplateFile(const QString& root, const QString& category, const QString& name,
                                     QString* error)
{
    QString problem = NameProblem(name);
    // "General" stands for the root itself and never becomes a folder name, so only other
    // categories are checked.
    if (problem.isEmpty() && category != GeneralName())
        problem = NameProblem(category);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return QString();
    }
    QDir dir(root);
    // With root /t, the name "a" gives /t/a.sql in "General" and /t/Joins/a.sql in "Joins".
    const QString folder = category == GeneralName() ? dir.absolutePath() : dir.absoluteFilePath(category);
    return QDir(folder).absoluteFilePath(name + QStringLiteral(".sql"));
}

bool TTemplateStore::SaveTemplate(const QString& root, const QString& category, const QString& name,
                                  const QString& text, QString* error)
{
    const QString path = TemplateFile(root, category, name, error);
    if (path.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = tr("Cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // in any of the three steps leaves an older template as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = tr("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool TTemplateStore::CreateCategory(const QString& root, const QString& name, QString* error)
{
    const QString problem = NameProblem(name);
    if (!problem.isEmpty() || name == GeneralName()) {
        if (error)
            *error = problem.isEmpty() ? tr("The category \"%1\" already exists.").arg(name) : problem;
        return false;
    }
    const QString path = QDir(root).absoluteFilePath(name);
    // mkpath succeeds on a folder that is already there, so duplicates must be caught before it. A
    // plain file of that name blocks the category too.
    if (QFileInfo(path).exists()) {
        if (error)
            *error = tr("The category \"%1\" already exists.").arg(name);
        return false;
    }
    if (!QDir().mkpath(path)) {
        if (error)
            *error = tr("Cannot create the folder %1").arg(path);
        return false;
    }
    return true;
}

bool TTemplateStore::DeleteTemplate(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.remove()) {
        if (error)
            *error = tr("Cannot delete %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool TTemplateStore::ReadTemplate(const QString& path, QString& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is not part of the template's text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    text = QString::fromUtf8(bytes);
    return true;
}
