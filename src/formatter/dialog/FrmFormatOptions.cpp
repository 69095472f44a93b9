/*
 * Builds the modal dialog in which a user edits the formatter's settings, and moves those settings
 * between its widgets and a FormatterConfig. The constructor creates the widgets first, then loads
 * a configuration file, or a fallback when that fails, and shows it through setConfig. A tree on
 * the left picks one of three stacked pages by position. Radio buttons and combo boxes stand for
 * plain numbers, so the order in which their choices are listed is part of the stored format. Ok
 * gathers the widgets back through config and saves them to the dialog's own path; the dialog
 * closes only once that has succeeded.
 */
#include "formatter/dialog/FrmFormatOptions.h"

#include "formatter/PLSQLFormatter.h"
#include "platform/AppPaths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The range also guards loading: QSpinBox clamps setValue, so a number outside low..high from a
// file shows as the nearest bound, and config() then returns that bound.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The index of an entry is the number config() stores and setConfig() restores, so new entries
// belong at the end of the list; inserting one earlier would change the meaning of saved values.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(entries);
    c->setCurrentIndex(0);
    return c;
}

/// A group of radio buttons with the ids 0, 1, ...; the group can also show none checked.
QButtonGroup* radios(QWidget* parent, QLayout* layout, const QList<QPair<QString, QString>>& buttons)
{
    // Ids follow the order of the list, and checkedId() hands them straight to the configuration.
    // With the three comma buttons, Trailing is 0, Leading 1 and Leading CDM Style 2; reordering
    // the list would make saved numbers select other buttons.
    auto* group = new QButtonGroup(parent);
    int id = 0;
    for (const auto& b : buttons) {
        auto* r = new QRadioButton(b.second, parent);
        r->setObjectName(b.first);
        group->addButton(r, id++);
        layout->addWidget(r);
    }
    return group;
}

// Checks the button with the given id and clears the others. An exclusive group refuses to uncheck
// its checked button, so exclusivity is lifted for the loop and put back after it. An id that no
// button has, such as -1, therefore leaves the group with nothing checked instead of keeping the
// old choice, and checkedId() then returns -1.
void setRadio(QButtonGroup* group, int id)
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

// Shared by the style boxes of the Operators and Statements pages: Wrapped is stored as 0, Stacked
// as 1. The captions themselves are not stored.
QStringList styles()
{
    return {QStringLiteral("Wrapped"), QStringLiteral("Stacked")};
}

QStringList aligns()
{
    return {QStringLiteral("Left"), QStringLiteral("Rigt")};
}

// Takes a layout that has no parent yet. setLayout gives it to the group box and moves the widgets
// already in it under that box, so the parent they were created with serves only until this call.
QGroupBox* box(QWidget* parent, const QString& caption, QLayout* layout)
{
    auto* g = new QGroupBox(caption, parent);
    g->setLayout(layout);
    return g;
}

// Puts a caption to the left of a control. The control becomes a child of the returned holder,
// while the caller's pointer to it stays valid for config() and setConfig(). The zero margins keep
// these rows flush with controls added to the same layout directly.
QWidget* labelled(QWidget* parent, const char* caption, QWidget* control)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QString::fromLatin1(caption), w));
    l->addWidget(control);
    return w;
}

// Builds one box of letter-case choices in row 1 of the grid and returns its group. Object names
// are the prefix plus a letter, so "rbKeywords" gives rbKeywordsU, rbKeywordsL, rbKeywordsI and
// rbKeywordsN, with the ids 0 to 3 in that order.
QButtonGroup* caseGroup(QWidget* parent, QGridLayout* grid, int column, const char* caption,
                        const char* prefix)
{
    auto* layout = new QVBoxLayout;
    const QString p = QString::fromLatin1(prefix);
    QButtonGroup* g = radios(parent, layout,
                             {{p + u'U', QStringLiteral("Upper")},
                              {p + u'L', QStringLiteral("Lower")},
                              {p + u'I', QStringLiteral("Caps")},
                              {p + u'N', QStringLiteral("Same")}});
    grid->addWidget(box(parent, QString::fromLatin1(caption), layout), 1, column);
    return g;
}

} // namespace

