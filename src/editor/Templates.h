#pragma once
// The SQL template store on disk: a root folder whose files form the category "General" and
// whose subfolders are further categories. Plain logic, no widgets: the templates dialog and
// its two helper forms only show what this class reads and ask it to write.
#include "platform/Registry.h"

#include <QList>
#include <QString>
#include <QStringList>

/// A registry object whose reads return the given default when the value does not exist.
class TMyReg : public TRegistry {
public:
    using TRegistry::TRegistry;
    bool ReadReg(const QString& name, bool def) const { return ReadBool(name, def); }
    int ReadReg(const QString& name, int def) const { return ReadInteger(name, def); }
    QString ReadReg(const QString& name, const QString& def) const { return ReadString(name, def); }
    double ReadRegDouble(const QString& name, double def) const;
};

/// One template file as the dialog lists it.
struct TTemplateItem {
    QString caption;  ///< the file name without its extension
    QString path;     ///< the file's full path
    int image = 0;    ///< 1 for ".sql" files, else 0
};

/// One category tab: its name and folder.
struct TTemplateCategory {
    QString name;
    QString path;
};

/// What the dialog shows after a scan of the root folder.
struct TTemplateScan {
    QList<TTemplateCategory> tabs;  ///< "General" first (when the root has files), then subfolders
    QList<TTemplateItem> items;     ///< the files of the first tab (or of the root when no tabs)
};

class TTemplateStore {
public:
    /// The name of the category of the root's own files.
    static QString GeneralName() { return QStringLiteral("General"); }

    /// The root folder: the value "TemplateDir" when it names an existing folder, else the
    /// user's "templates" folder, filled with the shipped start templates the first time.
    static QString RootDir(const QString& templateDir);

    /// Scans the root: "General" plus one tab per subfolder; "General" is dropped when the root
    /// holds no file but subfolders exist. A missing root gives no tabs and no items.
    static TTemplateScan Scan(const QString& root);
    /// The non-hidden files of one folder, sorted by name (subfolders are not listed).
    static QList<TTemplateItem> ListFiles(const QString& folder);

    /// The text after the first "Description: " up to the line's first "|" (nothing when the
    /// "|" comes before it) or its end; empty when no line holds one.
    static QString DescriptionOf(const QString& text);
    /// DescriptionOf the file, or `caption` when it has none (or cannot be read).
    static QString DescriptionOfFile(const QString& path, const QString& caption);

    /// Why a template or category name cannot be used as a file name (empty when it can): no
    /// separators, no "." or "..", no leading dot (hidden), no control characters.
    static QString NameProblem(const QString& name);

    /// The file a template is saved to: root/name.sql for "General", else
    /// root/category/name.sql. Empty with `error` set when a name is refused.
    static QString TemplateFile(const QString& root, const QString& category, const QString& name,
                                QString* error);
    /// Writes the text to TemplateFile atomically (an existing file is replaced).
    static bool SaveTemplate(const QString& root, const QString& category, const QString& name,
                             const QString& text, QString* error);
    /// Creates the category folder (and the root when it is missing).
    static bool CreateCategory(const QString& root, const QString& name, QString* error);
    /// Deletes a template file; a file already gone counts as deleted.
    static bool DeleteTemplate(const QString& path, QString* error);

    /// Reads a template's text; false with `error` set when the file cannot be read.
    static bool ReadTemplate(const QString& path, QString& text, QString* error);
};
