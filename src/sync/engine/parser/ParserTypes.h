#pragma once
// What the DDL parsers use of the engine: vocabulary, messages, options and the object model,
// plus the parser's own debug switches.
#include "sync/engine/ConnectionOptions.h"
#include "sync/engine/EngineTypes.h"
#include "sync/engine/MsgManager.h"
#include "sync/engine/MySQLServerOptions.h"
#include "sync/engine/MySQLTableOptions.h"

#include <QFlags>

/// Extra log lines of a parser.
enum TDebugLogOption { dlSymbol = 1, dlComment = 2, dlExpr = 4 };
Q_DECLARE_FLAGS(TDebugLogOptions, TDebugLogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDebugLogOptions)
