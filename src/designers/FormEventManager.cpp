/*
 * Edits one database event and turns the inputs into a CREATE or ALTER statement. Definition
 * gathers the widgets into a TEventDef, Statement has EventSql build the text from it, and both
 * the Source tab and the Ok button use that text, so the preview matches what would run.
 * FEditEvent chooses between creating and altering. For an existing event, call setDdb, then
 * setDEvent, then setDEditEvent(true), because the last one loads at once with the two names. A
 * successful Ok leaves the dialog open in alter mode.
 */
#include "designers/FormEventManager.h"

#include "designers/ObjectDialogForms.h"
#include "editor/QueryHelpers.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

// A null time becomes an empty string, which loadEvent takes to mean that this part of the
// schedule is not set.
QString timeText(const TField& field)
{
    return field.IsNull() ? QString() : TObjectDialogSql::EventTimeText(field.AsDateTime());
}

} // namespace

TfrmEventManager::TfrmEventManager(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEventManager"));
    setWindowTitle(QStringLiteral("Event Manager"));
    cxpacoEvent = new QTabWidget(this);
    cxpacoEvent->setObjectName(QStringLiteral("cxpacoEvent"));
    auto* general = new QWidget(cxpacoEvent);

    auto* info = new QGroupBox(QStringLiteral("Event info"), general);
    cxEventName = edit(info, "cxEventName", QString());
    cxchkEnabled = check(info, "cxchkEnabled", QStringLiteral("Enabled"), true);
    cxmemoComment = new QPlainTextEdit(info);
    cxmemoComment->setObjectName(QStringLiteral("cxmemoComment"));
    cxmemoComment->setMaximumHeight(60);
    cxchkCompletion = check(info, "cxchkCompletion", QStringLiteral("On completion not preserve"), true);
    auto* infoForm = new QFormLayout(info);
    infoForm->addRow(QStringLiteral("Name"), cxEventName);
    infoForm->addRow(QString(), cxchkEnabled);
    infoForm->addRow(QStringLiteral("Comment"), cxmemoComment);
    infoForm->addRow(QString(), cxchkCompletion);

    auto* schedule = new QGroupBox(QStringLiteral("Schedule"), general);
    cxrdiAt = new QRadioButton(QStringLiteral("At"), schedule);
    cxrdiAt->setObjectName(QStringLiteral("cxrdiAt"));
    cxrdiAt->setChecked(true);
    cxedCurrent = edit(schedule, "cxedCurrent", QStringLiteral("CURRENT_TIMESTAMP"));
    cxedinterval = edit(schedule, "cxedinterval", QStringLiteral("1"));
    cxcoboInterval = new QComboBox(schedule);
    cxcoboInterval->setObjectName(QStringLiteral("cxcoboInterval"));
    // The blank first entry lets a one-time event go without an interval unit. The list for
    // repeating events has no such entry.
    cxcoboInterval->addItem(QString());
    cxcoboInterval->addItems(TObjectDialogSql::IntervalUnits());
    cxradiEvery = new QRadioButton(QStringLiteral("Every"), schedule);
    cxradiEvery->setObjectName(QStringLiteral("cxradiEvery"));
    cxeditEvery = edit(schedule, "cxeditEvery", QStringLiteral("1"));
    cxcoboEvery = new QComboBox(schedule);
    cxcoboEvery->setObjectName(QStringLiteral("cxcoboEvery"));
    cxcoboEvery->addItems(TObjectDialogSql::IntervalUnits());
    cxchkstart = check(schedule, "cxchkstart", QStringLiteral("Start"), false);
    cxedStart = edit(schedule, "cxedStart", QStringLiteral("CURRENT_TIMESTAMP"));
    cxchkEnd = check(schedule, "cxchkEnd", QStringLiteral("End"), false);
    cxedEnd = edit(schedule, "cxedEnd", QStringLiteral("CURRENT_TIMESTAMP + 1"));
    auto* grid = new QGridLayout(schedule);
    grid->addWidget(cxrdiAt, 0, 0);
    grid->addWidget(cxedCurrent, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("+ INTERVAL"), schedule), 1, 0);
    grid->addWidget(cxedinterval, 1, 1);
    grid->addWidget(cxcoboInterval, 1, 2);
    grid->addWidget(cxradiEvery, 2, 0);
    grid->addWidget(cxeditEvery, 2, 1);
    grid->addWidget(cxcoboEvery, 2, 2);
    grid->addWidget(cxchkstart, 3, 0);
    grid->addWidget(cxedStart, 3, 1, 1, 2);
    grid->addWidget(cxchkEnd, 4, 0);
    grid->addWidget(cxedEnd, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* definition = new QGroupBox(QStringLiteral("Definition"), general);
    fraDefinition = new TframeecSQL(definition);
    fraDefinition->setObjectName(QStringLiteral("fraDefinition"));
    fraDefinition->InitAutoComplet();
    fraDefinition->InitEditorCharset();
    auto* definitionLayout = new QVBoxLayout(definition);
    definitionLayout->addWidget(fraDefinition);

    auto* top = new QHBoxLayout;
    top->addWidget(info, 1);
    top->addWidget(schedule, 1);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(top);
    generalLayout->addWidget(definition, 1);
    cxpacoEvent->addTab(general, QStringLiteral("&General"));
    // This must stay the second tab: the currentChanged handler below recognises it by index 1.
    fraSQL = ObjectDialogForms::SourceFrame(cxpacoEvent);
    cxpacoEvent->addTab(fraSQL, QStringLiteral("&Source"));

    btnOk = ObjectDialogForms::Button(this, QStringLiteral("btnOk"), QStringLiteral("Ok"));
    btnCancel = ObjectDialogForms::Button(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxpacoEvent, 1);
    layout->addLayout(ObjectDialogForms::ButtonRow({btnOk, btnCancel}));
    resize(860, 600);
    // Sets the first enabled states by hand, because the toggled signals are connected only after
    // this point.
    scheduleChanged();

    RunSql = [](const QString& sql) { return RunStatement(sql); };
    // Connecting one radio button is enough: the two share a parent and exclude each other, so
    // choosing Every also toggles At.
    connect(cxrdiAt, &QRadioButton::toggled, this, [this] { scheduleChanged(); });
    connect(cxchkstart, &QCheckBox::toggled, this, [this] { scheduleChanged(); });
    connect(cxchkEnd, &QCheckBox::toggled, this, [this] { scheduleChanged(); });
    // Ok is disabled after a successful run; an edit in one of the inputs connected below makes it
    // available again.
    const auto changed = [this] { btnOk->setEnabled(true); };
    for (QLineEdit* e : {cxEventName, cxedCurrent, cxedinterval, cxeditEvery, cxedStart, cxedEnd})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* c : {cxchkEnabled, cxchkCompletion})
        connect(c, &QCheckBox::toggled, this, changed);
    for (QComboBox* c : {cxcoboInterval, cxcoboEvery})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    connect(cxmemoComment, &QPlainTextEdit::textChanged, this, changed);
    connect(fraDefinition->SynecSQL, &QsciScintilla::textChanged, this, changed);
    // The statement is built afresh each time the Source tab is opened, so it reflects the current
    // inputs. When Statement refuses a value, its message is shown behind "-- ", which keeps the
    // tab's text a valid SQL comment.
    connect(cxpacoEvent, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 1)
            return;
        QString error;
        const QString sql = Statement(&error);
        ObjectDialogForms::ShowSource(fraSQL, sql.isEmpty() ? QStringLiteral("-- ") + error : sql);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Enables only the inputs that belong to the chosen kind of schedule. It changes no values, so
