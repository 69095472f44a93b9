// "New index", "New constraint" and "New trigger" of the Create menu, the Schema bar and the
// navigator's "New" on an Index or Triggers folder: the index, constraint and trigger managers,
// after which the navigator shows what they made.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "designers/FormConstraintManager.h"
#include "designers/FormIndexManager.h"
#include "designers/FormTrgMgr.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"

#include <QComboBox>
#include <QTreeView>

QString Tformppal::NewTriggerBody()
{
    return QStringLiteral("begin \n\rend");
}

void Tformppal::SetupKeyOpeners()
{
    // The table whose Columns or Index folder is selected: {database, table}; empty otherwise.
    const auto selectedTable = [this]() -> std::pair<QString, QString> {
        const QModelIndex node = Navigator->Selected();
        if (!node.isValid())
            return {};
        const TNavKind kind = Navigator->Model()->Kind(node);
        if (kind != TNavKind::ColumnsFolder && kind != TNavKind::IndexFolder)
            return {};
        QString db = node.data(NavRole::Database).toString();
        if (db.compare(MydacSession->Database(), Qt::CaseInsensitive) == 0)
            db = MydacSession->Database();
        return {db, node.data(NavRole::Table).toString()};
    };

    SetActionHandler(QStringLiteral("actIndex"), [this, selectedTable] {
        if (!currentdb())
            return;
        const auto [db, table] = selectedTable();
        TformIndexManager dialog(MydacSession, this);
        dialog.Preset(db, table, {});
        RunObjectDialog(dialog);
        TableStructureChanged(dialog.cobodb->currentText(), dialog.coboTable->currentText());
    });

    SetActionHandler(QStringLiteral("actConstraint"), [this] {
        if (!currentdb())
            return;
        TformConstraintManager dialog(MydacSession, this);
        dialog.Preset(QString(), 0, QString());
        RunObjectDialog(dialog);
        // A foreign key changes the referring table (and may give it an index).
        const QString db = dialog.cobodb->currentText();
        TableStructureChanged(db, dialog.coboTable->currentText());
        if (!dialog.coboRefers->currentText().isEmpty())
            TableStructureChanged(db, dialog.coboRefers->currentText());
    });

    SetActionHandler(QStringLiteral("actNewTrigger"), [this] {
        if (!currentdb())
            return;
        if (ObjectNames.isEmpty())
            LoadObjectNameCache();
        TformTrgMgr dialog(MydacSession, this);
        dialog.fraWhere->SynecSQL->setText(NewTriggerBody());
        RunObjectDialog(dialog);
        if (!dialog.DEditTgr())
            return;
        // The trigger was made: its database's Triggers folder shows it.
        ExpandDatabaseNode(dialog.Ddb());
        TNavigatorModel* model = Navigator->Model();
        const QModelIndex dbNode = model->DatabaseIndex(dialog.Ddb());
        const QModelIndex folder = dbNode.isValid() ? model->ChildByText(dbNode, QStringLiteral("Triggers"))
                                                    : QModelIndex();
        if (folder.isValid()) {
            model->Reload(folder);
            trvObjects->expand(folder);
        }
        LoadObjectNameCache();
    });
}
