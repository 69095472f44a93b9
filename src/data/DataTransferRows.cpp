#include "data/DataTransferRows.h"

#include "data/DataTransfer.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>

namespace DataTransferRows {

void AddFileRow(QWidget* parent, QFormLayout* form, const QString& fileName, QLineEdit*& edFileName,
                QPushButton*& btnBrowse)
{
    edFileName = new QLineEdit(fileName, parent);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    // Wide enough to show the proposed path whole (within reason): a path cut at its start hides
    // the folder the file goes to.
    edFileName->setMinimumWidth(qBound(420, edFileName->fontMetrics().horizontalAdvance(fileName) + 24, 720));
    btnBrowse = new QPushButton(QObject::tr("&Browse..."), parent);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btnBrowse);
    // A label of its own with the name box as its buddy: a row made from a text and a layout
    // would show the ampersand instead of underlining the mnemonic.
    auto* label = new QLabel(QObject::tr("F&ile:"), parent);
    label->setObjectName(QStringLiteral("lblFileName"));
    label->setBuddy(edFileName);
    form->addRow(label, fileRow);
}

QComboBox* AddDelimiterRow(QWidget* parent, QFormLayout* form)
{
    auto* cbDelimiter = new QComboBox(parent);
    cbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
    cbDelimiter->addItem(QObject::tr("Comma (,)"), QStringLiteral(","));
    cbDelimiter->addItem(QObject::tr("Semicolon (;)"), QStringLiteral(";"));
    cbDelimiter->addItem(QObject::tr("Tab"), QStringLiteral("\t"));
    cbDelimiter->addItem(QObject::tr("Vertical bar (|)"), QStringLiteral("|"));
    form->addRow(QObject::tr("&Delimiter:"), cbDelimiter);
    return cbDelimiter;
}

QComboBox* AddEncodingRow(QWidget* parent, QFormLayout* form)
{
    auto* cbEncoding = new QComboBox(parent);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    cbEncoding->addItems(DataTransfer::Encodings());
    form->addRow(QObject::tr("&Encoding:"), cbEncoding);
    return cbEncoding;
}

} // namespace DataTransferRows
