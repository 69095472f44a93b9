#pragma once
// Where the dump writer's lines go: a string list, or a file or stream written as it runs.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;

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

/// Writes every line followed by a line feed to a device, through a buffer of its own.
/// A failed write (a full disk among others) throws `std::runtime_error` with the device's message.
class TMyDumpStreamOutput : public TMyDumpOutput {
public:
    explicit TMyDumpStreamOutput(QIODevice* device) : FDevice(device) {}
    ~TMyDumpStreamOutput() override = default;
    using TMyDumpOutput::AddLine;
    void AddLine(QByteArrayView utf8) override;
    void AddLineParts(QByteArrayView a, QByteArrayView b, QByteArrayView c) override;
    /// Writes what the buffer still holds; throws on failure.
    void Flush();
    /// Bytes handed to the device so far.
    qint64 BytesWritten() const { return FWritten; }

private:
    QIODevice* FDevice;
    QByteArray FBuffer;
    qint64 FWritten = 0;
};