// switching between At and Every and back keeps what was typed.
void TfrmEventManager::scheduleChanged()
{
    const bool at = cxrdiAt->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cxedCurrent, cxedinterval, cxcoboInterval})
        w->setEnabled(at);
    for (QWidget* w : std::initializer_list<QWidget*>{cxeditEvery, cxcoboEvery, cxchkstart, cxchkEnd})
        w->setEnabled(!at);
    // The start and end times need both the Every schedule and their own tick. With Every chosen
    // and only Start ticked, cxedStart is open and cxedEnd stays closed.
    cxedStart->setEnabled(!at && cxchkstart->isChecked());
    cxedEnd->setEnabled(!at && cxchkEnd->isChecked());
}

void TfrmEventManager::setDEvent(const QString& name)
{
    FEvent = name;
    // The caption takes the database from Fdb at this moment, so a later setDdb does not show in
    // it.
    setWindowTitle(QStringLiteral("EVENT [") + Fdb + QLatin1Char('.') + name + QLatin1Char(']'));
}

// Passing false only clears the flag; the inputs keep their values.
void TfrmEventManager::setDEditEvent(bool edit)
{
    FEditEvent = edit;
    if (edit)
        loadEvent();
}

// Copies the event's catalogue row into the inputs. The schedule kind follows from which columns
// are filled: execute_at selects At, interval_value selects Every.
void TfrmEventManager::loadEvent()
{
    auto q = OpenQueryWithParams(TObjectDialogSql::EventLoadSql(), QStringLiteral("db"), QStringLiteral("event"), Fdb,
                                 FEvent);
    // Without an open result the inputs stay as they were, though alter mode is already set by the
    // caller.
    if (!q || !q->Active())
        return;
    for (; !q->Eof(); q->Next()) {
        const auto field = [&q](const char* name) -> TField& { return q->FieldByName(QString::fromLatin1(name)); };
        cxEventName->setText(field("event_name").AsString());
        // The name is locked because in alter mode Definition takes it from FEvent, so typing here
        // would have no effect.
        cxEventName->setEnabled(false);
        // A status other than ENABLED clears the box, which covers SLAVESIDE_DISABLED as well as
        // DISABLED.
        cxchkEnabled->setChecked(field("status").AsString() == QLatin1String("ENABLED"));
        // The box is the negation of the column: it is ticked for NOT PRESERVE and cleared for
        // PRESERVE.
        cxchkCompletion->setChecked(field("on_completion").AsString() != QLatin1String("PRESERVE"));
        cxmemoComment->setPlainText(field("event_comment").AsString());
        const QString at = timeText(field("execute_at"));
        if (!at.isEmpty()) {
            cxrdiAt->setChecked(true);
            cxedCurrent->setText(at);
            // The stored time is already the final one, so the constructor's default interval of 1
            // must not remain beside it. Index -1 makes the unit read as empty text.
            cxedinterval->clear();
            cxcoboInterval->setCurrentIndex(-1);
        }
        if (!field("interval_value").AsString().isEmpty()) {
            cxradiEvery->setChecked(true);
            // A compound value ('1 2' for DAY_HOUR) comes with its quotes.
            QString every = field("interval_value").AsString();
            // Strips one pair of quotes: '1 2' has five characters, and mid(1, 3) leaves 1 2. The
            // length test keeps a single quote character from counting as both the opening and the
            // closing one.
            if (every.size() >= 2 && every.startsWith(QLatin1Char('\'')) && every.endsWith(QLatin1Char('\'')))
                every = every.mid(1, every.size() - 2);
            cxeditEvery->setText(every);
            // A unit that is not in the list gives -1 and leaves no unit selected.
            cxcoboEvery->setCurrentIndex(cxcoboEvery->findText(field("interval_field").AsString()));
            const QString starts = timeText(field("starts"));
            // A missing start leaves the box unticked and the default text in place; the end below
            // works the same way.
            if (!starts.isEmpty()) {
                cxchkstart->setChecked(true);
                cxedStart->setText(starts);
            }
            const QString ends = timeText(field("ends"));
            if (!ends.isEmpty()) {
                cxchkEnd->setChecked(true);
                cxedEnd->setText(ends);
            }
        }
        fraDefinition->SynecSQL->SetText(field("event_definition").AsString(), false);
    }
    // The toggled signals fire only when a state really changes, so this last call settles the
    // enabled states whatever the row held.
    scheduleChanged();
}

