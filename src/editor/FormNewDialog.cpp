/*
 * Shows template folders as tabs and their files as icons, and lets the user pick one file or
 * change the set. Reload() is the hub: it scans the root, fills the tab bar and a parallel list of
 * folder paths, and passes the chosen folder to listFolder(), which stores each file's path in its
 * list item. Description, answer, edit and delete read that path back from the selected item. The
 * helper forms take their input from public fields set before they run and report success in DOK,
 * on which the dialog rescans. done() saves the current tab and the window size for next time.
 */
#include "editor/FormNewDialog.h"

#include "editor/FrameecSQL.h"
#include "editor/Templates.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// Returns the same pointer with its own type, so a control can be created, named and stored in one
// expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

/// The "Ok" and "Cancel" row of the two helper forms: Ok runs `onOk`, Cancel closes.
template <typename Form>
QHBoxLayout* okCancelRow(Form* form, void (Form::*onOk)())
{
    // Form::tr looks the texts up in the translation context of the form that uses the row.
    auto* ok = named(new QPushButton(Form::tr("Ok"), form), "btnOk");
    auto* cancel = named(new QPushButton(Form::tr("Cancel"), form), "btnCancel");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The lambda holds the form and the member pointer by value, so both outlast this function.
    // With the form as context object, the connection ends when the form is destroyed.
    QObject::connect(ok, &QPushButton::clicked, form, [form, onOk] { (form->*onOk)(); });
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
    return buttons;
}
} // namespace

// --- TNewDialog ---------------------------------------------------------------------------------

TNewDialog::TNewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewDialog"));
    setWindowTitle(tr("Templates"));
    // This replaces the whole set of flags, so no minimise, maximise or help button is asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    tabTemplates = named(new QTabBar(this), "tabTemplates");
    tabTemplates->setExpanding(false);
    tabTemplates->setUsesScrollButtons(true);
    lvwTemplates = named(new QListWidget(this), "lvwTemplates");
    lvwTemplates->setViewMode(QListView::IconMode);
    lvwTemplates->setResizeMode(QListView::Adjust);
    lvwTemplates->setMovement(QListView::Static);
    lvwTemplates->setIconSize(QSize(32, 32));
    lvwTemplates->setGridSize(QSize(96, 64));
    lvwTemplates->setWordWrap(true);
    lvwTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    lblDescription = named(new QLabel(this), "lblDescription");
    lblDescription->setWordWrap(true);
    // Room for two lines is reserved, so switching between empty, one-line and two-line
    // descriptions does not move the controls below.
    lblDescription->setMinimumHeight(lblDescription->fontMetrics().height() * 2);

    auto* editorGroup = named(new QGroupBox(tr("Editor options"), this), "grpEditorOptions");
    radiCurEditor = named(new QRadioButton(tr("Insert in the current editor"), editorGroup), "radiCurEditor");
    radiNedEditor = named(new QRadioButton(tr("Insert in a new editor"), editorGroup), "radiNedEditor");
    radiCurEditor->setChecked(true);
    auto* editorLayout = new QVBoxLayout(editorGroup);
    editorLayout->addWidget(radiCurEditor);
    editorLayout->addWidget(radiNedEditor);

    auto* templateGroup = named(new QGroupBox(tr("Template options"), this), "grpTemplateOptions");
    sppAddCategory = named(new QPushButton(tr("Add category"), templateGroup), "sppAddCategory");
    sppAddTemplate = named(new QPushButton(tr("Add template"), templateGroup), "sppAddTemplate");
    sppDeleteTemplate = named(new QPushButton(tr("Delete template"), templateGroup), "sppDeleteTemplate");
    sppEditTemplate = named(new QPushButton(tr("Edit template"), templateGroup), "sppEditTemplate");
    auto* templateLayout = new QGridLayout(templateGroup);
    templateLayout->addWidget(sppAddCategory, 0, 0);
    templateLayout->addWidget(sppAddTemplate, 0, 1);
    templateLayout->addWidget(sppEditTemplate, 1, 0);
    templateLayout->addWidget(sppDeleteTemplate, 1, 1);

    btnOk = named(new QPushButton(tr("&Ok"), this), "btnOk");
    btnCancel = named(new QPushButton(tr("&Cancel"), this), "btnCancel");
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabTemplates);
    layout->addWidget(lvwTemplates, 1);
    layout->addWidget(lblDescription);
    auto* options = new QHBoxLayout;
    options->addWidget(editorGroup);
    options->addWidget(templateGroup);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // Kept in a replaceable function; closing the box or pressing Cancel gives false. The function
    // is called without a test, so a replacement must not be empty.
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Ok | QMessageBox::Cancel)
               == QMessageBox::Ok;
    };
    RunForm = [](QDialog& form) { return form.exec(); };

    // Removing, adding and selecting tabs emits this signal while Reload() is still working, hence
    // the guard. The first addTab(), for example, makes index 0 current before its path is in
    // m_tabPaths.
    connect(tabTemplates, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_reloading && index >= 0 && index < m_tabPaths.size())
            listFolder(m_tabPaths[index]);
    });
    connect(lvwTemplates, &QListWidget::itemSelectionChanged, this, [this] { showDescription(); });
    connect(lvwTemplates, &QListWidget::itemDoubleClicked, this, [this] {
        if (!SelectedFile().isEmpty())
            accept();
    });
    // Without a selected template the button does nothing and the dialog stays open.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (!SelectedFile().isEmpty())
            accept();
    });
    // The selection is dropped first, so SelectedFile() is empty after this button.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        lvwTemplates->clearSelection();
        reject();
    });
    connect(sppAddCategory, &QPushButton::clicked, this, [this] { sppAddCategoryClick(); });
    connect(sppAddTemplate, &QPushButton::clicked, this, [this] { sppAddTemplateClick(); });
    connect(sppEditTemplate, &QPushButton::clicked, this, [this] { sppEditTemplateClick(); });
    connect(sppDeleteTemplate, &QPushButton::clicked, this, [this] { sppDeleteTemplateClick(); });

    TMyReg reg;
    // Used when the settings key is absent. With the key, the fallbacks are 350 and 360, and a
    // smaller stored size is raised: a stored width of 200 becomes 350.
    int width = 450, height = 420;
    if (reg.KeyExists(TemplatesMainKey) && reg.OpenKey(TemplatesMainKey, false)) {
        width = qMax(350, reg.ReadReg(QStringLiteral("NewWidth"), 350));
        height = qMax(360, reg.ReadReg(QStringLiteral("NewHeight"), 360));
    }
    // The larger value wins in each direction: a hint of 400 x 300 gives a minimum of 400 x 360.
    // The stored size is then raised to that minimum as well.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(350, 360)));
    resize(QSize(width, height).expandedTo(minimumSize()));
    Reload();
}

