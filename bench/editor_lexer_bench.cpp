// Lexer and splitter throughput over a generated script of about 100 MB (UTF-8 size).
// Usage: editor_lexer_bench [megabytes]
#include "editor/MyParser.h"
#include "editor/MyScriptProcessor.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace {

// Cycles through the four templates until the counted size reaches `bytes`, so the result ends on
// a whole line and overshoots by less than one line; zero or a negative size gives an empty
// string.
QString generate(qint64 bytes)
{
    // Semicolons inside quotes and comments must not end a statement. Each `%1` in a template is
    // replaced by the same row number.
    const QString lines[] = {
        QStringLiteral("INSERT INTO `orders` (`id`, `customer`, `note`, `amount`) VALUES (%1, 'Customer %1', 'it''s a \\'note\\' ; with ; delimiters', 1234.56);\n"),
        QStringLiteral("-- comment line %1 with 'quotes' and ; semicolons\n"),
        QStringLiteral("UPDATE t SET a = a + %1, b = CONCAT(b, \"x;y\") WHERE id = %1 AND flags & 4 /* block; comment */;\n"),
        QStringLiteral("SELECT o.id, c.name FROM orders o JOIN customers c ON c.id = o.customer WHERE o.id > %1 ORDER BY o.id LIMIT 10;\n"),
    };
    QString text;
    text.reserve(bytes + 256);
    // Counts UTF-16 units, which equals UTF-8 bytes only while the templates stay pure ASCII.
    qint64 utf8 = 0;
    for (int i = 0; utf8 < bytes; ++i) {
        const QString line = lines[i % 4].arg(i);
        text += line;
        utf8 += line.size();
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number converts to 0, which leaves an empty script.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const QString text = generate(megabytes * 1000 * 1000);
    const double mb = double(text.toUtf8().size()) / 1e6;
    std::printf("script: %.1f MB\n", mb);

    QElapsedTimer timer;
    // Started before the lexer is built, so its construction counts in the time.
    timer.start();
    TMyParser lexer(text);
    lexer.SetOmitBlank(false);
    lexer.SetUppered(false);
    lexer.SetQuotedString(true);
    qint64 tokens = 0;
    while (lexer.GetNextCode() != TMyParser::lexEnd)
        ++tokens;
    const double lexSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("lexer:    %lld tokens in %.3f s = %.1f MB/s (aim: above 100 MB/s)\n", (long long)tokens, lexSeconds, mb / lexSeconds);

    timer.restart();
    TMyScriptProcessor splitter;
    splitter.SetText(text);
    TScriptStatement st;
    qint64 statements = 0;
    while (splitter.NextStatement(st))
        ++statements;
    const double splitSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("splitter: %lld statements in %.3f s = %.1f MB/s (text held whole)\n", (long long)statements, splitSeconds, mb / splitSeconds);

    // Encoded before the timer restarts, so the conversion is not charged to the splitter. QBuffer
    // only points at this array, which must outlive it.
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    timer.restart();
    TMyScriptProcessor streamed;
    streamed.SetDevice(&buffer);
    qint64 streamedCount = 0;
    while (streamed.NextStatement(st))
        ++streamedCount;
    const double streamSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("splitter: %lld statements in %.3f s = %.1f MB/s (read in 1 MiB chunks)\n", (long long)streamedCount, streamSeconds,
                mb / streamSeconds);
    // Speed never affects the exit code; only differing statement counts between the two splitter
    // runs give 1.
    return streamedCount == statements ? 0 : 1;
}
