/*
 * Lists a compile failure and selects the line it names in an editor. GetErrors() replaces the
 * list with one entry and makes it current, which runs JumpToLine() through the tree's signal. The
 * editor pointer is kept for later clicks, so the editor must outlive the entry or be replaced by
 * another GetErrors() call.
 */
#include "editor/FraMessageView.h"

#include "editor/RoutineSql.h"

#include <Qsci/qsciscintilla.h>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TfraMessageView::TfraMessageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraErros"));
    liviMessage = new QTreeWidget(this);
    liviMessage->setObjectName(QStringLiteral("liviMessage"));
    liviMessage->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Message")});
    liviMessage->setRootIsDecorated(false);
    liviMessage->setSelectionBehavior(QAbstractItemView::SelectRows);
    liviMessage->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liviMessage->setSortingEnabled(false);
    liviMessage->setWordWrap(true);
    liviMessage->header()->setSectionsClickable(false);
    liviMessage->header()->setStretchLastSection(true);
    liviMessage->setColumnWidth(0, 40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(liviMessage);
    // currentItemChanged stays silent when the entry clicked is already current, so itemClicked is
    // needed to jump to the same line again.
    connect(liviMessage, &QTreeWidget::itemClicked, this, [this] { JumpToLine(); });
    connect(liviMessage, &QTreeWidget::currentItemChanged, this, [this] { JumpToLine(); });
}

void TfraMessageView::GetErrors(const QString& errors, QWidget* panel, QsciScintilla* editor, int line)
{
    FPanel = panel;
    FEditor = nullptr; // no jump while the list is filled
    liviMessage->setUpdatesEnabled(false);
    liviMessage->clear();
    auto* item = new QTreeWidgetItem(liviMessage);
    item->setText(0, line > 0 ? QString::number(line) : RoutineSql::MessageLineText(errors));
    item->setText(1, errors);
    item->setToolTip(1, errors);
    liviMessage->setUpdatesEnabled(true);
    // Set before the entry becomes current, so that the change of current item finds an editor and
    // jumps at once.
    FEditor = editor;
    liviMessage->setCurrentItem(item);
    const bool any = liviMessage->topLevelItemCount() > 0;
    if (FPanel)
        FPanel->setVisible(any);
    if (FSplitter)
        FSplitter->setVisible(any);
    setVisible(any);
}

void TfraMessageView::Hide()
{
    hide();
    if (FPanel)
        FPanel->hide();
    if (FSplitter)
        FSplitter->hide();
}

void TfraMessageView::JumpToLine()
{
    const QTreeWidgetItem* item = liviMessage->currentItem();
    if (!FEditor || !item)
        return;
    bool ok = false;
    const int line = item->text(0).trimmed().toInt(&ok);
    // Text that isn't a number, or a line the editor doesn't have, causes no jump. In a text of 20
    // lines "21" is ignored, while "5" selects index 4 without its line break.
    if (!ok || line < 1 || line > FEditor->lines())
        return;
    // Lines of the list count from 1, the editor's from 0.
    const int index = line - 1;
    const long start = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, index);
    const long end = FEditor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, index);
    FEditor->SendScintilla(QsciScintilla::SCI_SETSEL, start, end);
    FEditor->ensureLineVisible(index);
}