TNewDialog::~TNewDialog() = default;

// The guard is raised before the old tabs go, so the tab signal lists nothing during the rebuild.
// The list is filled once, by the direct call at the end.
void TNewDialog::Reload()
{
    // Override cursors form a stack, so this call needs the matching restore at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_reloading = true;
    while (tabTemplates->count() > 0)
        tabTemplates->removeTab(0);
    m_tabPaths.clear();
    lvwTemplates->clear();
    lblDescription->clear();

    QString lastTemplate;
    TMyReg reg;
    if (reg.KeyExists(TemplatesMainKey) && reg.OpenKey(TemplatesMainKey, false)) {
        fTemplateDir = reg.ReadReg(QStringLiteral("TemplateDir"), QString());
        lastTemplate = reg.ReadReg(QStringLiteral("LastTemplate"), QString());
    }
    m_root = TTemplateStore::RootDir(fTemplateDir);
    const TTemplateScan scan = TTemplateStore::Scan(m_root);
    // Tab i and m_tabPaths[i] must describe the same folder; the tab signal and the final listing
    // index the paths by tab number.
    for (const TTemplateCategory& tab : scan.tabs) {
        tabTemplates->addTab(tab.name);
        m_tabPaths << tab.path;
    }
    // No tabs gives -1, otherwise the first tab is the fallback. "LastTemplate" holds a tab's
    // name, not a template's: with tabs A, B, C and "B" stored, the loop yields 1, and a name that
    // is gone leaves 0.
    int selected = scan.tabs.isEmpty() ? -1 : 0;
    for (int i = 0; i < scan.tabs.size(); ++i)
        if (!lastTemplate.isEmpty() && scan.tabs[i].name == lastTemplate)
            selected = i;
    if (selected >= 0)
        tabTemplates->setCurrentIndex(selected);
    // A tab bar not shown yet does not tell its layout that its height changed.
    tabTemplates->updateGeometry();
    m_reloading = false;
    // With no category tabs the files of the root folder itself are listed.
    listFolder(selected >= 0 ? m_tabPaths[selected] : m_root);
    QApplication::restoreOverrideCursor();
}

