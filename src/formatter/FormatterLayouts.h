#pragma once
// The registration of every node kind's layout with the printer.

/// Registers the layout of every node kind with the printer (queries, data changes,
/// conditions, expressions, blocks, declarations, program units, definitions). Safe to call
/// more than once; printers created afterwards print by these layouts.
void registerFormatterLayouts();
