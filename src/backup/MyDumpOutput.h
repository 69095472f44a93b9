#pragma once
// Where the dump writer's lines go: a string list, or a file or stream written as it runs.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class TMyDumpFileWriter;

/// Receives the dump line by line. Lines are UTF-8 text without their line break.
class TMyDumpOutput {
public:
    virtual ~TMyDumpOutput() = default;
    /// One line (one entry of the dump's string list).
    virtual void AddLine(QByteArrayView utf8) = 0;
    /// One line given as text.
    void AddLine(const QString& line) { AddLine(QByteArrayView(line.toUtf8())); }
    /// A text block: split at its line feeds into several lines. A carriage return before a
    /// line feed stays at the end of its line, so joining the lines with line feeds gives back
    /// the block byte for byte.
    void AddBlock(QByteArrayView utf8);
    void AddBlock(const QString& text) { AddBlock(QByteArrayView(text.toUtf8())); }
    /// One line given in three pieces (spares building it first).
    virtual void AddLineParts(QByteArrayView a, QByteArrayView b, QByteArrayView c);
    /// The output's own buffer, for a writer that appends whole lines (each ending in a line
    /// feed) straight to it; nullptr when lines must go through AddLine.
    virtual QByteArray* Buffer() { return nullptr; }
    /// Called after text was appended to Buffer(): writes it out once enough is held.
    virtual void BufferFilled() {}
};

/// Appends every line to a string list.
class TMyDumpListOutput : public TMyDumpOutput {
public:
    explicit TMyDumpListOutput(QStringList& list) : FList(list) {}
    using TMyDumpOutput::AddLine;
    void AddLine(QByteArrayView utf8) override { FList.append(QString::fromUtf8(utf8)); }

private:
    QStringList& FList;
};

/// Writes every line followed by a line feed to a device, through a buffer of its own. A file
/// is written on a thread of its own (`TMyDumpFileWriter`), one full buffer at a time, while the
/// next one fills. A failed write (a full disk among others) throws `std::runtime_error` with the
/// device's message, at the latest from Flush().
class TMyDumpStreamOutput : public TMyDumpOutput {
public:
    explicit TMyDumpStreamOutput(QIODevice* device);
    /// Stops the writing thread (a failure not yet reported is not reported then).
    ~TMyDumpStreamOutput() override;
    /// A file that is flushed to disk once complete is written straight to the disk as it goes
    /// (see `TMyDumpFileWriter`); set before the first line.
    void SetDirect(bool direct) { FDirectWanted = direct; }
    using TMyDumpOutput::AddLine;
    void AddLine(QByteArrayView utf8) override;
    void AddLineParts(QByteArrayView a, QByteArrayView b, QByteArrayView c) override;
    QByteArray* Buffer() override { return &FBuffer; }
    void BufferFilled() override
    {
        if (FBuffer.size() >= kFlushSize)
            handOff();
    }
    /// Writes what the buffer still holds and waits until the device has it all; throws on failure.
    void Flush();
    /// Bytes handed to the device so far.
    qint64 BytesWritten() const { return FWritten; }

private:
    /// The buffer is written out once it holds this many bytes.
    static constexpr qsizetype kFlushSize = 1 << 20;

    /// Hands the full buffer to the writing thread (or writes it, for other devices) and empties it.
    void handOff();
    /// Writes all of `data` to the device; the failure's message, or a null string.
    QString writeAll(const QByteArray& data);

    QIODevice* FDevice;
    bool FBackground = false;  ///< full buffers are written on the writing thread
    bool FDirectWanted = false;
    QByteArray FBuffer;
    std::unique_ptr<TMyDumpFileWriter> FWriter;
    qint64 FStart = 0;         ///< the file's position when the writing thread took it over
    qint64 FWritten = 0;
};