// Reads every input, including disabled ones. The at, every, hasStart and hasEnd flags tell which
// of the values belong to the schedule.
TEventDef TfrmEventManager::Definition() const
{
    TEventDef d;
    d.db = Fdb;
    // In alter mode the statement names the event being altered.
    d.name = FEditEvent && !FEvent.isEmpty() ? FEvent : cxEventName->text();
    d.enabled = cxchkEnabled->isChecked();
    d.comment = cxmemoComment->toPlainText();
    d.notPreserve = cxchkCompletion->isChecked();
    d.at = cxrdiAt->isChecked();
    d.every = cxradiEvery->isChecked();
    d.atTime = cxedCurrent->text();
    d.intervalValue = cxedinterval->text();
    d.intervalUnit = cxcoboInterval->currentText();
    d.everyValue = cxeditEvery->text();
    d.everyUnit = cxcoboEvery->currentText();
    d.hasStart = cxchkstart->isChecked();
    d.start = cxedStart->text();
    d.hasEnd = cxchkEnd->isChecked();
    d.end = cxedEnd->text();
    d.body = fraDefinition->SynecSQL->Text();
    return d;
}

QString TfrmEventManager::Statement(QString* error) const
{
    return TObjectDialogSql::EventSql(Definition(), FEditEvent, error, ObjectDialogForms::SessionQuote);
}

// Returns true only when the statement ran. Each earlier exit leaves the mode, the names and the
// inputs untouched, so the user can correct the input and press Ok again.
bool TfrmEventManager::btnOkClick()
{
    if (cxEventName->text().isEmpty()) {
        ShowErrorReport(TObjectDialogSql::MissingName());
        return false;
    }
    // Trimming makes a body of nothing but spaces or line breaks count as missing.
    if (fraDefinition->SynecSQL->Text().trimmed().isEmpty()) {
        ShowErrorReport(TObjectDialogSql::MissingEventSource());
        return false;
    }
    QString error;
    const QString sql = Statement(&error);
    // An empty statement is the sign of a refused value, and the reason is then in error.
    if (sql.isEmpty()) {
        ShowErrorReport(error);
        return false;
    }
    if (!RunSql(sql))
        return false;
    // A new event created without a given database went into the session's current one, so that
    // name is remembered for the later ALTER. Fdb has to be set before setDEvent, which puts it in
    // the caption.
    if (Fdb.isEmpty() && FEvent.isEmpty()) {
        TMyConnection* session = QueryHelperSession();
        Fdb = session ? session->Database() : QString();
        setDEvent(cxEventName->text());
    }
    // From here on Ok alters the event just created instead of creating it a second time. The name
    // is locked for the same reason, and Ok waits for the next edit.
    FEditEvent = true;
    cxEventName->setEnabled(false);
    btnOk->setEnabled(false);
    return true;
}
