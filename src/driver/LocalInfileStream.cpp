/*
 * Runs one LOAD DATA LOCAL statement whose file contents come from memory or from a callback. Load
 * puts four callbacks on the client handle, with a Stream on its own stack as their state, runs
 * the statement through ExecSQL while the library pulls the bytes, then puts the refusing handler
 * back. The byte-array form wraps its array in a reader and hands over to the callback form.
 */
#include "driver/LocalInfileStream.h"

#include "driver/MyConnection.h"
#include "driver/MyConnectionPrivate.h"
#include "driver/MyQuery.h"

#include <mysql.h>

#include <cstring>

namespace {

constexpr char kFileName[] = "tessaly-import-stream";

struct Stream {
    const std::function<qsizetype(char*, qsizetype)>* read = nullptr;
    bool refused = false;
};

int streamInit(void** ptr, const char* filename, void* userdata)
{
    auto* s = static_cast<Stream*>(userdata);
    *ptr = s;
    // Serve only the statement started here, once, under its own name.
    if (!s || s->refused || std::strcmp(filename, kFileName) != 0) {
        if (s)
            s->refused = true;
        return 1;
    }
    s->refused = true;  // a second request on the same statement is refused
    return 0;
}

int streamRead(void* ptr, char* buf, unsigned int len)
{
    auto* s = static_cast<Stream*>(ptr);
    // The count goes to the library unchanged: 0 ends the file and a negative value reports an
    // error.
    return int((*s->read)(buf, qsizetype(len)));
}

void streamEnd(void*) {}

int streamError(void*, char* message, unsigned int length)
{
    const char text[] = "LOAD DATA LOCAL refused: the program sends no file the user did not choose";
    qstrncpy(message, text, length);
    return 2000;  // CR_UNKNOWN_ERROR
}

} // namespace

namespace LocalInfileStream {

QString FileName()
{
    return QString::fromLatin1(kFileName);
}

bool Available(TMyConnection& connection)
{
    try {
        if (!connection.Connected() || connection.Options().Protocol == mpHttp || !connection.d_func()->mysql)
            return false;
        TMyQuery q(&connection);
        q.SetErrorEvent(false);
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("SELECT @@GLOBAL.local_infile"));
        q.Open();
        return !q.IsEmpty() && q.Fields()[0].AsInteger() != 0;
    } catch (const std::exception&) {
        return false;
    }
}

TResult Load(TMyConnection& connection, const QString& statement, const QByteArray& data)
{
    qsizetype offset = 0;
    return Load(connection, statement, [&data, &offset](char* buffer, qsizetype size) {
        // With 10 bytes of data and a buffer of 4, successive calls return 4, 4, 2 and then 0,
        // which ends the stream.
        const qsizetype n = qMin(size, data.size() - offset);
        if (n > 0) {
            std::memcpy(buffer, data.constData() + offset, size_t(n));
            offset += n;
        }
        return n;
    });
}

TResult Load(TMyConnection& connection, const QString& statement,
             const std::function<qsizetype(char* buffer, qsizetype size)>& read)
{
    // Lives on this stack frame while the handle keeps a pointer to it, so restore has to run on
    // the normal path and on the throwing one before the function is left.
    Stream stream;
    stream.read = &read;
    st_mysql* handle = connection.d_func()->mysql;
    if (handle) {
        unsigned int on = 1;
        mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &on);
        mysql_set_local_infile_handler(handle, streamInit, streamRead, streamEnd, streamError, &stream);
    }
    const auto restore = [&connection] {
        // The handle may have been replaced by a reconnection: put the refusal on the current one.
        if (st_mysql* h = connection.d_func()->mysql) {
            unsigned int off = 0;
            mysql_optionsv(h, MYSQL_OPT_LOCAL_INFILE, &off);
            TMyConnection::RefuseLocalFiles(h);
        }
    };
    TResult result;
    try {
        result.Rows = connection.ExecSQL(statement);
        result.Warnings = connection.WarningCount();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

} // namespace LocalInfileStream
