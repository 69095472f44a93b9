/*
 * Plugs the MySQL parser into the shared script extractor: it is built over the structure's object
 * list and drops its read notes before a parse.
 */
#include "sync/engine/parser/MySQLScriptExtract.h"

#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/Objs.h"
#include "sync/engine/parser/MySQLParser.h"

TMySQLScriptExtract::TMySQLScriptExtract(QObject* aOwner)
    : TCustomScriptExtract(aOwner)
{
    fDatabaseType = dbMySQL;
}

void TMySQLScriptExtract::CreateParser()
{
    if (fParser)
        EngineShowMessage(QStringLiteral("fParser <> nil (TMSSQLScriptExtract)"));
    // Without a structure, or when its objects are no TObjs, the parser gets a null list.
    TObjs* objs = fStructure ? dynamic_cast<TObjs*>(fStructure->Objs()) : nullptr;
    fParser = std::make_unique<TMySQLParser>(objs);
}

void TMySQLScriptExtract::BeforeParse()
{
    if (auto* p = dynamic_cast<TMySQLParser*>(fParser.get()))
        p->ClearReadNotes();
}
