// The SQL editor frame on a big script (50 MB by default): time to load it, to analyse the
// text around the caret, to type a character and repaint, and to mark a word everywhere.
// Usage: sql_editor_frame_bench [megabytes]   (runs offscreen)
// BENCH_RAW=1 times a plain QScintilla editor on the same text instead, for comparison;
// BENCH_NO_LEXER=1 and BENCH_NO_FOLD=1 switch highlighting or folding off.
#include "editor/FrameecSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <cstdio>

// The timer t runs through the whole measured part: restart() hands back the time since the last
// restart and begins again, so work placed between two of them is charged to the later figure.
// Moving a line across a restart() changes what a printed number means.
int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which picks the platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    QString text;
    // The 256 spare characters hold the last statement, which may run past the limit, so appending
    // it needs no reallocation.
    text.reserve(megabytes * 1024 * 1024 + 256);
    for (int i = 0; text.size() < megabytes * 1024 * 1024; ++i)
        text += QStringLiteral("SELECT o.id, c.name FROM shop.orders o JOIN customers c ON c.id = o.customer "
                               "WHERE o.id > %1 AND c.note <> 'a;b' ORDER BY o.id LIMIT 10;\n").arg(i);
    TframeecSQL frame;
    frame.resize(1000, 700);
    if (qEnvironmentVariableIsSet("BENCH_RAW")) {
        QsciScintilla raw;
        raw.resize(1000, 700);
        raw.show();
        raw.setUtf8(true);
        raw.setText(text);
        raw.setCursorPosition(raw.lines() / 2, 10);
        // Painted once before the timer starts, so the first paint is not in the average.
        raw.viewport()->repaint();
        QElapsedTimer r;
        r.start();
        for (int i = 0; i < 10; ++i) {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
            QApplication::sendEvent(&raw, &k);
            raw.viewport()->repaint();
        }
        // Whole division: 57 ms for the ten keystrokes prints as 5, and anything under 10 ms as 0.
        std::printf("plain editor: next characters typed and repainted: %lld ms each\n", r.elapsed() / 10);
        return 0;
    }
    // Both switches act before the text is loaded, so they can affect the load figure as well as
    // the typing ones.
    if (qEnvironmentVariableIsSet("BENCH_NO_LEXER"))
        frame.SynecSQL->setLexer(nullptr);
    if (qEnvironmentVariableIsSet("BENCH_NO_FOLD"))
        frame.SynecSQL->setFolding(QsciScintilla::NoFoldStyle);
    frame.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    frame.SynecSQL->SetText(text, false);
    // Lets events queued by the load run before the time is taken, so they count as loading.
    QApplication::processEvents();
    const qint64 load = t.restart();
    frame.SynecSQL->setCursorPosition(frame.SynecSQL->lines() / 2, 10);
    frame.Reanalyze();
    const qint64 analyse = t.restart();
    QStringList aliases;
    // Only the number of aliases is used, in the printout; the call's time falls into the first
    // keystroke's figure.
    frame.GetAliases(aliases);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(frame.SynecSQL, &key);
    frame.SynecSQL->viewport()->repaint();
    const qint64 type = t.restart();
    constexpr int keys = 10;
    for (int i = 0; i < keys; ++i) {
        QKeyEvent key2(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
        QApplication::sendEvent(frame.SynecSQL, &key2);
        frame.SynecSQL->viewport()->repaint();
    }
    const qint64 type2 = t.restart() / keys;
    frame.Reanalyze();
    const qint64 reanalyse = t.restart();
    // The generated text has this word in lower case, once per statement.
    const int marked = frame.MarkWord(QStringLiteral("ORDERS"));
    const qint64 mark = t.restart();
    std::printf("text: %lld MB, %d lines\n", megabytes, frame.SynecSQL->lines());
    std::printf("load into the editor: %lld ms\n", load);
    std::printf("analysis around the caret: %lld ms (%lld aliases in the window)\n", analyse, qint64(aliases.size()));
    std::printf("first character typed and repainted (styles the text up to the caret): %lld ms\n", type);
    std::printf("next characters typed and repainted: %lld ms each\n", type2);
    std::printf("analysis after the keystroke: %lld ms\n", reanalyse);
    std::printf("mark a word everywhere: %lld ms (%d places)\n", mark, marked);
    return 0;
}
