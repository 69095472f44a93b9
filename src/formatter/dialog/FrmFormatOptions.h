#pragma once
// The formatter options dialog.

#include "formatter/FormatterConfig.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

/// "Formatter Options": edits the formatter's configuration file. Opens with the file's
/// values (the user's file, else the shipped default, else the built-in defaults) and writes
/// the whole file when "&Ok" is pressed; a write failure is shown and the dialog stays open.
class TfrmFormatOptions : public QDialog {
    Q_OBJECT

public:
    /// A dialog over the configuration file at path; when that file does not exist yet, the
    /// controls start from fallbackPath (the shipped default) when given.
    TfrmFormatOptions(QWidget* owner, const QString& path, const QString& fallbackPath = QString());

    /// The user's configuration file ("formatter/conf-formatter.xml" in the per-user
    /// configuration folder).
    static QString userConfigPath();
    /// The shipped default configuration file.
    static QString sharedConfigPath();
    /// Creates the dialog over the user's file, shows it modally and frees it.
    static void showOptions(QWidget* owner);

    /// The controls' values.
    FormatterConfig config() const;
    /// Sets the controls from the values.
    void setConfig(const FormatterConfig& values);
    /// Writes the controls' values to the file; false with the reason in *error.
    bool saveConfig(QString* error = nullptr) const;
    /// The file the dialog writes.
    QString path() const { return fPath; }

    // Controls (named as their objectName).
    QTreeWidget* tvOptions;
    QStackedWidget* pcOptions;
    QWidget* paAlign;
    QWidget* paOthers;
    QWidget* paOperators;
    QWidget* paStatements;
    QSpinBox* eTabSize;
    QRadioButton* rbUseSpaces;
    QRadioButton* rbUseTabs;
    QSpinBox* eRightMargin;
    QSpinBox* eCommentMargin;
    QSpinBox* eIndentSize;
    QCheckBox* cbThen;
    QCheckBox* cbLoop;
    QCheckBox* cbIsAs;
    QButtonGroup* grpKeywords;
    QButtonGroup* grpBuiltins;
    QButtonGroup* grpPackages;
    QButtonGroup* grpOthers;
    QButtonGroup* grpExceptions;
    QButtonGroup* grpVars;
    QButtonGroup* grpArgs;
    QButtonGroup* grpParams;
    QButtonGroup* grpComma;
    QButtonGroup* grpAssign;
    QComboBox* selArgs;
    QComboBox* selParams;
    QComboBox* selFunParams;
    QCheckBox* cbSpaceInside;
    QCheckBox* cbSpaceBefore;
    QComboBox* selBoolStyle;
    QComboBox* selBoolAlign;
    QComboBox* selSelectStyle;
    QComboBox* selSelectAlign;
    QComboBox* selOrderStyle;
    QComboBox* selInsertStyle;
    QComboBox* selInsertAlign;
    QComboBox* selIntoStyle;
    QComboBox* selUpdateStyle;
    QComboBox* selUpdateAlign;
    QComboBox* selDeleteStyle;
    QComboBox* selDeleteAlign;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void tvOptionsChange(QTreeWidgetItem* item);
    void btnOkClick();

    QString fPath;
};
