#pragma once
// What the main window decides about document files, with no window involved: the key that
// makes two spellings of one file one document, which window a file opens in, whether a path
// can be opened at all, the output pane's text and the project file (".myprj").
#include <QDateTime>
#include <QStringList>
#include <deque>
#include <stdexcept>

enum class TDocumentKind { Project, SQL, Code };

/// The key of a path: the canonical absolute path when the file exists (symbolic links and
/// "./" parts resolved), else the cleaned absolute path. Letter case is kept.
QString DocumentPathKey(const QString& path);
/// By the extension in lower case: ".myprj" a project, ".sql" an SQL editor, else a code editor.
TDocumentKind DocumentKindOf(const QString& path);
/// Largest file opened in an editor.
constexpr qint64 MaxDocumentFileSize = 32 * 1024 * 1024;
/// Why a path cannot be opened, empty when it can: a missing file gives "Unable to find " +
/// path; a folder, an unreadable, too large or binary file each give their own message. A file
/// that starts with a UTF-16 byte-order mark is text unless it holds a NUL character.
QString DocumentOpenProblem(const QString& path);

/// One output pane entry: "[SQL " + time + " ] " + statement.
QString OutputEntry(const QTime& time, const QString& sql);

/// The output pane's text: entries newest first, each on its own line, bounded to MaxChars
/// (the oldest entries go first).
class TOutputLog {
public:
    static constexpr qsizetype MaxChars = 256 * 1024;
    void Add(const QString& entry);
    void Clear();
    QString Text() const;
    bool IsEmpty() const { return FEntries.empty(); }

private:
    std::deque<QString> FEntries; // newest at the front
    qsizetype FChars = 0;
};

/// A project file could not be read or written.
class EProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The project file: "[FILES]", then one full path a line (CR LF, UTF-8). A line holding "["
/// is not an entry. Every rewrite is atomic, through a temporary file beside the project.
class ControlFile {
public:
    QString fileName;
    void setFileName(const QString& path) { fileName = path; }
    /// Creates the file holding "[FILES]" when it does not exist: 0, else -1 (left unchanged).
    int createFile();
    /// Appends a path: 0, or -1 when the project file does not exist.
    int AddFile(const QString& path);
    /// Rewrites the file without the entries of that full path: 1, or 0 when it does not exist.
    int RemovePrjFile(const QString& path);
    /// Deletes the project file: 1 when it existed, else 0.
    int DropFile();
    /// The entries, in file order; empty when the file does not exist.
    QStringList GetFiles() const;

private:
    QStringList readLines() const;
};

/// The image of a project file node by its extension.
int ProjectFileImage(const QString& path);
constexpr int ProjectNodeImage = 25;