void TNewDialog::listFolder(const QString& folder)
{
    lvwTemplates->clear();
    // t.image is used as an index into this array, so it must be 0 or 1.
    const QIcon icons[] = {style()->standardIcon(QStyle::SP_FileIcon),
                           style()->standardIcon(QStyle::SP_FileDialogDetailedView)};
    for (const TTemplateItem& t : TTemplateStore::ListFiles(folder)) {
        // Giving the list as parent inserts the item, so there is no addItem() call.
        auto* item = new QListWidgetItem(icons[t.image], t.caption, lvwTemplates);
        item->setData(Qt::UserRole, t.path);
        item->setToolTip(QFileInfo(t.path).fileName());
    }
    // Nothing is selected after a refill, so this empties the description of the earlier folder.
    showDescription();
}

void TNewDialog::showDescription()
{
    // Single selection mode means the list holds one item at most, so first() is the selected one.
    const QList<QListWidgetItem*> items = lvwTemplates->selectedItems();
    if (items.isEmpty()) {
        lblDescription->clear();
        return;
    }
    lblDescription->setText(
        TTemplateStore::DescriptionOfFile(items.first()->data(Qt::UserRole).toString(), items.first()->text()));
}

QString TNewDialog::SelectedFile() const
{
    const QList<QListWidgetItem*> items = lvwTemplates->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

bool TNewDialog::InsertInCurrentEditor() const { return radiCurEditor->isChecked(); }

// Names follow the tab order, so a tab's index is also its index in the template form's category
// box; runTemplateForm() relies on that.
QStringList TNewDialog::categoryNames() const
{
    QStringList names;
    for (int i = 0; i < tabTemplates->count(); ++i)
        names << tabTemplates->tabText(i);
    // The form is offered one category even when there are no tabs.
    if (names.isEmpty())
        names << TTemplateStore::GeneralName();
    return names;
}

void TNewDialog::sppAddCategoryClick()
{
    TformNewCategory form(this);
    form.TemplatePath = m_root;
    RunForm(form);
    // DOK is tested, not the result of RunForm, because the form sets it only after the folder was
    // created.
    if (form.DOK)
        Reload();
}

void TNewDialog::sppAddTemplateClick() { runTemplateForm(false); }

void TNewDialog::sppEditTemplateClick() { runTemplateForm(true); }

// Adds or edits with the same form. An edit needs a selected item; a new template does not.
void TNewDialog::runTemplateForm(bool edit)
{
    const QList<QListWidgetItem*> items = lvwTemplates->selectedItems();
    if (edit && items.isEmpty())
        return;
    // Modal also for an edit, so the form cannot outlive this dialog with the user's edits.
    TformManageTemplates form(this);
    form.EditTmp = edit;
    form.Categories = categoryNames();
    form.TemplatePath = m_root;
    if (edit) {
        // Without tabs currentIndex() is -1; it becomes 0, which matches the single fallback name
        // from categoryNames().
        form.TemplateCategoryIndex = qMax(0, tabTemplates->currentIndex());
        form.TemplateName = items.first()->text();
        form.TemplateFileName = items.first()->data(Qt::UserRole).toString();
    }
    // The fields must be set by now, because the form copies them into its controls when it is
    // first shown.
    RunForm(form);
    // Reload() clears the list and deletes its items, so the pointers in `items` must not be used
    // after it.
    if (form.DOK)
        Reload();
}

void TNewDialog::sppDeleteTemplateClick()
{
    const QList<QListWidgetItem*> items = lvwTemplates->selectedItems();
    if (items.isEmpty())
        return;
    if (!Confirm(tr("Are you sure to delete the template ") + items.first()->text() + QStringLiteral(" ?")))
        return;
    QString error;
    // On failure the list is left as it was and the store's error text is shown.
    if (!TTemplateStore::DeleteTemplate(items.first()->data(Qt::UserRole).toString(), &error)) {
        ShowErrorReport(error);
        return;
    }
    Reload();
}

// accept(), reject() and the window's close button all lead here, so tab and size are saved after
// a cancel too.
void TNewDialog::done(int result)
{
    TMyReg reg;
    if (reg.OpenKey(TemplatesMainKey, true)) {
        // Without tabs the name stored earlier is kept.
        if (tabTemplates->count() > 0)
            reg.WriteString(QStringLiteral("LastTemplate"), tabTemplates->tabText(tabTemplates->currentIndex()));
        reg.WriteInteger(QStringLiteral("NewWidth"), width());
        reg.WriteInteger(QStringLiteral("NewHeight"), height());
    }
    // The base class hides the dialog, so it comes after the size has been read.
    QDialog::done(result);
}

// --- TformManageTemplates -----------------------------------------------------------------------

TformManageTemplates::TformManageTemplates(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formManageTemplates"));
    setWindowTitle(tr("New Template"));
    auto* group = named(new QGroupBox(tr("Template"), this), "grpTemplate");
    edTmpName = named(new QLineEdit(group), "edTmpName");
    coboTmpCategory = named(new QComboBox(group), "coboTmpCategory");
    auto* form = new QFormLayout(group);
    form->addRow(tr("Name"), edTmpName);
    form->addRow(tr("Category"), coboTmpCategory);
    auto* source = named(new QGroupBox(tr("Template source"), this), "grpTemplateSource");
    fraSQL = named(new TframeecSQL(source), "fraSQL");
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(fraSQL);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(source, 1);
    layout->addLayout(okCancelRow(this, &TformManageTemplates::btnOkClick));
    resize(600, 450);
    // Both calls prepare the editor frame once per form; the template's text follows later, in
    // Prepare().
    fraSQL->InitAutoComplet();
    fraSQL->InitEditorCharset();
}

// May be called before the form is shown; showEvent() then leaves the controls alone.
void TformManageTemplates::Prepare()
{
    m_prepared = true;
    coboTmpCategory->clear();
    coboTmpCategory->addItems(Categories);
    if (EditTmp) {
        setWindowTitle(tr("Edit Template ") + TemplateName);
        edTmpName->setText(TemplateName);
        // Name and category are locked in an edit, so Ok saves under the pair the form was opened
        // with.
        edTmpName->setEnabled(false);
        coboTmpCategory->setCurrentIndex(TemplateCategoryIndex);
        coboTmpCategory->setEnabled(false);
        QString text, error;
        if (!TTemplateStore::ReadTemplate(TemplateFileName, text, &error))
            ShowErrorReport(error);
        fraSQL->SynecSQL->SetText(text, false);
    } else {
        setWindowTitle(tr("New Template"));
        if (coboTmpCategory->count() > 0)
            coboTmpCategory->setCurrentIndex(0);
    }
}

void TformManageTemplates::showEvent(QShowEvent* event)
{
    // A window can receive show events more than once, for instance when restored after being
    // minimised. Filling again would overwrite what the user typed.
    if (!m_prepared)
        Prepare();
    QDialog::showEvent(event);
}

void TformManageTemplates::btnOkClick()
{
    QString error;
    // A blank category falls back to the general one, so a category name is passed even when the
    // box has no entries.
    const QString category =
        coboTmpCategory->currentText().isEmpty() ? TTemplateStore::GeneralName() : coboTmpCategory->currentText();
    if (!TTemplateStore::SaveTemplate(TemplatePath, category, edTmpName->text(), fraSQL->SynecSQL->Text(), &error)) {
        ShowErrorReport(error);
        return;
    }
    // Set only after the text was saved; the caller rescans the folders on it.
    DOK = true;
    accept();
}

// --- TformNewCategory ---------------------------------------------------------------------------

TformNewCategory::TformNewCategory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formNewCategory"));
    setWindowTitle(tr("New Template Category"));
    auto* group = named(new QGroupBox(tr("Category"), this), "grpCategory");
    edCategory = named(new QLineEdit(group), "edCategory");
    auto* form = new QFormLayout(group);
    form->addRow(tr("Name"), edCategory);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(okCancelRow(this, &TformNewCategory::btnOkClick));
}

void TformNewCategory::btnOkClick()
{
    const QString name = edCategory->text();
    // An empty name is ignored without a message, and the form stays open for another try.
    if (name.isEmpty())
        return;
    QString error;
    if (!TTemplateStore::CreateCategory(TemplatePath, name, &error)) {
        ShowErrorReport(tr("Category ") + name + tr(" failed with error : ") + error);
        return;
    }
    // Reached only when the folder was created, which makes the caller rebuild its tabs.
    DOK = true;
    accept();
}
