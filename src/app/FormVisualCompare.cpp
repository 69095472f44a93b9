/*
 * Compares two text files line by line and shows the result as a coloured table. The dialog
 * collects two paths and enables its button only while both name existing files; each click opens
 * a separate window that holds its own result. That window does all its work in its constructor:
 * it reads both files, lets TFileCompare work out the rows and fills the table from them. The
 * files are not watched, so a later change on disk shows only in a new comparison.
 */
#include "app/FormVisualCompare.h"

#include "app/FileCompare.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor rowColour(TCompareRow::Kind kind)
{
    switch (kind) {
    case TCompareRow::Changed:
        return QColor(255, 244, 196);
    case TCompareRow::Deleted:
        return QColor(255, 214, 214);
    case TCompareRow::Inserted:
        return QColor(210, 245, 210);
    case TCompareRow::Same:
        break;
    }
    // The invalid colour tells the caller to leave the background as it is.
    return QColor();
}

} // namespace

TformFileCompare::TformFileCompare(const QString& leftFile, const QString& rightFile, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("formFileCompare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Visual Compare - ") + QFileInfo(leftFile).fileName() + QStringLiteral(" : ")
                   + QFileInfo(rightFile).fileName());
    resize(1100, 650);
    auto* layout = new QVBoxLayout(this);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblSummary);
    grdCompare = new QTableWidget(this);
    grdCompare->setObjectName(QStringLiteral("grdCompare"));
    grdCompare->setColumnCount(4);
    grdCompare->setHorizontalHeaderLabels(
        {QString(), QDir::toNativeSeparators(leftFile), QString(), QDir::toNativeSeparators(rightFile)});
    grdCompare->verticalHeader()->hide();
    grdCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCompare->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCompare->setWordWrap(false);
    grdCompare->setFont(QFont(QStringLiteral("Monospace")));
    // The two text columns share the width that the 50 pixel number columns leave.
    grdCompare->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdCompare->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grdCompare->setColumnWidth(0, 50);
    grdCompare->setColumnWidth(2, 50);
    layout->addWidget(grdCompare);

    QStringList left, right;
    QString error;
    // The right file is read only when the left one succeeded, so error belongs to the first file
    // that failed. The window stays open with the reason and an empty grid; the difference count
    // is then 0 as well, so Loaded() has to be asked before that count means anything.
    if (!TFileCompare::ReadLines(leftFile, &left, &error) || !TFileCompare::ReadLines(rightFile, &right, &error)) {
        lblSummary->setText(QStringLiteral("The files cannot be read: ") + error);
        return;
    }
    m_loaded = true;
    const QList<TCompareRow> rows = TFileCompare::Compare(left, right);
    m_differences = TFileCompare::DifferenceCount(rows);
    lblSummary->setText(m_differences == 0 ? QStringLiteral("The files are identical.")
                                           : QStringLiteral("%1 difference(s)").arg(m_differences));
    grdCompare->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TCompareRow& row = rows[r];
        const QColor colour = rowColour(row.kind);
        const auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            // Columns 0 and 2 hold line numbers and are aligned right.
            if (column % 2 == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Empty cells get an item as well, so the colour runs across the whole row.
            if (colour.isValid())
                item->setBackground(colour);
            grdCompare->setItem(r, column, item);
        };
        // left and right are zero-based line indexes, negative where that file has no line in the
        // row. A row with left 4 and right -1 shows 5 and the fifth line on the left and two empty
        // cells on the right.
        cell(0, row.left >= 0 ? QString::number(row.left + 1) : QString());
        cell(1, row.left >= 0 ? left[row.left] : QString());
        cell(2, row.right >= 0 ? QString::number(row.right + 1) : QString());
        cell(3, row.right >= 0 ? right[row.right] : QString());
    }
    grdCompare->resizeRowsToContents();
}

TforVisualCompare::TforVisualCompare(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("forVisualCompare"));
    setWindowTitle(QStringLiteral("Visual Compare"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Builds one row and stores the new field in the member passed as edit. The click handler
    // copies the pointer itself, because the reference parameter ends with this call.
    const auto fileRow = [&](int row, QLineEdit*& edit, const char* name, const char* caption) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(380);
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(edit);
        auto* pick = new QToolButton(this);
        pick->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        pick->setText(QStringLiteral("..."));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(pick, row, 2);
        // Both fields share this slot, which uses both of them and buCompare, so no text may be
        // set before all three exist.
        connect(edit, &QLineEdit::textChanged, this, &TforVisualCompare::FileNameSrcChange);
        connect(pick, &QToolButton::clicked, this, [this, edit] { browse(edit); });
    };
    fileRow(0, FileNameSrc, "FileNameSrc", "Archive &1");
    fileRow(1, FileNameDst, "FileNameDst", "Archive &2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buCompare = new QPushButton(QStringLiteral("&Compare"), this);
    buCompare->setObjectName(QStringLiteral("buCompare"));
    buCompare->setDefault(true);
    buCompare->setEnabled(false);
    buCancel = new QPushButton(QStringLiteral("Clo&se"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buttons->addWidget(buCompare);
    buttons->addWidget(buCancel);
    layout->addLayout(buttons);
    connect(buCompare, &QPushButton::clicked, this, &TforVisualCompare::buCompareClick);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TforVisualCompare::browse(QLineEdit* edit)
{
    QFileDialog dialog(this, QString(), QFileInfo(edit->text()).absolutePath());
    dialog.setNameFilters({QStringLiteral("SQL Files (*.sql *.pkg)"), QStringLiteral("All files (*)")});
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Setting the text triggers textChanged, so the button is checked again without more work
    // here; a cancelled dialog leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
}

void TforVisualCompare::FileNameSrcChange()
{
    const auto exists = [](const QLineEdit* e) {
        const QFileInfo info(e->text());
        // exists() is also true for a folder, hence the isFile() test.
        return !e->text().isEmpty() && info.exists() && info.isFile();
    };
    buCompare->setEnabled(exists(FileNameSrc) && exists(FileNameDst));
}

void TforVisualCompare::buCompareClick()
{
    // A child of the dialog, so that it can be used while the dialog runs modally.
    auto* view = new TformFileCompare(FileNameSrc->text(), FileNameDst->text(), this);
    view->show();
}

QList<TformFileCompare*> TforVisualCompare::Comparisons() const
{
    // Closed comparisons are deleted (WA_DeleteOnClose) and so drop out of this list.
    return findChildren<TformFileCompare*>(Qt::FindDirectChildrenOnly);
}
