#pragma once
// Sends bytes the program built itself to the server as the "file" of one LOAD DATA LOCAL
// statement. Only the statement run here is served: every other request of the server for a
// client file stays refused, and the library's local-file switch is off again afterwards.
#include <QByteArray>
#include <QString>

#include <functional>

class TMyConnection;

namespace LocalInfileStream {

/// The name the statement must give as its file (the server asks for it back; any other name
/// is refused, and no path on disk is ever opened).
QString FileName();

/// True when LOAD DATA LOCAL can be used on the connection: a direct connection (not the HTTP
/// tunnel) to a server whose local_infile is on. No exception.
bool Available(TMyConnection& connection);

/// The result of one statement.
struct TResult {
    quint64 Rows = 0;
    unsigned int Warnings = 0;
};

/// Runs `statement` (a LOAD DATA LOCAL INFILE naming FileName()) with `data` as the file's
/// bytes. Raises the driver's error like ExecSQL.
TResult Load(TMyConnection& connection, const QString& statement, const QByteArray& data);

/// The same with the file's bytes asked for while the statement runs: `read` fills at most
/// `size` bytes at `buffer` and returns how many, 0 at the end (it must not raise).
TResult Load(TMyConnection& connection, const QString& statement,
             const std::function<qsizetype(char* buffer, qsizetype size)>& read);

} // namespace LocalInfileStream
