#pragma once
// The main window's store of start texts: new routines and new code documents.
#include "platform/MxStorage.h"

/// The store, built on first use, items in this order: "mxItemProc" "my_procedure.sql",
/// "mxItemFunct" "my_function.sql", "mxtemplatehtml" "templatehtml.txt", "mxtemplatephp"
/// "templatephp.txt", "mxtemplatexml" "templatexml.txt", "mxtemplatejava" "templatejava.txt".
TmxStorage& MainStorage();
/// The store's file name holding the start text of a code document type (".html", ".htm",
/// ".php", ".xml", ".java"); empty for other types.
QString CodeTemplateFileName(const QString& type);
/// The text of a store item found by file name (empty when there is none).
QString StoredText(const QString& fileName);
