#pragma once
// The SQL templates dialog and its two helper forms (new or edited template, new category).
// What they read and write on disk is done by TTemplateStore.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabBar;
class TframeecSQL;

enum TNewType { ntPlain, ntHigh, ntTemplate };

/// "Templates": the categories as tabs, their files as icons; add, edit and delete templates,
/// add categories; answers Accepted only with a selected template.
class TNewDialog : public QDialog {
    Q_OBJECT
public:
    explicit TNewDialog(QWidget* parent = nullptr);
    ~TNewDialog() override;

    TNewType NewType() const { return ntTemplate; }
    /// The selected template's file (empty when none).
    QString SelectedFile() const;
    /// The choice "Insert in the current editor".
    bool InsertInCurrentEditor() const;
    /// The root folder of the templates shown.
    QString TemplateRoot() const { return m_root; }
    /// Rebuilds the tabs and the list from disk (done on creation and after every change).
    void Reload();
    /// Asks before deleting (tests replace it); true to delete.
    std::function<bool(const QString& question)> Confirm;
    /// Runs a helper form modally (tests replace it); returns what exec() returned.
    std::function<int(QDialog& form)> RunForm;

    void sppAddCategoryClick();
    void sppAddTemplateClick();
    void sppEditTemplateClick();
    void sppDeleteTemplateClick();

    QTabBar* tabTemplates = nullptr;
    QListWidget* lvwTemplates = nullptr;
    QLabel* lblDescription = nullptr;
    QRadioButton* radiCurEditor = nullptr;
    QRadioButton* radiNedEditor = nullptr;
    QPushButton* sppAddCategory = nullptr;
    QPushButton* sppAddTemplate = nullptr;
    QPushButton* sppDeleteTemplate = nullptr;
    QPushButton* sppEditTemplate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    void listFolder(const QString& folder);
    void showDescription();
    void runTemplateForm(bool edit);
    QStringList categoryNames() const;
    QString m_root;
    QString fTemplateDir;
    QStringList m_tabPaths;
    bool m_reloading = false;
};

/// "New Template" / "Edit Template " + name: a name, a category and the template's text.
class TformManageTemplates : public QDialog {
    Q_OBJECT
public:
    explicit TformManageTemplates(QWidget* parent = nullptr);

    QStringList Categories;
    QString TemplatePath;
    QString TemplateName;
    QString TemplateFileName;
    int TemplateCategoryIndex = 0;
    bool EditTmp = false;
    bool DOK = false;

    /// Fills the controls from the properties (done when shown).
    void Prepare();
    /// "Ok": saves the text as name + ".sql" in the category's folder; an error is shown and
    /// the form stays open.
    void btnOkClick();

    QLineEdit* edTmpName = nullptr;
    QComboBox* coboTmpCategory = nullptr;
    TframeecSQL* fraSQL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_prepared = false;
};

/// "New Template Category": creates a category folder under the root.
class TformNewCategory : public QDialog {
    Q_OBJECT
public:
    explicit TformNewCategory(QWidget* parent = nullptr);

    QString TemplatePath;
    bool DOK = false;
    /// "Ok": creates the folder; a refused name or a failure is shown and the form stays open.
    void btnOkClick();

    QLineEdit* edCategory = nullptr;
};
