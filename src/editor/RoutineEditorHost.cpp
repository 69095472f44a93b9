/*
 * Keeps the single host object, created on first use and shared by reference.
 */
#include "editor/RoutineEditorHost.h"

TRoutineEditorHost& RoutineEditorHost()
{
    static TRoutineEditorHost host;
    return host;
}