// The path is both read here and written on Ok; the fallback path is only read. The widgets must
// all exist before the tree's first selection and setConfig at the end, because both use them
// through the member pointers.
TfrmFormatOptions::TfrmFormatOptions(QWidget* owner, const QString& path, const QString& fallbackPath)
    : QDialog(owner), fPath(path)
{
    setObjectName(QStringLiteral("frmFormatOptions"));
    setWindowTitle(QStringLiteral("Formatter Options"));
    setModal(true);

    tvOptions = new QTreeWidget(this);
    tvOptions->setObjectName(QStringLiteral("tvOptions"));
    tvOptions->setHeaderHidden(true);
    // The order must match the order in which pages are added to pcOptions, since tvOptionsChange
    // uses an entry's position as the page index.
    for (const char* entry : {"General", "Operators", "Statements"})
        tvOptions->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(entry))));
    tvOptions->setMaximumWidth(160);

    paAlign = new QWidget(this);
    paAlign->setObjectName(QStringLiteral("paAlign"));
    pcOptions = new QStackedWidget(paAlign);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    (new QVBoxLayout(paAlign))->addWidget(pcOptions);

    // General.
    paOthers = new QWidget(pcOptions);
    paOthers->setObjectName(QStringLiteral("paOthers"));
    {
        auto* grid = new QGridLayout(paOthers);
        auto* tabs = new QVBoxLayout;
        eTabSize = spin(paOthers, "eTabSize", FormatterConfig::MinTabSize, FormatterConfig::MaxTabSize);
        tabs->addWidget(labelled(paOthers, "Tab size", eTabSize));
        // These two buttons have no QButtonGroup. They exclude each other through the
        // auto-exclusive default of QRadioButton, which works among siblings, so they have to stay
        // under one parent.
        rbUseSpaces = new QRadioButton(QStringLiteral("Insert Spaces"), paOthers);
        rbUseSpaces->setObjectName(QStringLiteral("rbUseSpaces"));
        rbUseTabs = new QRadioButton(QStringLiteral("Insert Tabs"), paOthers);
        rbUseTabs->setObjectName(QStringLiteral("rbUseTabs"));
        tabs->addWidget(rbUseSpaces);
        tabs->addWidget(rbUseTabs);
        grid->addWidget(box(paOthers, QStringLiteral("Tabs"), tabs), 0, 0);

        auto* margins = new QVBoxLayout;
        eRightMargin = spin(paOthers, "eRightMargin", FormatterConfig::MinMargin, FormatterConfig::MaxMargin);
        eCommentMargin = spin(paOthers, "eCommentMargin", FormatterConfig::MinMargin, FormatterConfig::MaxMargin);
        margins->addWidget(labelled(paOthers, "Right Margin", eRightMargin));
        margins->addWidget(labelled(paOthers, "Comment Margin", eCommentMargin));
        grid->addWidget(box(paOthers, QStringLiteral("Margins"), margins), 0, 1);

        auto* indenting = new QVBoxLayout;
        eIndentSize = spin(paOthers, "eIndentSize", FormatterConfig::MinIndentSize, FormatterConfig::MaxIndentSize);
        indenting->addWidget(labelled(paOthers, "Indent Size", eIndentSize));
        cbThen = check(paOthers, "cbThen", "Position the THEN on the same line");
        cbLoop = check(paOthers, "cbLoop", "Position the LOOP on the same line");
        cbIsAs = check(paOthers, "cbIsAs", "Position the IS or AS on the same line");
        indenting->addWidget(cbThen);
        indenting->addWidget(cbLoop);
        indenting->addWidget(cbIsAs);
        // Spans columns 2 to 4, so that this row is as wide as the five letter-case boxes in
        // columns 0 to 4 below it.
        grid->addWidget(box(paOthers, QStringLiteral("Indenting"), indenting), 0, 2, 1, 3);

        grpKeywords = caseGroup(paOthers, grid, 0, "Keywords", "rbKeywords");
        grpBuiltins = caseGroup(paOthers, grid, 1, "Built-ins", "rbBuiltins");
        grpPackages = caseGroup(paOthers, grid, 2, "Built-in packages", "rbPackages");
        grpOthers = caseGroup(paOthers, grid, 3, "Others", "rbOthers");
        grpExceptions = caseGroup(paOthers, grid, 4, "Exceptions", "rbExceptions");
    }
    auto* tsGeneral = new QWidget(pcOptions);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    (new QVBoxLayout(tsGeneral))->addWidget(paOthers);
    // Page 0, the counterpart of the tree's "General" entry.
    pcOptions->addWidget(tsGeneral);

    // Operators.
    paOperators = new QWidget(pcOptions);
    paOperators->setObjectName(QStringLiteral("paOperators"));
    {
        auto* grid = new QGridLayout(paOperators);
        auto* vars = new QVBoxLayout;
        // Compact gets id 0 and Fixed id 1; the parameter and assignment groups further down use
        // the same numbering.
        grpVars = radios(paOperators, vars,
                         {{QStringLiteral("rbVarsCompact"), QStringLiteral("Alignment Compact")},
                          {QStringLiteral("rbVarsFixed"), QStringLiteral("Alignment Fixed")}});
        grid->addWidget(box(paOperators, QStringLiteral("Variable declarations"), vars), 0, 0);

        auto* args = new QVBoxLayout;
        grpArgs = radios(paOperators, args,
                         {{QStringLiteral("rbArgsCompact"), QStringLiteral("Alignment Compact")},
                          {QStringLiteral("rbArgsFixed"), QStringLiteral("Alignment Fixed")}});
        selArgs = combo(paOperators, "selArgs", styles());
        args->addWidget(labelled(paOperators, "Style ", selArgs));
        grid->addWidget(box(paOperators, QStringLiteral(" Parameter declarations"), args), 0, 1);

        auto* params = new QVBoxLayout;
        grpParams = radios(paOperators, params,
                           {{QStringLiteral("rbParamsCompact"), QStringLiteral("Alignment Compact")},
                            {QStringLiteral("rbParamsFixed"), QStringLiteral("Alignment Fixed")}});
        selParams = combo(paOperators, "selParams", styles());
        params->addWidget(labelled(paOperators, "Style ", selParams));
        grid->addWidget(box(paOperators, QStringLiteral(" Parameters"), params), 0, 2);

        auto* parens = new QVBoxLayout;
        selFunParams = combo(paOperators, "selFunParams", styles());
        parens->addWidget(labelled(paOperators, "Style ", selFunParams));
        cbSpaceInside = check(paOperators, "cbSpaceInside", "Space Inside");
        cbSpaceBefore = check(paOperators, "cbSpaceBefore", "Space Before");
        parens->addWidget(cbSpaceInside);
        parens->addWidget(cbSpaceBefore);
        grid->addWidget(box(paOperators, QStringLiteral("Parentheses"), parens), 1, 0);

        auto* commas = new QVBoxLayout;
        grpComma = radios(paOperators, commas,
                          {{QStringLiteral("rbCommaTrailing"), QStringLiteral("Trailing")},
                           {QStringLiteral("rbCommaLeading"), QStringLiteral("Leading")},
                           {QStringLiteral("rbCommaLeadingCDM"), QStringLiteral("Leading CDM Style")}});
        grid->addWidget(box(paOperators, QStringLiteral("Commas"), commas), 1, 1);

        auto* bools = new QVBoxLayout;
        selBoolStyle = combo(paOperators, "selBoolStyle", styles());
        selBoolAlign = combo(paOperators, "selBoolAlign", aligns());
        bools->addWidget(labelled(paOperators, "Style ", selBoolStyle));
        bools->addWidget(labelled(paOperators, "Arrangement Operators", selBoolAlign));
        grid->addWidget(box(paOperators, QStringLiteral("AND and OR"), bools), 1, 2);
    }
    auto* tsOperators = new QWidget(pcOptions);
    tsOperators->setObjectName(QStringLiteral("tsOperators"));
    (new QVBoxLayout(tsOperators))->addWidget(paOperators);
    // Page 1, the counterpart of "Operators".
    pcOptions->addWidget(tsOperators);

    // Statements.
    paStatements = new QWidget(pcOptions);
    paStatements->setObjectName(QStringLiteral("paStatements"));
    {
        auto* grid = new QGridLayout(paStatements);
        auto* assign = new QVBoxLayout;
        grpAssign = radios(paStatements, assign,
                           {{QStringLiteral("rbAssignCompact"), QStringLiteral("Alignment Compact")},
                            {QStringLiteral("rbAssignFixed"), QStringLiteral("Alignment Fixed")}});
        grid->addWidget(box(paStatements, QStringLiteral("Assigments"), assign), 0, 0);

        // Creates the box for one kind of SQL statement and stores the new combo boxes through the
        // pointers to the members, which is why it takes QComboBox**. The third box is optional:
        // with a null "under" its name and caption are not read, as for UPDATE and DELETE.
        auto statement = [&](const char* caption, int row, int column, QComboBox** style,
                             const char* styleName, QComboBox** align, const char* alignName,
                             QComboBox** under, const char* underName, const char* underCaption) {
            auto* l = new QVBoxLayout;
            *style = combo(paStatements, styleName, styles());
            *align = combo(paStatements, alignName, aligns());
            l->addWidget(labelled(paStatements, "Style ", *style));
            l->addWidget(labelled(paStatements, "Aligned", *align));
            if (under) {
                *under = combo(paStatements, underName, styles());
                l->addWidget(labelled(paStatements, underCaption, *under));
            }
            grid->addWidget(box(paStatements, QString::fromLatin1(caption), l), row, column);
        };
        statement("SELECT/FETCH/EXECUTE ", 0, 1, &selSelectStyle, "selSelectStyle", &selSelectAlign,
                  "selSelectAlign", &selOrderStyle, "selOrderStyle", "TABLE/ORDER BY / RETURNING");
        statement("INSERT ", 1, 0, &selInsertStyle, "selInsertStyle", &selInsertAlign,
                  "selInsertAlign", &selIntoStyle, "selIntoStyle", "RETURNING and INTO");
        statement("UPDATE ", 1, 1, &selUpdateStyle, "selUpdateStyle", &selUpdateAlign,
                  "selUpdateAlign", nullptr, nullptr, nullptr);
        statement("DELETE", 2, 0, &selDeleteStyle, "selDeleteStyle", &selDeleteAlign,
                  "selDeleteAlign", nullptr, nullptr, nullptr);
    }
    auto* tsStatements = new QWidget(pcOptions);
    tsStatements->setObjectName(QStringLiteral("tsStatements"));
    (new QVBoxLayout(tsStatements))->addWidget(paStatements);
    // Page 2, the counterpart of "Statements".
    pcOptions->addWidget(tsStatements);

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(tvOptions);
    top->addWidget(paAlign, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);

    connect(tvOptions, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { tvOptionsChange(item); });
    // Ok does not go straight to accept(), because saving can fail and the dialog must then stay
    // open. Cancel rejects at once and writes nothing.
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Done after the connection above, so the selection runs tvOptionsChange and the tree and the
    // visible page agree from the start.
    tvOptions->setCurrentItem(tvOptions->topLevelItem(0));

    // The fallback is tried only if the first load reports failure and a fallback path was given.
    // Its result is not checked: if it fails too, the dialog opens with whatever values holds by
    // then.
    FormatterConfig values;
    if (!values.load(fPath) && !fallbackPath.isEmpty())
        values.load(fallbackPath);
    setConfig(values);
}

