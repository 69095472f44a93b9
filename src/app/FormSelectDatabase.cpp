/*
 * Lets the user pick one of the session's databases in a small dialog. The list is read on the
 * first show, unless SetDatabases has filled it or there is no session. The choice reaches the
 * caller through FDb, which the Ok button sets from the list and the Cancel button clears.
 */
#include "app/FormSelectDatabase.h"

#include "driver/MyQuery.h"
#include "driver/Field.h"
#include "driver/Fields.h"
#include "session/DialogButtons.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TformSelectDatabase::TformSelectDatabase(TMyConnection* session, QWidget* parent)
    : QDialog(parent)
    , FSession(session)
{
    setObjectName(QStringLiteral("formSelectDatabase"));
    setWindowTitle(QStringLiteral("Choose database"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(QStringLiteral("Databases"), this);
    cobodb = new QComboBox(group);
    cobodb->setObjectName(QStringLiteral("cobodb"));
    cobodb->setEditable(false);
    cobodb->setMinimumWidth(220);
    auto* label = new QLabel(QStringLiteral("Name"), group);
    label->setBuddy(cobodb);
    auto* row = new QHBoxLayout(group);
    row->addWidget(label);
    row->addWidget(cobodb, 1);

    OkBtn = DialogButtons::Button(this, QStringLiteral("OkBtn"), QStringLiteral("&Ok"));
    CancelBtn = DialogButtons::Button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(DialogButtons::Row({OkBtn, CancelBtn}));

    connect(OkBtn, &QPushButton::clicked, this, [this] {
        // The name is copied before accept() ends the dialog; with an empty list it is empty.
        FDb = cobodb->currentText();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        FDb.clear();
        reject();
    });
}

void TformSelectDatabase::SetDatabases(const QStringList& names)
{
    cobodb->clear();
    cobodb->addItems(names);
    if (!names.isEmpty())
        cobodb->setCurrentIndex(0);
    // Set for an empty list too, so that showEvent does not replace what the caller gave.
    FFilled = true;
}

void TformSelectDatabase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FFilled || !FSession)
        return;
    SetDatabases(ListDatabases(FSession));
}

QStringList TformSelectDatabase::ListDatabases(TMyConnection* session)
{
    QStringList names;
    try {
        TMyQuery query(session);
        query.SetErrorEvent(false);
        query.SetSQL(QStringLiteral("Show databases "));
        query.Open();
        while (!query.Eof()) {
            names << query.Fields()[0].AsString();
            query.Next();
        }
    } catch (const std::exception&) {
    }
    // A failure midway still returns the names read up to then; a failure at the start returns an
    // empty list.
    return names;
}
