#pragma once
// The dump's file writes: one long-lived thread writing full buffers while the next ones fill.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

/// Writes buffers to an open file descriptor on a thread of its own, behind a bounded queue: the
/// caller hands over a full buffer and gets back an empty one (an earlier buffer, its capacity
/// kept), so no memory is allocated once the queue is primed. A failed write is kept and thrown
/// (`std::runtime_error`) by the next Put() or by Finish(); everything after it is dropped.
///
/// With `direct` the data goes to the disk as it is written (O_DIRECT, in aligned blocks of
/// its own), not through the page cache: a file that is flushed to disk at its end then has
/// nothing left to write back, and the copy into the page cache is spared. A file system that
/// refuses it is written the ordinary way. The descriptor's flags are put back by Finish().
class TMyDumpFileWriter {
public:
    /// `name` names the file in messages (empty: "the dump").
    TMyDumpFileWriter(int fd, const QString& name, bool direct);
    /// Stops the thread; data not yet written is dropped.
    ~TMyDumpFileWriter();
    TMyDumpFileWriter(const TMyDumpFileWriter&) = delete;
    TMyDumpFileWriter& operator=(const TMyDumpFileWriter&) = delete;

    /// Queues `buffer` for writing and leaves an empty buffer in its place; waits while the
    /// queue is full. Throws the failure of an earlier write.
    void Put(QByteArray& buffer);
    /// Waits until everything queued is written, the last partial block included; throws a failure.
    void Finish();
    /// Bytes written to the file so far.
    qint64 Written() const;

private:
    /// Buffers queued at most: the dump runs this far ahead of the disk.
    static constexpr size_t kQueued = 3;
    /// Size of a direct write (a multiple of every block size in use).
    static constexpr qsizetype kBlock = 4 << 20;
    static constexpr qsizetype kAlign = 4096;

    void run();
    /// Writes bytes through the staging block (direct) or straight to the descriptor.
    void consume(const char* data, qsizetype size);
    /// Writes `size` bytes at `data`; false with FFailure set.
    bool writeAll(const char* data, qsizetype size);
    /// Writes the staged bytes: whole aligned blocks directly, the rest (at the end only) buffered.
    bool drainStage(bool last);
    void fail(int error);

    const int FFd;
    const QString FName;
    int FFlags = -1;               ///< the descriptor's flags before direct writes were switched on
    bool FDirect = false;
    char* FStage = nullptr;        ///< aligned block direct writes go out from
    qsizetype FStaged = 0;

    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<QByteArray> FQueue;
    std::deque<QByteArray> FFree;
    bool FBusy = false;
    bool FStop = false;
    QString FFailure;
    qint64 FWritten = 0;
    std::thread FThread;
};
