/*
 * Shows the given error lines in a wrapping list with a Copy and a Close button. The constructor
 * does all the work, and the list doesn't change afterwards unless a caller uses lstErrors.
 */
#include "editor/FormScriptErrors.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TformScriptErrors::TformScriptErrors(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formScriptErrors"));
    setWindowTitle(QStringLiteral("Error Manager"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(tr("%n statement(s) of the script failed:", nullptr, int(lines.size())), this);
    layout->addWidget(caption);
    lstErrors = new QListWidget(this);
    lstErrors->setObjectName(QStringLiteral("lstErrors"));
    lstErrors->setWordWrap(true);
    lstErrors->setAlternatingRowColors(true);
    lstErrors->addItems(lines);
    layout->addWidget(lstErrors, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    // The lambda holds its own copy of lines, since the constructor's reference may be gone when
    // the button is clicked. Copy has the action role, so the dialog stays open.
    connect(copy, &QPushButton::clicked, this, [lines] {
        QApplication::clipboard()->setText(lines.join(QStringLiteral("\n\n")));
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 360);
}
