/*
 * Loads the CREATE text of a routine or trigger into a read-only editor. Writing the kind starts
 * the load, so the database and object name must be set before it; changing them later loads
 * nothing by itself.
 */
#include "editor/FrameSQLView.h"

#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "editor/RoutineCompiler.h"
#include "editor/RoutineSql.h"
#include "editor/SQLEditorHost.h"

#include <QVBoxLayout>

TframeSQLView::TframeSQLView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TframeSQLView"));
    fraSQL = new TframeecSQL(this);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraSQL);
}

// Looked up at each call, so without a session of its own the view follows the host's current one.
TMyConnection* TframeSQLView::session() const { return m_session ? m_session : SQLEditorHost().Session; }

void TframeSQLView::setDObjtype(const QString& kind)
{
    FObjType = kind;
    TRoutineCompiler::SetEditorText(fraSQL->SynecSQL, QString());
    QString text;
    if (kind == QLatin1String("PROCEDURE") || kind == QLatin1String("FUNCTION")) {
        text = TRoutineCompiler::LoadObjectSource(session(), RoutineSql::KindOf(kind), Fdb, FObject);
    } else if (kind == QLatin1String("TRIGGER") && session()) {
        TMyQuery q(session());
        q.SetErrorEvent(false);
        q.SetSQL(RoutineSql::TriggerSourceQuery());
        q.ParamByName(QStringLiteral("schema")).SetAsString(Fdb.toLower());
        q.ParamByName(QStringLiteral("trigger")).SetAsString(FObject.toLower());
        q.Open();
        // A trigger that isn't found gives no row and leaves the text empty, without an error.
        if (!q.IsEmpty())
            text = q.Fields()[0].AsString();
    }
    TRoutineCompiler::SetEditorText(fraSQL->SynecSQL, text);
}
