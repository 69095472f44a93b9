/*
 * Lets the user edit a grid's filter as free text, helped by controls that compose single
 * conditions. OpenAdvancedFilter drives it: it sets the table and the escape mode, loads the field
 * names, hands over the current clause and, after OK, passes the criteria text to the frame. The
 * criteria editor is the one place where the result lives; the add buttons, Open and Clear change
 * it, and FilterText reads it. The SQL itself is composed by TFilterBuilder, so this code only
 * collects the choices and shows messages.
 */
#include "data/FilterBuilderForm.h"

#include "data/BlobViewer.h"
#include "data/FilterBuilder.h"
#include "data/FrameData.h"
#include "data/GridSql.h"
#include "driver/DriverErrors.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Returns the widget it was given, with its own type, so that creating, naming and storing fit in
// one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString fileFilter()
{
    return TBlobView::DialogFilter(QStringLiteral(
        "SQL scripts and projects (*.sql *.myprj)|*.sql;*.myprj|SQL files (*.sql)|*.sql|XML files (*.xml)|*.xml|"
        "PHP files (*.php)|*.php|HTML files (*.html)|*.html|Java files (*.java)|*.java|Plain text files (*.txt)|*.txt|"
        "All files|*.*"));
}
} // namespace

// Builds the page, sets the default file and message functions and connects the buttons. The
// widgets have parents or are put into layouts that give them one, so Qt deletes them with the
// dialog.
Tformadvfilterbuilder::Tformadvfilterbuilder(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formadvfilterbuilder"));
    setWindowTitle(tr("Advanced filter builder"));
    auto* pages = named(new QTabWidget(this), "pcFilter");
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabFilter"));
    pages->addTab(page, tr("Filter"));

    auto* general = named(new QGroupBox(tr("&General"), page), "grpGeneral");
    cxcoboFields = named(new QComboBox(general), "cxcoboFields");
    cxcoboCondition = named(new QComboBox(general), "cxcoboCondition");
    cxcoboCondition->addItems({"=", "<>", ">", ">=", "<", "<=", "LIKE", "BETWEEN", "IS NOT NULL", "IS NULL"});
    cxcoboType = named(new QComboBox(general), "cxcoboType");
    // TFilterBuilder compares these words literally, so they are not translated. A type it does
    // not know would be written as a plain string literal.
    cxcoboType->addItems({"Integer", "Float", "String", "Date", "Char"});
    cxcoboType->setCurrentText(QStringLiteral("String"));
    cxEditValue = named(new QLineEdit(general), "cxEditValue");
    auto* generalForm = new QFormLayout(general);
    generalForm->addRow(tr("Name"), cxcoboFields);
    generalForm->addRow(tr("Condition"), cxcoboCondition);
    generalForm->addRow(tr("Type"), cxcoboType);
    generalForm->addRow(tr("Value"), cxEditValue);
    auto* btnAdd = named(new QPushButton(tr("Add to filter"), general), "btnAdd");
    auto* btnAnd = named(new QPushButton(tr("AND into filter"), general), "btnAnd");
    auto* btnOr = named(new QPushButton(tr("OR into filter"), general), "btnOr");
    auto* btnClear = named(new QPushButton(tr("Clear filter"), general), "btnClearFilter");
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnAnd, btnOr, btnClear}) {
        // Buttons in a QDialog are auto-default unless told otherwise and would take over Enter
        // when focused. Switching it off here and for the lower buttons leaves Enter to Ok.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    generalForm->addRow(row);

    auto* options = named(new QGroupBox(tr("Options"), page), "grpOptions");
    cxchkFormat = named(new QCheckBox(tr("Format column types"), options), "cxchkFormat");
    cxchkFormat->setChecked(true);
    cxcoboDate = named(new QComboBox(options), "cxcoboDate");
    // Editable, so a DATE_FORMAT pattern outside the list can be typed.
    cxcoboDate->setEditable(true);
    cxcoboDate->addItems({"%m/%d/%Y", "%m/%Y", "%Y", "%m", "%d"});
    cxchkGridFilters = named(new QCheckBox(tr("Clear grid filters"), options), "cxchkGridFilters");
    cxchkGridFilters->setChecked(true);
    auto* optionsForm = new QFormLayout(options);
    optionsForm->addRow(cxchkFormat);
    optionsForm->addRow(tr("Date format"), cxcoboDate);
    optionsForm->addRow(cxchkGridFilters);

    auto* criteria = named(new QGroupBox(tr("Criteria"), page), "grpCriteria");
    synTxt = named(new QPlainTextEdit(criteria), "synTxt");
    auto* criteriaLayout = new QVBoxLayout(criteria);
    criteriaLayout->addWidget(synTxt);

    auto* top = new QHBoxLayout;
    top->addWidget(general, 3);
    top->addWidget(options, 2);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(top);
    pageLayout->addWidget(criteria, 1);

    auto* btnOpen = named(new QPushButton(tr("Open"), this), "btnOpen");
    auto* btnSaveAs = named(new QPushButton(tr("Save as"), this), "btnSaveAs");
    auto* btnCancel = named(new QPushButton(tr("&Cancel"), this), "btnCancel");
    auto* btnOk = named(new QPushButton(tr("&Ok"), this), "btnOk");
    for (QPushButton* b : {btnOpen, btnSaveAs, btnCancel})
        b->setAutoDefault(false);
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnSaveAs);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    // Returns an empty string when the user cancels, which both callers take as "do nothing".
    // Being a member function object, it can be replaced without touching the click handlers.
    AskFileName = [this](bool save) {
        if (!save)
            return QFileDialog::getOpenFileName(this, tr("Open"), QString(), fileFilter());
        // A dialog object is used for saving because the static getSaveFileName has no default
        // suffix. Here a name typed without an extension gets "sql".
        QFileDialog dialog(this, tr("Save as"), QString(), fileFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };
    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnAnd, &QPushButton::clicked, this, [this] { btnAndClick(); });
    connect(btnOr, &QPushButton::clicked, this, [this] { btnOrClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { btnSaveAsClick(); });
    // OK only closes the dialog. The caller reads the criteria after exec returns, while the
    // dialog object still exists.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// DOrder is overwritten on each call and becomes empty when the clause has no order part. The
// condition is added below any text already in the editor, and an empty one adds no line.
void Tformadvfilterbuilder::SetDWhere(const QString& clause)
{
    QString condition;
    TFilterBuilder::SplitClause(clause, &condition, &DOrder);
    if (!condition.isEmpty())
        synTxt->appendPlainText(condition);
}

// The old names are dropped first, so without a connection or a table the list ends up empty.
// DTable must be set before the call, and already quoted, because it goes into the statement as it
// is.
void Tformadvfilterbuilder::LoadFields(TMyConnection* session)
{
    cxcoboFields->clear();
    if (!session || !session->Connected() || DTable.isEmpty())
        return;
    try {
        TMyQuery q(session);
        q.SetParamCheck(false);
        q.SetErrorEvent(false);
        q.SetSQL(QStringLiteral("show fields FROM ") + DTable);
        q.Open();
        // The first column of "show fields" is the field's name.
        for (; !q.Eof(); q.Next())
            cxcoboFields->addItem(q.Fields()[0].AsString());
    } catch (const EDatabaseError&) {
        // A failure halfway through would leave some of the names; the partial list is dropped so
        // that it can't pass for the whole table.
        cxcoboFields->clear();
    }
    cxcoboType->setCurrentText(QStringLiteral("String"));
}

// Reads the controls without changing them. Field "price", condition ">=", type "Integer" and
// value "10" give `price` >= 10; with the format box off the result is just 10.
QString Tformadvfilterbuilder::Condition() const
{
    return TFilterBuilder::Compose(cxcoboFields->currentText(), cxcoboCondition->currentText(), cxcoboType->currentText(),
                                   cxEditValue->text(), cxcoboDate->currentText(), cxchkFormat->isChecked(), m_nbe);
}

// Shared by the three add buttons; `how` is a TFilterBuilder::Join value passed as an int and cast
// back below.
void Tformadvfilterbuilder::append(int how)
{
    // A field is needed only when the condition is composed from it. With formatting off, the
    // value text is the whole condition and may be added without one.
    if (cxchkFormat->isChecked() && cxcoboFields->currentText().isEmpty()) {
        ShowMessage(tr("Choose a field first."));
        return;
    }
    const QString criteria = TFilterBuilder::Append(synTxt->toPlainText(), Condition(), TFilterBuilder::Join(how));
    // Replaces the whole text, which also clears the editor's undo history, so an added condition
    // can't be taken back with Undo.
    synTxt->setPlainText(criteria);
    // The field, the condition and the value are reset for the next entry, while the type and the
    // date format stay. With formatting on, a field must be chosen again before the next add.
    cxcoboFields->setCurrentIndex(-1);
    cxcoboCondition->setCurrentIndex(-1);
    cxEditValue->clear();
}

void Tformadvfilterbuilder::btnAddClick() { append(int(TFilterBuilder::Join::Add)); }
void Tformadvfilterbuilder::btnAndClick() { append(int(TFilterBuilder::Join::And)); }
void Tformadvfilterbuilder::btnOrClick() { append(int(TFilterBuilder::Join::Or)); }
void Tformadvfilterbuilder::btnClearClick() { synTxt->clear(); }

// The file replaces the criteria entirely and is read as UTF-8. A cancelled dialog or a failed
// read leaves the editor as it was.
void Tformadvfilterbuilder::btnOpenClick()
{
    const QString path = AskFileName(false);
    QByteArray bytes;
    QString error;
    if (path.isEmpty())
        return;
    if (!TBlobView::ReadFileBytes(path, bytes, &error))
        ShowMessage(error);
    else
        synTxt->setPlainText(QString::fromUtf8(bytes));
}

// Saves what FilterText returns, not the raw editor text, so the lines end with CR LF and criteria
// of blanks alone give no content.
void Tformadvfilterbuilder::btnSaveAsClick()
{
    const QString path = AskFileName(true);
    QString error;
    if (!path.isEmpty() && !TBlobView::WriteFileBytes(path, FilterText().toUtf8(), &error))
        ShowMessage(error);
}

QString Tformadvfilterbuilder::FilterText() const { return TFilterBuilder::FilterText(synTxt->toPlainText()); }
bool Tformadvfilterbuilder::ClearGridFilters() const { return cxchkGridFilters->isChecked(); }

// Runs the dialog modally on the frame's table. The steps before exec depend on each other: DTable
// comes before LoadFields, and the escape mode before any condition is composed.
void OpenAdvancedFilter(TframeData* frame)
{
    if (frame->DTABLENAME().isEmpty()) {
        QMessageBox::information(frame, Tformadvfilterbuilder::tr("Advanced filter builder"),
                                 Tformadvfilterbuilder::tr("The advanced filter works on a table's grid."));
        return;
    }
    Tformadvfilterbuilder builder(frame);
    builder.DTable = frame->DTABLENAME();
    TMyConnection* session = frame->connection();
    // Without a connection the mode keeps its default, in which backslashes count as escapes.
    if (session && session->Connected())
        builder.SetNoBackslashEscapes(session->NoBackslashEscapes());
    // No query is sent while the frame is busy. The dialog still opens, but its field list is
    // empty, so conditions can only be typed or added unformatted.
    if (!frame->busy())
        builder.LoadFields(session);
    // The builder edits the condition; the column filters stay the grid's own.
    TGridSql clause = frame->gridSql();
    // Works on a local TGridSql. The condition is read before clearFilter and set again after it,
    // so the clause line is built with the condition whatever the clearing removes.
    const QString condition = clause.condition();
    clause.clearFilter();
    clause.setCondition(condition);
    builder.SetDWhere(clause.clauseLine());
    // Anything but OK leaves the grid's filter alone. After OK, empty criteria make the last
    // argument true even when the "Clear grid filters" box is off.
    if (builder.exec() != QDialog::Accepted)
        return;
    // The order is kept by the grid itself (DOrder is the same text).
    frame->applyAdvancedFilter(builder.FilterText(), builder.FilterText().isEmpty() || builder.ClearGridFilters());
}