QString TfrmFormatOptions::userConfigPath()
{
    return TPLSQLFormatter::configurationPath(AppPaths::userConfigDir());
}

QString TfrmFormatOptions::sharedConfigPath()
{
    return TPLSQLFormatter::configurationPath(AppPaths::shareDir());
}

// Edits the user's configuration, starting from the shared one if the user's cannot be loaded.
// Saving goes to the user path, so the shared file serves only as a starting point. Blocks until
// the dialog closes.
void TfrmFormatOptions::showOptions(QWidget* owner)
{
    TfrmFormatOptions dialog(owner, userConfigPath(), sharedConfigPath());
    dialog.exec();
}

void TfrmFormatOptions::tvOptionsChange(QTreeWidgetItem* item)
{
    // Qt passes a null item when the tree no longer has a current one; the page shown then stays.
    if (!item)
        return;
    // Gives -1 for an item that is not at the top level, so a nested entry would leave the page
    // unchanged.
    const int page = tvOptions->indexOfTopLevelItem(item);
    if (page >= 0)
        pcOptions->setCurrentIndex(page);
}

// Collects the state of the widgets into a new configuration, as the reverse of setConfig. A new
// option has to be added to both: left out here, it would be saved with its FormatterConfig
// default whatever the user chose.
FormatterConfig TfrmFormatOptions::config() const
{
    FormatterConfig v;
    v.tabSize = eTabSize->value();
    v.useSpaces = rbUseSpaces->isChecked();
    v.rightMargin = eRightMargin->value();
    v.commentMargin = eCommentMargin->value();
    v.indentSize = eIndentSize->value();
    v.thenSameLine = cbThen->isChecked();
    v.loopSameLine = cbLoop->isChecked();
    v.isAsSameLine = cbIsAs->isChecked();
    // checkedId() is -1 while no button of the group is checked, so an unknown number loaded from
    // a file comes back as -1, not as its old value.
    v.caseKeywords = grpKeywords->checkedId();
    v.caseBuiltins = grpBuiltins->checkedId();
    v.casePackages = grpPackages->checkedId();
    v.caseOthers = grpOthers->checkedId();
    v.caseExceptions = grpExceptions->checkedId();
    v.varsPlace = grpVars->checkedId();
    v.argsPlace = grpArgs->checkedId();
    v.argsStyle = selArgs->currentIndex();
    v.paramsPlace = grpParams->checkedId();
    v.paramsStyle = selParams->currentIndex();
    v.funParamsStyle = selFunParams->currentIndex();
    v.spaceInside = cbSpaceInside->isChecked();
    v.spaceBefore = cbSpaceBefore->isChecked();
    v.comma = grpComma->checkedId();
    v.boolStyle = selBoolStyle->currentIndex();
    v.boolAlign = selBoolAlign->currentIndex();
    v.assignPlace = grpAssign->checkedId();
    v.selectStyle = selSelectStyle->currentIndex();
    v.selectAlign = selSelectAlign->currentIndex();
    v.orderStyle = selOrderStyle->currentIndex();
    v.insertStyle = selInsertStyle->currentIndex();
    v.insertAlign = selInsertAlign->currentIndex();
    v.intoStyle = selIntoStyle->currentIndex();
    v.updateStyle = selUpdateStyle->currentIndex();
    v.updateAlign = selUpdateAlign->currentIndex();
    v.deleteStyle = selDeleteStyle->currentIndex();
    v.deleteAlign = selDeleteAlign->currentIndex();
    return v;
}

