#pragma once
// The program's options as the "Options" dialog edits them: one table of every value it shows
// (key, exact value name, kind, default, the control and its caption), read into a value set,
// checked and written back. No widgets: the dialog builds its controls from the table.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// How a value is shown and stored.
enum class TOptionKind {
    Check,          ///< a check box; a Boolean value
    Edit,           ///< a text edit; a text value
    Folder,         ///< a read-only edit with a folder picker; a text value
    ChoiceText,     ///< a fixed list; the item's text, found again without regard to case
    ChoicePosition, ///< a fixed list; the item's position as decimal text
    FontFamily      ///< an installed font family; stored as GridFont says ("0": the desktop's own)
};

/// What a text edit must hold before "&OK" writes it.
enum class TOptionCheck {
    None,
    NotEmpty,  ///< any text but the empty one
    Port,      ///< a TCP port, 1 to 65535
    FontSize,  ///< a point size the grid can use, 6 to 72
    Positive   ///< a whole number above 0
};

/// One value of the dialog.
struct TOptionDef {
    int page = 0;          ///< index into TOptionsStore::PageNames()
    QString group;         ///< caption of the group box that holds the control
    QString control;       ///< object name of the control
    QString caption;       ///< the control's caption (a check box's text, an edit's label)
    QString key;           ///< OptionsKey, StartingUserKey or QueryBuilderKey
    QString name;          ///< the value name, exactly as stored
    TOptionKind kind = TOptionKind::Check;
    QString def;           ///< default: "1"/"0" for a check box, the text, or the item position
    QStringList items;     ///< the list of a choice
    QStringList shown;     ///< captions shown for the items when they differ (same order)
    TOptionCheck check = TOptionCheck::None;
    int maxLength = 0;     ///< longest text an edit takes (0: no limit)
    QString picker;        ///< object name of a folder's picker button
    QString textName;      ///< a position choice that also stores its item text under this name
    bool hidden = false;   ///< kept and written, never shown
};

/// The state of one value as the dialog holds it.
struct TOptionValue {
    bool checked = false;  ///< a check box's state
    QString text;          ///< an edit's or folder's text; for a choice, the text read from the store
    int index = -1;        ///< a choice's selected item, -1 for none
    QString extraText;     ///< the text read under the definition's textName
};

/// Every value of the dialog, parallel to TOptionsStore::Definitions().
class TOptionValues {
public:
    QList<TOptionValue> values;

    /// The value of `name` under `key`; throws std::out_of_range for a name the table lacks.
    TOptionValue& at(const QString& key, const QString& name);
    const TOptionValue& at(const QString& key, const QString& name) const;
};

class TOptionsStore {
public:
    /// The dialog's values in the order they are shown and written.
    static const QList<TOptionDef>& Definitions();
    /// Position of `name` under `key` in Definitions(), -1 when absent.
    static int IndexOf(const QString& key, const QString& name);

    /// The tree's nodes, in order: "General", "Starting", "Grid", "Query Builder".
    static QStringList PageNames();
    /// The looks "Skin menu" offers: the Qt styles present, the plain classic "Windows" at 0,
    /// the desktop's own at 1 (the default), then "Fusion" and the other styles installed.
    static QStringList SkinNames();
    /// Image index of a page's node.
    static int PageImage(int page);
    /// The group boxes of a page, in order.
    static QStringList PageGroups(int page);
    /// The text above the "Starting" page's group.
    static QString StartingText();
    /// The grid page's label that has no control.
    static QString RowSizeLabel();

    /// A definition's default as text (folders: their place in the per-user data folder).
    static QString DefaultText(const TOptionDef& def);
    /// Reads every value with its default. A stored item position that is not a number gives
    /// the default item; one outside the list, or a text not in the list, selects nothing.
    static TOptionValues Load();
    /// What keeps the values from being written, one message per refused value (empty: none).
    static QStringList Validate(const TOptionValues& values);
    /// Writes every value. A choice that shows nothing writes back what was read.
    static void Save(const TOptionValues& values);

    /// The stored "Skin Type" as an item position; a text that is not a number gives the default.
    static int StoredSkinType();
    /// The client programs' folder of a server base folder ("/usr" gives "/usr/bin").
    static QString MysqlBinFromBaseDir(const QString& baseDir);
    /// When "Mysql Bin Directory " is empty and `serverBaseDir` gives a folder, stores that
    /// folder's "bin" at once and puts it into `values`; true when it did.
    static bool ApplyMysqlBinRule(TOptionValues& values, const std::function<QString()>& serverBaseDir);
};
