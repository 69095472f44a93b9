#pragma once
// "Options": the program's options on four pages chosen in a tree. The values, their defaults
// and their checks live in TOptionsStore; this window only shows them and collects them.
#include "app/OptionsStore.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

class TforOptions : public QDialog {
    Q_OBJECT
public:
    /// Reads every option into the controls. `serverBaseDir` gives the connected server's base
    /// folder (empty when not connected); it fills an empty "Mysql Bin" at once.
    explicit TforOptions(QWidget* parent = nullptr, std::function<QString()> serverBaseDir = {});

    /// The control that shows `name` under `key` (nullptr for a name the dialog lacks).
    QWidget* Control(const QString& key, const QString& name) const;
    /// The values as the controls hold them now.
    TOptionValues CurrentValues() const;

    /// Gives a main window's menu bar, menus and tool bars the look of a "Skin menu" item
    /// ("Disabled", "Office XP", "Windows XP"); a skin that cannot be applied is reported with
    /// ShowErrorReport and gives false.
    static bool ApplySkin(QWidget* window, int skinType);

    /// Asks for a folder (caption, start folder); empty when cancelled. Tests replace it.
    std::function<QString(const QString&, const QString&)> ChooseFolder;

    QTreeWidget* tvOptions = nullptr;
    QStackedWidget* paAlign = nullptr;
    QPushButton* butOK = nullptr;
    QPushButton* butCancel = nullptr;
    QComboBox* coboSkinStyle = nullptr;
    QLineEdit* edMysqlDir = nullptr;
    QLineEdit* edProjects = nullptr;
    QLineEdit* edBackups = nullptr;
    QLineEdit* edcertificates = nullptr;
    QToolButton* rxdiedDir = nullptr;
    QToolButton* rxdiedProject = nullptr;
    QToolButton* rxdiedBackUp = nullptr;
    QToolButton* deditcertificates = nullptr;

private:
    QWidget* BuildPage(int page);
    QWidget* BuildGroup(int page, const QString& group, int checkColumns);
    QWidget* BuildControl(int index, QWidget* parent);
    /// The item of a font choice for a stored value, added when the family is not installed.
    static int FontItem(QComboBox* combo, const QString& stored);
    void ShowValues(const TOptionValues& values);
    void tvOptionsChange();
    void butOKClick();
    void coboSkinStyleChange(int index);
    void PickFolder(int index);

    TOptionValues FValues;
    QHash<int, QWidget*> FControls;  // definition index -> control
};
