#pragma once
// "Multi replace": the list of find/replace pairs of an editor memo, run in one undo step.
#include "editor/MultiReplace.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QsciScintilla;

class TformMultiReplace : public QDialog {
    Q_OBJECT
public:
    /// Shows the pairs last used (kept in the options) for `memo`.
    explicit TformMultiReplace(QsciScintilla* memo, QWidget* parent = nullptr);

    /// The pairs and switches as the dialog holds them.
    TMultiReplace Replacer() const;
    void SetPairs(const QList<TReplacePair>& pairs);
    /// Runs the pairs on the memo (one undo step), keeps them for the next time and closes;
    /// an invalid pattern or no occurrence keeps the dialog open with the reason shown.
    bool Run();

    /// Opens the dialog on a memo (the popup's "Multi replace").
    static void Execute(QsciScintilla* memo);

    QTableWidget* grdPairs = nullptr;
    QCheckBox *chkCaseSensitive = nullptr, *chkWholeWords = nullptr, *chkRegularExpression = nullptr,
              *chkSelectionOnly = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnUp = nullptr, *btnDown = nullptr, *btnReplace = nullptr;
    QLabel* lblResult = nullptr;

private:
    void addRow(const TReplacePair& pair);
    void moveRow(int delta);
    QsciScintilla* m_memo;
};