// Shows a configuration in the widgets, replacing what they held. Values out of range are treated
// by kind: spin boxes clamp them, radio groups show nothing checked, and combo boxes become empty.
// A style of 5 in a box of two entries, for example, reads back from config() as -1.
void TfrmFormatOptions::setConfig(const FormatterConfig& v)
{
    eTabSize->setValue(v.tabSize);
    rbUseSpaces->setChecked(v.useSpaces);
    // Needed besides the line above: unchecking the checked button of an exclusive pair has no
    // effect. Going from spaces to tabs, the first call is ignored and this one checks rbUseTabs,
    // which clears rbUseSpaces.
    rbUseTabs->setChecked(!v.useSpaces);
    eRightMargin->setValue(v.rightMargin);
    eCommentMargin->setValue(v.commentMargin);
    eIndentSize->setValue(v.indentSize);
    cbThen->setChecked(v.thenSameLine);
    cbLoop->setChecked(v.loopSameLine);
    cbIsAs->setChecked(v.isAsSameLine);
    setRadio(grpKeywords, v.caseKeywords);
    setRadio(grpBuiltins, v.caseBuiltins);
    setRadio(grpPackages, v.casePackages);
    setRadio(grpOthers, v.caseOthers);
    setRadio(grpExceptions, v.caseExceptions);
    setRadio(grpVars, v.varsPlace);
    setRadio(grpArgs, v.argsPlace);
    selArgs->setCurrentIndex(v.argsStyle);
    setRadio(grpParams, v.paramsPlace);
    selParams->setCurrentIndex(v.paramsStyle);
    selFunParams->setCurrentIndex(v.funParamsStyle);
    cbSpaceInside->setChecked(v.spaceInside);
    cbSpaceBefore->setChecked(v.spaceBefore);
    setRadio(grpComma, v.comma);
    selBoolStyle->setCurrentIndex(v.boolStyle);
    selBoolAlign->setCurrentIndex(v.boolAlign);
    setRadio(grpAssign, v.assignPlace);
    selSelectStyle->setCurrentIndex(v.selectStyle);
    selSelectAlign->setCurrentIndex(v.selectAlign);
    selOrderStyle->setCurrentIndex(v.orderStyle);
    selInsertStyle->setCurrentIndex(v.insertStyle);
    selInsertAlign->setCurrentIndex(v.insertAlign);
    selIntoStyle->setCurrentIndex(v.intoStyle);
    selUpdateStyle->setCurrentIndex(v.updateStyle);
    selUpdateAlign->setCurrentIndex(v.updateAlign);
    selDeleteStyle->setCurrentIndex(v.deleteStyle);
    selDeleteAlign->setCurrentIndex(v.deleteAlign);
}

// Writes the widgets' current state to the path given to the constructor, even if the values shown
// were loaded from the fallback. On failure, btnOkClick shows the text it finds in error.
bool TfrmFormatOptions::saveConfig(QString* error) const
{
    return config().save(fPath, error);
}

void TfrmFormatOptions::btnOkClick()
{
    QString error;
    if (!saveConfig(&error)) {
        // Returning without accept() keeps the dialog and the user's choices, so Ok can be tried
        // again.
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    accept();
}
