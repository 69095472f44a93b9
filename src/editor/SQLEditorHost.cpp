/*
 * Creates the one host object on first use and returns the same reference afterwards.
 */
#include "editor/SQLEditorHost.h"

TSQLEditorHost& SQLEditorHost()
{
    static TSQLEditorHost host;
    return host;
}
