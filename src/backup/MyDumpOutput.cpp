/*
 * Collects the dump's lines in FBuffer and passes them to a QIODevice, each line ended by a
 * newline. handOff() empties the buffer, either with writes in the calling thread or, for a file
 * with a descriptor, by queueing it on a TMyDumpFileWriter created at first use. Queued data may
 * still be unwritten when handOff() returns, so Flush() has to end the output: it waits for the
 * writer, reports its failure and brings the device's position up to date.
 */
#include "backup/MyDumpOutput.h"

#include "backup/MyDumpFileWriter.h"

#include <QFileDevice>
#include <QIODevice>

#include <cstring>
#include <stdexcept>

void TMyDumpOutput::AddBlock(QByteArrayView utf8)
{
    qsizetype start = 0;
    for (;;) {
        // Text ending in a newline yields a final empty line: "a\nb\n" gives a, b and an empty
        // line. Empty text gives one empty line.
        if (start >= utf8.size()) {
            AddLine(QByteArrayView());
            return;
        }
        const void* hit = std::memchr(utf8.data() + start, '\n', size_t(utf8.size() - start));
        if (!hit) {
            AddLine(utf8.sliced(start));
            return;
        }
        const qsizetype nl = static_cast<const char*>(hit) - utf8.data();
        AddLine(utf8.sliced(start, nl - start));
        start = nl + 1;
    }
}

void TMyDumpOutput::AddLineParts(QByteArrayView a, QByteArrayView b, QByteArrayView c)
{
    // The general form joins the parts in a temporary line; the stream output overrides it to
    // write them straight into its buffer.
    QByteArray line;
    line.reserve(a.size() + b.size() + c.size());
    line.append(a.data(), a.size());
    line.append(b.data(), b.size());
    line.append(c.data(), c.size());
    AddLine(QByteArrayView(line));
}

void TMyDumpStreamOutput::AddLineParts(QByteArrayView a, QByteArrayView b, QByteArrayView c)
{
    const qsizetype at = FBuffer.size();
    // One resize makes room for the three parts and the newline. The write pointer is taken after
    // it, as resizing may move the data.
    FBuffer.resize(at + a.size() + b.size() + c.size() + 1);
    char* w = FBuffer.data() + at;
    std::memcpy(w, a.data(), size_t(a.size()));
    w += a.size();
    std::memcpy(w, b.data(), size_t(b.size()));
    w += b.size();
    std::memcpy(w, c.data(), size_t(c.size()));
    w += c.size();
    *w = '\n';
    BufferFilled();
}

void TMyDumpStreamOutput::AddLine(QByteArrayView utf8)
{
    FBuffer.append(utf8.data(), utf8.size());
    FBuffer.append('\n');
    BufferFilled();
}

TMyDumpStreamOutput::TMyDumpStreamOutput(QIODevice* device)
    : FDevice(device),
      // Only a file is written from another thread; other devices may belong to this one.
      FBackground(qobject_cast<QFileDevice*>(device) != nullptr && static_cast<QFileDevice*>(device)->handle() >= 0)
{
}

TMyDumpStreamOutput::~TMyDumpStreamOutput() = default;

// Returns a null string on success and the message otherwise, so callers test isNull(). The device
// may take fewer bytes than offered, hence the loop.
QString TMyDumpStreamOutput::writeAll(const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = FDevice->write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            QString message = FDevice->errorString();
            if (auto* file = qobject_cast<QFileDevice*>(FDevice); file && !file->fileName().isEmpty())
                return QStringLiteral("Cannot write \"%1\": %2").arg(file->fileName(), message);
            return QStringLiteral("Cannot write the dump: %1").arg(message);
        }
        done += n;
    }
    return QString();
}

void TMyDumpStreamOutput::handOff()
{
    if (FBuffer.isEmpty())
        return;
    if (!FDevice)
        throw std::runtime_error("No output stream for the dump");
    if (!FBackground) {
        const QString failure = writeAll(FBuffer);
        if (!failure.isNull()) {
            // Dropped before throwing, so that a later hand-off does not send the same text again.
            FBuffer.clear();
            throw std::runtime_error(failure.toStdString());
        }
        FWritten += FBuffer.size();
        FBuffer.resize(0);  // keeps its capacity for the next lines
        return;
    }
    if (!FWriter) {
        // The thread writes to the descriptor from where the device stands, after what the
        // device still buffers itself.
        auto* file = static_cast<QFileDevice*>(FDevice);
        // Flushed before the position is read and the thread starts, so that the device's own
        // buffered bytes land ahead of the thread's.
        if (!file->flush())
            throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2")
                                         .arg(file->fileName(), file->errorString())
                                         .toStdString());
        FStart = file->isSequential() ? 0 : file->pos();
        FWriter = std::make_unique<TMyDumpFileWriter>(file->handle(), file->fileName(), FDirectWanted);
    }
    try {
        // Counted before Put(), which swaps the buffer for an empty one. The sum includes bytes
        // only queued until Flush() replaces it with the writer's count.
        FWritten += FBuffer.size();
        FWriter->Put(FBuffer);  // gives back an empty buffer written before
    } catch (...) {
        FBuffer.clear();
        throw;
    }
}

void TMyDumpStreamOutput::Flush()
{
    handOff();
    if (!FWriter)
        return;
    FWriter->Finish();
    FWritten = FWriter->Written();
    // The device's own idea of its position follows what the thread wrote past it.
    auto* file = static_cast<QFileDevice*>(FDevice);
    // A file that stood at 100 when the writer was created and got 5000 bytes is moved to 5100.
    // Sequential devices have no position to set.
    if (!file->isSequential() && !file->seek(FStart + FWritten))
        throw std::runtime_error(
            QStringLiteral("Cannot write \"%1\": %2").arg(file->fileName(), file->errorString()).toStdString());
}
