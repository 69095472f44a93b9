// The statement splitter must find the same statements in a script whatever size the reads
// that bring it in, and must always come to an end: every input is split whole and streamed in
// chunks of a size taken from the input, under each way of reading strings, and the two splits
// compared.
#include "editor/MyScriptProcessor.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QList<QByteArray> splitAll(TMyScriptProcessor& p)
{
    QList<QByteArray> out;
    TScriptStatement st;
    while (p.NextStatement(st)) {
        QByteArray entry = st.Bytes;
        entry += '\0' + QByteArray::number(st.StartByte) + ':' + QByteArray::number(st.StartLine) + ':'
            + QByteArray::number(st.StartColumn) + ':' + QByteArray::number(st.StatementType) + ':'
            + st.Error.toUtf8() + ':' + st.FirstWord.toUtf8() + ':' + st.ClientCommand.toUtf8() + ':'
            + QByteArray::number(st.Batchable) + QByteArray::number(st.Omit);
        out << entry;
        if (out.size() > (1 << 20))
            std::abort();  // more statements than bytes: splitting goes round in circles
    }
    return out;
}

void configure(TMyScriptProcessor& p, unsigned setting)
{
    static const char* const charsets[] = {"utf8mb4", "sjis", "gbk", "big5", "gb18030", "latin1"};
    static const char* const delimiters[] = {";", "//", "$$", "GO", ";;"};
    p.SetBackslashEscapes(setting & 1);
    p.SetAnsiQuotes(setting & 2);
    p.SetCharset(QString::fromLatin1(charsets[(setting >> 2) % std::size(charsets)]));
    p.SetDelimiter(QString::fromLatin1(delimiters[(setting >> 5) % std::size(delimiters)]));
    p.SetBytesOnly(true);
}

// Splits `script` whole and in chunks of `chunk` bytes; aborts when they differ.
void splitOnce(const QByteArray& script, unsigned setting, qint64 chunk)
{
    TMyScriptProcessor whole;
    configure(whole, setting);
    whole.SetBytes(script);
    const QList<QByteArray> expected = splitAll(whole);

    QByteArray bytes = script;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMyScriptProcessor streamed;
    configure(streamed, setting);
    streamed.SetChunkSize(chunk);
    streamed.SetDevice(&buffer);
    if (splitAll(streamed) != expected) {
        std::fprintf(stderr, "chunk %lld, setting %u: the streamed split differs from the whole one\n",
                     static_cast<long long>(chunk), setting);
        std::abort();
    }
}

} // namespace

#ifdef TESSALY_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned setting = data[0];
    const qint64 chunk = 1 + data[1] % 64;
    splitOnce(QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)), setting, chunk);
    return 0;
}

#else

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <unistd.h>

namespace {

// The input being split, written out when the alarm ends a hang.
QByteArray g_current;
unsigned g_setting = 0;
qint64 g_chunk = 0;

void onAlarm(int)
{
    std::fprintf(stderr, "hang: setting %u, chunk %lld, input in script_splitter_hang.sql\n", g_setting,
                 static_cast<long long>(g_chunk));
    if (FILE* f = std::fopen("script_splitter_hang.sql", "wb")) {
        std::fwrite(g_current.constData(), 1, size_t(g_current.size()), f);
        std::fclose(f);
    }
    std::_Exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "replay") {
        // script_splitter_fuzz replay <file> <setting> <chunk>: one input again, as reported.
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        splitOnce(f.readAll(), unsigned(QByteArray(argv[3]).toULong()), QByteArray(argv[4]).toLongLong());
        std::printf("split alike\n");
        return 0;
    }
    const qint64 seconds = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10;
    QList<QByteArray> seeds;
    for (int i = 2; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (f.open(QIODevice::ReadOnly))
            seeds << f.readAll();
    }
    if (seeds.isEmpty())
        seeds << QByteArray("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 'a\\'b'; END$$\nDELIMITER ;\n"
                            "SELECT \"x\" /* c; */, `y` -- z\n; /*!40101 SET @a = 1 */;\nuse db\n\\dGO\nSELECT 1GO");
    quint64 state = 88172645463325252ull;
    auto rnd = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    static const char* const pieces[] = {"'", "\"", "`", ";", "/*", "*/", "/*!", "*/", "--", "-- ", "#", "\\",
                                         "\\\\\\", "\\d", "\\g", "\\c", "DELIMITER ", "delimiter //\n", "\n",
                                         "\r\n", "/\n", "BEGIN", "END", "CREATE PROCEDURE p() ", "IF", "\x81\x5C",
                                         "\x95", "use x\n", "$$", "GO", "&m"};
    std::signal(SIGALRM, onAlarm);
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    while (timer.elapsed() < seconds * 1000) {
        QByteArray s = seeds[int(rnd() % quint64(seeds.size()))];
        const int edits = int(rnd() % 12);
        for (int e = 0; e < edits; ++e) {
            const int at = s.isEmpty() ? 0 : int(rnd() % quint64(s.size()));
            switch (rnd() % 5) {
            case 0: s.truncate(at); break;
            case 1: if (!s.isEmpty()) s[at] = char(rnd() % 256); break;
            case 2: s.insert(at, pieces[rnd() % std::size(pieces)]); break;
            case 3: s.insert(at, QByteArray(int(rnd() % 64), '\\')); break;
            default: s.remove(at, int(rnd() % 16)); break;
            }
        }
        // A split that does not end within the time is a hang: the process ends by the alarm.
        g_current = s;
        g_setting = unsigned(rnd());
        g_chunk = qint64(1 + rnd() % 64);
        alarm(20);
        splitOnce(s, g_setting, g_chunk);
        ++runs;
    }
    alarm(0);
    std::printf("%lld scripts split alike whole and streamed in %lld s\n", runs, seconds);
    return 0;
}

#endif
