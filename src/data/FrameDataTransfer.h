#pragma once
// The results grid's export and import actions: the export and import dialogs, the quick
// exports, the CSV import and pasting tab-separated rows from the clipboard.
class QToolBar;
class TframeData;

/// Creates the actions on `frame` (named as the frame's other actions, reachable through
/// TframeData::action) and adds them to its toolbar.
void SetupDataTransferActions(TframeData* frame, QToolBar* toolbar);

/// Shows or hides the actions that bring rows into the grid's table as DataTransfer::
/// OffersRowImports decides for the frame (called whenever what the frame shows changes).
void UpdateDataTransferActions(TframeData* frame);
