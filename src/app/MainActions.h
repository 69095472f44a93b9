#pragma once
// The main window's action list as data: every action with its name, category, caption,
// hint, shortcut, image index, tag and start state, plus the menu bar and toolbar layouts.
// The window creates one QAction per row; enabling follows named states (connected, version
// gates, focused editor) instead of scattered calls.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// One action of the main action list.
struct MainActionDef {
    /// Tag of the actions that connecting and disconnecting never switch.
    static constexpr int AlwaysAvailableTag = -500;

    const char* name;     ///< object name ("actConect")
    const char* category; ///< "Database", "Edit", "EC Miscellaneous" ...
    const char* caption;  ///< caption with "&" before the accelerator
    const char* hint;     ///< status-bar hint
    const char* shortcut; ///< portable key sequence text, empty for none
    int image;            ///< index into the icon list, -1 for none
    int tag;              ///< AlwaysAvailableTag or 0
    bool enabled;         ///< enabled at start
    bool visible;         ///< visible at start

    /// An editor action: works on the focused editor and follows it, not the connection.
    bool isEditorAction() const;
    /// True when connecting enables the action and disconnecting disables it.
    bool followsConnection() const;
};

/// The 157 actions, in list order.
const QList<MainActionDef>& MainActionTable();
/// The row of an action, null when there is none.
const MainActionDef* FindMainAction(const QString& name);
/// The 14 actions that follow the focused editor, in the order they are switched.
QStringList EditMenuActionNames();

/// The keys a Linux desktop program has for opening a file, a new document and quitting, as
/// (action name, key) pairs: Ctrl+O for "actOpen", Ctrl+N for "actSqlEditor", Ctrl+Q for
/// "actExit". A key that an action of `table` (or `taken`) already has stays with it; the habit
/// then takes the same letter with Ctrl+Alt, or nothing when that is taken too.
QList<QPair<QString, QString>> DesktopShortcuts(const QList<MainActionDef>& table, const QStringList& taken = {});

/// One menu of the menu bar. Items: action names, "-" separators, "Title>" opening a
/// submenu and "<" closing it, "name|Caption" for an action shown under another caption,
/// "@..." for entries filled at run time ("@mru", "@windows", "@toolbars") or plain commands.
struct MainMenuDef {
    QString title;
    QStringList items;
};
/// The menu bar, left to right.
const QList<MainMenuDef>& MainMenuLayout();

/// One toolbar: object name, caption, the caption of its entry in View > Toolbars (empty when
/// it has none) and its items (action names, "-" and "@windows" for the open MDI windows).
struct MainToolBarDef {
    QString name;
    QString caption;
    QString menuCaption;
    QStringList items;
};
/// The toolbars.
const QList<MainToolBarDef>& MainToolBarLayout();

/// The actions of the navigator's popup menu, in order.
QStringList NavigatorMenuActionNames();
