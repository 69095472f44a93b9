/*
 * Judges whether and how a path can be opened, keeps a size-bounded log of output text and
 * maintains a plain-text list of project files on disk. The path functions keep no state between
 * calls. ControlFile holds only a file name: its edits read the whole list through readLines,
 * change it in memory and replace the file through writeAtomically. A project file that cannot be
 * opened, written or deleted throws EProjectFileError, while one that is absent, or already there
 * on creation, is told by the return value.
 */
#include "app/DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The key of one path can change once its file exists, because canonicalFilePath returns an empty
// string for a missing file and links are resolved only afterwards.
QString DocumentPathKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

TDocumentKind DocumentKindOf(const QString& path)
{
    // Only the part after the last dot counts, so "a.SQL" is SQL but "a.sql.bak" is Code.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("myprj"))
        return TDocumentKind::Project;
    if (ext == QLatin1String("sql"))
        return TDocumentKind::SQL;
    return TDocumentKind::Code;
}

namespace {

/// True when the first bytes of a file are not text: a NUL byte, or in a file that starts with
/// a UTF-16 byte-order mark (where every other byte of plain text is zero) a NUL character.
bool looksBinary(const QByteArray& head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        // Steps by whole two-byte units from behind the mark, so the bytes 41 00 00 42 pass
        // although two zeros touch, while 41 00 00 00 is binary. An odd last byte is ignored.
        for (qsizetype i = 2; i + 1 < head.size(); i += 2)
            if (head[i] == '\0' && head[i + 1] == '\0')
                return true;
        return false;
    }
    return head.contains('\0');
}

} // namespace

QString DocumentOpenProblem(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("Unable to find ") + path;
    if (info.isDir())
        return path + QStringLiteral(" is a folder, not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open ") + path + QStringLiteral(" - ") + file.errorString();
    // A file of exactly the limit still opens. The arg call binds to the last literal alone, so a
    // "%1" inside the path is left as it is.
    if (file.size() > MaxDocumentFileSize)
        return QStringLiteral("Cannot open ") + path + QStringLiteral(" - the file is larger than %1 MB")
                                                           .arg(MaxDocumentFileSize / (1024 * 1024));
    // Only the first 64 KB are examined; a NUL further on does not stop the file from opening.
    if (looksBinary(file.read(64 * 1024)))
        return QStringLiteral("Cannot open ") + path + QStringLiteral(" - it is not a text file");
    return {};
}

QString OutputEntry(const QTime& time, const QString& sql)
{
    return QStringLiteral("[SQL ") + time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" ] ") + sql;
}

void TOutputLog::Add(const QString& entry)
{
    FEntries.push_front(entry.left(MaxChars));
    // The extra one is the line feed that Text adds after each entry, so FChars equals the length
    // of Text and can serve as its reserve size.
    FChars += FEntries.front().size() + 1;
    // The newest entry is never dropped. One cut to 262144 characters counts 262145 and stays over
    // the limit on its own, after all older ones have gone.
    while (FChars > MaxChars && FEntries.size() > 1) {
        FChars -= FEntries.back().size() + 1;
        FEntries.pop_back();
    }
}

void TOutputLog::Clear()
{
    FEntries.clear();
    FChars = 0;
}

QString TOutputLog::Text() const
{
    QString text;
    text.reserve(FChars);
    for (const QString& entry : FEntries) {
        text += entry;
        text += QLatin1Char('\n');
    }
    return text;
}

// --- ControlFile ---------------------------------------------------------------------------------

namespace {

const QString Header = QStringLiteral("[FILES]");

void writeAtomically(const QString& fileName, const QStringList& lines)
{
    QSaveFile file(fileName);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // The target is replaced only by commit; when an earlier step fails, the throw leaves the old
    // project file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EProjectFileError(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

} // namespace

QStringList ControlFile::readLines() const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EProjectFileError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()).toStdString());
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Strips LF and CR LF alike, so a file with either ending is read the same and comes out
        // with CR LF after the next rewrite.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    return lines;
}

int ControlFile::createFile()
{
    if (QFileInfo::exists(fileName))
        return -1;
    writeAtomically(fileName, {Header});
    return 0;
}

int ControlFile::AddFile(const QString& path)
{
    if (!QFileInfo(fileName).isFile())
        return -1;
    QStringList lines = readLines();
    // Existing entries are not compared, so adding a path twice lists it twice.
    lines << path;
    writeAtomically(fileName, lines);
    return 0;
}

int ControlFile::RemovePrjFile(const QString& path)
{
    if (!QFileInfo(fileName).isFile())
        return 0;
    QStringList kept;
    // The match is exact, letter case included, and drops every duplicate of the path. The bracket
    // test keeps the header line, and blank lines survive too.
    for (const QString& line : readLines())
        if (line.contains(QLatin1Char('[')) || line != path)
            kept << line;
    writeAtomically(fileName, kept);
    return 1;
}

int ControlFile::DropFile()
{
    if (!QFileInfo(fileName).isFile())
        return 0;
    if (!QFile::remove(fileName))
        throw EProjectFileError(QStringLiteral("Cannot delete %1").arg(fileName).toStdString());
    return 1;
}

QStringList ControlFile::GetFiles() const
{
    if (!QFileInfo(fileName).isFile())
        return {};
    QStringList files;
    for (const QString& line : readLines())
        if (!line.contains(QLatin1Char('[')) && !line.isEmpty())
            files << line;
    return files;
}

int ProjectFileImage(const QString& path)
{
    // The suffix is upper-cased here, unlike in DocumentKindOf, so a new case must be compared in
    // capitals.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("XML"))
        return 84;
    if (ext == QLatin1String("TXT"))
        return 85;
    if (ext == QLatin1String("PHP"))
        return 98;
    if (ext == QLatin1String("JAVA"))
        return 97;
    return 18;
}
