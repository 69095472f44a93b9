#pragma once
// The failures of one script run, all of them, in one scrollable list.
#include <QDialog>

class QListWidget;

class TformScriptErrors : public QDialog {
    Q_OBJECT
public:
    /// `lines`: one entry per failing statement (see SQLEditorLogic::ScriptErrorLines).
    TformScriptErrors(const QStringList& lines, QWidget* parent = nullptr);
    QListWidget* lstErrors = nullptr;
};
