// Random and truncated scripts must never crash or hang the MySQL DDL parser, and every error
// it reports names a line and a column.
#include "sync/engine/Objs.h"
#include "sync/engine/parser/MySQLParser.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// Parses one input into fresh objects, so nothing carries over between runs. Broken UTF-8 is
// accepted: fromUtf8 puts replacement characters in its place.
void parseOnce(const QByteArray& data)
{
    TObjs objs;
    TMySQLParser parser(&objs);
    // Errors are expected here, so the handler drops them; the loop below reads them from the
    // message manager.
    parser.OnErrorMessage = [](QObject*, const QString&) {};
    parser.SetScriptFileName(QStringLiteral("fuzz.sql"));
    parser.ParseScript(QString::fromUtf8(data).split(QLatin1Char('\n')), &objs);
    // Lines count from 1, while column 0 is still accepted as a place.
    for (const TMsgData* m : parser.MsgManager()->Messages())
        if (m->PosY < 1 || m->PosX < 0)
            std::abort(); // an error without its place
    // Runs after failed parses too, so linking also meets half-built objects.
    parser.Link_Depend();
}

} // namespace

#ifdef TESSALY_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseOnce(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

#else

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 seconds = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10;
    QList<QByteArray> seeds;
    for (int i = 2; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (f.open(QIODevice::ReadOnly))
            seeds << f.readAll();
    }
    // The draw below takes a remainder by the number of seeds, which must not be zero.
    if (seeds.isEmpty())
        seeds << QByteArray("CREATE TABLE t (a int NOT NULL DEFAULT 1, PRIMARY KEY (a)) ENGINE=InnoDB;");
    // Xorshift needs a nonzero state, since zero would stay zero. The fixed start repeats the same
    // sequence of draws in every run.
    quint64 state = 88172645463325252ull;
    auto rnd = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    static const char* const pieces[] = {"(", ")", "'", "`", "\"", ";", "/*", "*/", "--", "#", "\\", ",",
                                         "DEFAULT", "CREATE", "TABLE", "KEY", "(", "CHECK (", "\n", "\r", "!", "b'"};
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    // The clock is read only between inputs, so a parse that never returns keeps the closing line
    // from being printed.
    while (timer.elapsed() < seconds * 1000) {
        QByteArray s = seeds[int(rnd() % quint64(seeds.size()))];
        const int edits = int(rnd() % 8);
        // A cut at 0 empties the script, and the next remainder by its size would divide by zero.
        for (int e = 0; e < edits && !s.isEmpty(); ++e) {
            const int at = int(rnd() % quint64(s.size()));
            switch (rnd() % 4) {
            case 0: s.truncate(at); break;
            case 1: s[at] = char(rnd() % 256); break;
            case 2: s.insert(at, pieces[rnd() % std::size(pieces)]); break;
            // Takes out 0 to 15 bytes; near the end, only those that are left.
            default: s.remove(at, int(rnd() % 16)); break;
            }
        }
        parseOnce(s);
        ++runs;
    }
    std::printf("%lld inputs parsed in %lld s without a crash or a hang\n", runs, seconds);
    return 0;
}

#endif
