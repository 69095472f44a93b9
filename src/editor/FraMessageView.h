#pragma once
// The compile message list of the routine editor: one entry per failure with the line it
// points at; choosing an entry selects that line in the editor.
#include <QWidget>

class QSplitter;
class QTreeWidget;
class QsciScintilla;

class TfraMessageView : public QWidget {
    Q_OBJECT
public:
    explicit TfraMessageView(QWidget* parent = nullptr);

    /// Columns "Line" and "Message".
    QTreeWidget* liviMessage = nullptr;

    /// The panel holding the frame (shown with the list) and an optional splitter beside it.
    void setPanel(QWidget* panel) { FPanel = panel; }
    void setSplitter(QSplitter* splitter) { FSplitter = splitter; }

    /// Lists one failure: its "Line" column is `line` when above 0, else the text after the first
    /// "line" of the message; the entry is selected and the panel shown.
    void GetErrors(const QString& errors, QWidget* panel, QsciScintilla* editor, int line = 0);
    /// Hides the frame, the panel and the splitter.
    void Hide();
    /// Selects the line of the current entry in the editor when its "Line" is a number.
    void JumpToLine();

private:
    QWidget* FPanel = nullptr;
    QsciScintilla* FEditor = nullptr;
    QSplitter* FSplitter = nullptr;
};
