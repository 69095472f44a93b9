/*
 * Wraps a syntax memo and a status bar as one document window. LoadFromFile and SaveToFile move
 * the text between the memo and a file through the same FFormat object, then clear the modified
 * flag and take over the path. The file type is separate from the path: SetDFileType must be
 * called to choose the lexer, as loading does not do it. Closing is left to the CanClose callback.
 */
#include "app/FormEditorEX.h"

#include "editor/FrameecSQL.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>
#include <QVBoxLayout>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerxml.h>

TformEditorEX::TformEditorEX(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formEditorEX"));
    setWindowTitle(QStringLiteral("Code editor"));
    SyntaxMemo = new TSynMemo(this);
    SyntaxMemo->setObjectName(QStringLiteral("SyntaxMemo"));
    SyntaxMemo->setMarginLineNumbers(0, true);
    // The margin is made as wide as this sample text, five digits.
    SyntaxMemo->setMarginWidth(0, QStringLiteral("00000"));
    stbaEditor = new QStatusBar(this);
    stbaEditor->setObjectName(QStringLiteral("stbaEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SyntaxMemo);
    layout->addWidget(stbaEditor);
    // A text that was never loaded from a file is saved with this setting.
    FFormat.Encoding = 3; // UTF-8
}

void TformEditorEX::SetDFilename(const QString& path)
{
    FFileName = path;
    // The title shows only the file name, the status bar the full path; an empty path brings back
    // the default title.
    setWindowTitle(path.isEmpty() ? QStringLiteral("Code editor") : QFileInfo(path).fileName());
    stbaEditor->showMessage(path);
}

void TformEditorEX::SetDFileType(const QString& type)
{
    FFileType = type.toLower();
    // Stays null for other types, which leaves the memo without highlighting. The memo is the
    // lexer's parent and so deletes it with itself.
    QsciLexer* lexer = nullptr;
    if (FFileType == QLatin1String(".html") || FFileType == QLatin1String(".htm") || FFileType == QLatin1String(".php"))
        lexer = new QsciLexerHTML(SyntaxMemo);
    else if (FFileType == QLatin1String(".java"))
        lexer = new QsciLexerJava(SyntaxMemo);
    else if (FFileType == QLatin1String(".xml") || FFileType == QLatin1String(".xsl"))
        lexer = new QsciLexerXML(SyntaxMemo);
    SyntaxMemo->setLexer(lexer);
}

// `filter` is set on each path; the returned extension has no dot, unlike FFileType.
QString TformEditorEX::getDefaultExt(QString& filter) const
{
    if (FFileType == QLatin1String(".php")) {
        filter = QStringLiteral("PHP files (*.php)|*.php");
        return QStringLiteral("php");
    }
    if (FFileType == QLatin1String(".html") || FFileType == QLatin1String(".htm")) {
        filter = QStringLiteral("HTML files (*.html)|*.html");
        return QStringLiteral("html");
    }
    if (FFileType == QLatin1String(".java")) {
        filter = QStringLiteral("Java (*.java)|*.java");
        return QStringLiteral("java");
    }
    if (FFileType == QLatin1String(".xml")) {
        filter = QStringLiteral("XML files (*.xml)|*.xml");
        return QStringLiteral("xml");
    }
    filter = QStringLiteral("Plain text files (*.txt)|*.txt|All files|*.*");
    return QStringLiteral("txt");
}

bool TformEditorEX::LoadFromFile(const QString& path, QString* error)
{
    QString text;
    // A failed load returns before the memo, its modified flag or the file name is touched.
    if (!FFormat.LoadFile(path, text, error))
        return false;
    SyntaxMemo->SetText(text, false);
    // Setting the text counts as an edit, so the flag is cleared after it.
    SyntaxMemo->setModified(false);
    SyntaxMemo->Hint = path;
    SetDFilename(path);
    return true;
}

bool TformEditorEX::SaveToFile(const QString& path, QString* error)
{
    if (!FFormat.SaveFile(path, SyntaxMemo->Text(), error))
        return false;
    SyntaxMemo->setModified(false);
    SyntaxMemo->Hint = path;
    SetDFilename(path);
    return true;
}

void TformEditorEX::closeEvent(QCloseEvent* event)
{
    // The callback is asked at each close, modified or not, and has to check that itself. With no
    // callback set the window just closes.
    if (CanClose && !CanClose(this)) {
        event->ignore();
        return;
    }
    event->accept();
}
