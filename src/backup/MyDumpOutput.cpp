#include "backup/MyDumpOutput.h"

#include <QFileDevice>
#include <QIODevice>

#include <cstring>
#include <stdexcept>

void TMyDumpOutput::AddBlock(QByteArrayView utf8)
{
    qsizetype start = 0;
    for (;;) {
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
    FBuffer.resize(at + a.size() + b.size() + c.size() + 1);
    char* w = FBuffer.data() + at;
    std::memcpy(w, a.data(), size_t(a.size()));
    w += a.size();
    std::memcpy(w, b.data(), size_t(b.size()));
    w += b.size();
    std::memcpy(w, c.data(), size_t(c.size()));
    w += c.size();
    *w = '\n';
    if (FBuffer.size() >= (1 << 20))
        Flush();
}

void TMyDumpStreamOutput::AddLine(QByteArrayView utf8)
{
    FBuffer.append(utf8.data(), utf8.size());
    FBuffer.append('\n');
    if (FBuffer.size() >= (1 << 20))
        Flush();
}

void TMyDumpStreamOutput::Flush()
{
    if (FBuffer.isEmpty())
        return;
    if (!FDevice)
        throw std::runtime_error("No output stream for the dump");
    qsizetype done = 0;
    while (done < FBuffer.size()) {
        const qint64 n = FDevice->write(FBuffer.constData() + done, FBuffer.size() - done);
        if (n <= 0) {
            QString message = FDevice->errorString();
            if (auto* file = qobject_cast<QFileDevice*>(FDevice); file && !file->fileName().isEmpty())
                message = QStringLiteral("Cannot write \"%1\": %2").arg(file->fileName(), message);
            else
                message = QStringLiteral("Cannot write the dump: %1").arg(message);
            FBuffer.clear();
            throw std::runtime_error(message.toStdString());
        }
        done += n;
    }
    FWritten += FBuffer.size();
    FBuffer.clear();
}
