/*
 * Enters the layouts of all groups with the printer. The once flag lets repeated or simultaneous
 * calls run the registrations a single time, and a caller arriving meanwhile waits until they are
 * done.
 */
#include "formatter/FormatterLayouts.h"

#include "formatter/LayoutSteps.h"

#include <mutex>

void registerFormatterLayouts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        layout::registerExpressionLayouts();
        layout::registerConditionLayouts();
        layout::registerQueryLayouts();
        layout::registerDataChangeLayouts();
        layout::registerBlockLayouts();
        layout::registerDeclarationLayouts();
        layout::registerProgramUnitLayouts();
        layout::registerDefinitionLayouts();
        layout::registerMySQLLayouts();
        layout::registerMySQLDDLLayouts();
        layout::registerMySQLQueryLayouts();
    });
}
