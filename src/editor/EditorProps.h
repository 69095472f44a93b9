#pragma once
// Display settings every editor of the program shares, kept in the editor settings file
// (section "templateEditor" of AppPaths::editorIniFile()).
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QMap>
#include <QString>

class IniFile;

/// The shared editor settings: every key of the "templateEditor" section with its text, read at
/// start and written back at close (only the keys changed since they were read, so another copy's
/// changes to other keys are kept).
class EditorProps
{
public:
    EditorProps();

    /// Reads the keys the file holds; the others keep their defaults.
    void Load(const IniFile& ini);
    /// Writes the keys changed since Load (or since construction) into the file object.
    void Save(IniFile& ini) const;

    /// Text of a key (one of the editorini names).
    QString Value(const QString& key) const { return m_values.value(key); }
    void SetValue(const QString& key, const QString& value) { m_values[key] = value; }

    /// The editor font (default a fixed-pitch font of 10 points).
    QFont Font() const;
    /// Width of a tab stop in characters (first entry of the tab list; default 4).
    int TabWidth() const;
    /// Column of the right margin and whether it is shown.
    int RightMargin() const;
    bool ShowRightMargin() const;
    /// Whether the gutter and the line numbers are shown.
    bool GutterVisible() const;
    bool LineNumbersVisible() const;
    /// Steps the editor can undo (0: none).
    int UndoLimit() const;
    /// Blocks nested less deeply than this stay open on Full Collapse (0: every block folds).
    int CollapseLevel() const;
    /// The editing options ("Options"): a sum of EditorOption flags.
    enum EditorOption {
        AutoIndent = 0x1,
        BraceMatching = 0x2,
        IndentationGuides = 0x4,
        HighlightCaretLine = 0x8,
        ScrollPastEndOfLine = 0x10,
    };
    static constexpr int DefaultOptions = AutoIndent | BraceMatching;
    int Options() const;
    bool Option(EditorOption option) const { return (Options() & option) != 0; }
    /// Spaces of one indentation step (BlockIndent; default 2).
    int BlockIndent() const;
    /// Tab key and indentation insert spaces instead of tab characters (TabMode 1).
    bool TabsAsSpaces() const;
    /// Typing overwrites instead of inserting (ReplaceMode 1).
    bool Overwrite() const;
    /// The text background, the right margin's colour and the gutter's colour; invalid when
    /// the desktop's own is used.
    QColor Color() const;
    QColor RightMarginColor() const;
    QColor GutterColor() const;
    /// Width of the gutter (the bookmark margin) in pixels.
    int GutterWidth() const;
    /// Font of the line numbers; the editor font when none is stored.
    QFont LineNumbersFont() const;
    /// The key mapping: "command id=key sequence" items.
    QStringList KeyMapping() const;
    /// The SQL highlighting: "style number=#rrggbb,bold,italic" items.
    QStringList HighlightStyles() const;

    /// The settings every editor takes when it is made (the main window's); null before.
    static const EditorProps* Current();
    static void SetCurrent(const EditorProps* props);

private:
    int intValue(const QString& key, int def) const;
    bool boolValue(const QString& key, bool def) const;

    QMap<QString, QString> m_values;
    QMap<QString, QString> m_loaded;
};
