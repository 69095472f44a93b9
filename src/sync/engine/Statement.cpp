/*
 * Builds the caption that stands for a statement in a list.
 */
#include "sync/engine/Statement.h"

QString TStatement::Caption() const
{
    // Indexed by the number of the operation, so its order must follow TDbOperation up to
    // odbDelete.
    static const char* const suffixes[] = {"", ": create", ": alter", ": drop", ": empty body",
        ": restore body", ": create empty", ": empty before drop", "", "", "", ": description",
        ": insert", ": update", ": delete"};
    QString s;
    if (ObjType == dboField)
        s = OwnName + QStringLiteral(" (") + ObjName + QStringLiteral("): alter");
    else
        s = ObjName + QLatin1String(Operation <= odbDelete ? suffixes[Operation] : "");
    if (s.isEmpty() && !Text.isEmpty())
        s = Text.first();
    return s;
}
