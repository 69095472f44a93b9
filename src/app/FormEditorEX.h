#pragma once
// The code editor document: HTML (with PHP), Java, XML and plain text files in a syntax memo.
#include "editor/EditorTextFile.h"

#include <QWidget>

class QStatusBar;
class TSynMemo;

class TformEditorEX : public QWidget {
    Q_OBJECT
public:
    explicit TformEditorEX(QWidget* parent = nullptr);

    TSynMemo* SyntaxMemo = nullptr;
    QStatusBar* stbaEditor = nullptr;

    QString DFilename() const { return FFileName; }
    void SetDFilename(const QString& path);
    /// The type: the extension in lower case with its dot (".php"); it chooses the lexer.
    QString DFileType() const { return FFileType; }
    void SetDFileType(const QString& type);
    /// The save dialog's filter and default extension for the type.
    QString getDefaultExt(QString& filter) const;

    bool LoadFromFile(const QString& path, QString* error = nullptr);
    bool SaveToFile(const QString& path, QString* error = nullptr);

    /// Asked before a modified text closes: False keeps the window open (set by the main window).
    std::function<bool(TformEditorEX*)> CanClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString FFileName;
    QString FFileType;
    TEditorTextFormat FFormat;
};
