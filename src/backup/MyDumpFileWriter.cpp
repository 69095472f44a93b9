/*
 * Moves the dump's bytes from the calling thread to a file descriptor through one worker thread.
 * Put() queues a full buffer, run() takes it off the queue, and consume() sends it on to
 * writeAll(), by way of the aligned stage when there is one. FMutex guards the queues, FBusy,
 * FStop, FFailure and FWritten, while the stage belongs to the worker until Finish() finds it
 * idle. Finish() has to come before destruction, or queued and staged bytes are lost.
 */
#include "backup/MyDumpFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TMyDumpFileWriter::TMyDumpFileWriter(int fd, const QString& name, bool direct) : FFd(fd), FName(name)
{
#ifdef O_DIRECT
    // Only a regular file written from an aligned offset; the flag is tried, not assumed.
    struct stat st {};
    if (direct && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) % kAlign == 0) {
        FFlags = ::fcntl(fd, F_GETFL);
        if (FFlags >= 0 && ::fcntl(fd, F_SETFL, FFlags | O_DIRECT) == 0) {
            // aligned_alloc wants a size that is a multiple of the alignment, which kBlock is of
            // kAlign.
            FStage = static_cast<char*>(std::aligned_alloc(size_t(kAlign), size_t(kBlock)));
            FDirect = FStage != nullptr;
            if (!FDirect)
                ::fcntl(fd, F_SETFL, FFlags);
        }
    }
#else
    (void)direct;
#endif
    // Started last, because run() reads the flags and the stage set up above.
    FThread = std::thread([this] { run(); });
}

TMyDumpFileWriter::~TMyDumpFileWriter()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FQueue.clear();
    }
    FChanged.notify_all();
    FThread.join();
    // Only after the join, so that the flags do not change under a write in progress.
    if (FFlags >= 0)
        ::fcntl(FFd, F_SETFL, FFlags);
    std::free(FStage);
}

void TMyDumpFileWriter::fail(int error)
{
    const QString message = QString::fromStdString(std::generic_category().message(error));
    std::lock_guard lock(FMutex);
    // The first failure is kept, and a non-null FFailure is what marks the writer as failed.
    // Callers must not hold FMutex, which is locked here.
    if (FFailure.isNull())
        FFailure = FName.isEmpty() ? QStringLiteral("Cannot write the dump: %1").arg(message)
                                   : QStringLiteral("Cannot write \"%1\": %2").arg(FName, message);
}

bool TMyDumpFileWriter::writeAll(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(FFd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EINVAL && FDirect) {
            // The file system takes no direct writes: the rest goes through the page cache.
            FDirect = false;
            ::fcntl(FFd, F_SETFL, FFlags);
            continue;
        }
        if (n <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk.
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= n;
        std::lock_guard lock(FMutex);
        FWritten += n;
    }
    return true;
}

bool TMyDumpFileWriter::drainStage(bool last)
{
    // Whole blocks (direct while it is on); at the end the last partial block through the page
    // cache, since a direct write takes whole blocks only.
    const qsizetype aligned = FStaged - FStaged % kAlign;
    if (aligned > 0 && !writeAll(FStage, aligned))
        return false;
    qsizetype done = aligned;
    if (last && FStaged > aligned) {
        if (FDirect) {
            FDirect = false;
            ::fcntl(FFd, F_SETFL, FFlags);
        }
        if (!writeAll(FStage + aligned, FStaged - aligned))
            return false;
        done = FStaged;
    }
    std::memmove(FStage, FStage + done, size_t(FStaged - done));
    FStaged -= done;
    return true;
}

void TMyDumpFileWriter::consume(const char* data, qsizetype size)
{
    if (!FStage) {
        writeAll(data, size);
        return;
    }
    while (size > 0) {
        const qsizetype n = qMin(size, kBlock - FStaged);
        std::memcpy(FStage + FStaged, data, size_t(n));
        FStaged += n;
        data += n;
        size -= n;
        // Returning on failure matters: a stage that stays full would make n 0 and the loop
        // endless.
        if (FStaged == kBlock && !drainStage(false))
            return;
    }
}

void TMyDumpFileWriter::run()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [this] { return FStop || !FQueue.empty(); });
        if (FStop)
            return;
        QByteArray buffer = std::move(FQueue.front());
        FQueue.pop_front();
        // Marks the buffer that is in neither queue, so that Finish() does not take an empty
        // FQueue for finished work.
        FBusy = true;
        const bool failed = !FFailure.isNull();
        lock.unlock();
        // After a failure buffers are still taken and recycled, but their bytes are dropped.
        if (!failed)
            consume(buffer.constData(), buffer.size());
        buffer.resize(0); // keeps its capacity for the next lines
        lock.lock();
        FFree.push_back(std::move(buffer));
        FBusy = false;
        FChanged.notify_all();
    }
}

void TMyDumpFileWriter::Put(QByteArray& buffer)
{
    std::unique_lock lock(FMutex);
    // A failure ends the wait too, so the caller is not held up by a full queue.
    FChanged.wait(lock, [this] { return FQueue.size() < kQueued || !FFailure.isNull(); });
    if (!FFailure.isNull())
        throw std::runtime_error(FFailure.toStdString());
    FQueue.push_back(std::move(buffer));
    if (!FFree.empty()) {
        buffer = std::move(FFree.front());
        FFree.pop_front();
    } else
        buffer = QByteArray();
    lock.unlock();
    FChanged.notify_all();
}

void TMyDumpFileWriter::Finish()
{
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return (FQueue.empty() && !FBusy) || !FFailure.isNull(); });
        if (!FFailure.isNull())
            throw std::runtime_error(FFailure.toStdString());
    }
    // The thread is idle: the staged rest is written here.
    if (FStage && FStaged > 0 && !drainStage(true)) {
        std::lock_guard lock(FMutex);
        throw std::runtime_error(FFailure.toStdString());
    }
    // Still on when the staged bytes ended on a block boundary and drainStage() had no partial
    // block to write.
    if (FFlags >= 0 && FDirect) {
        FDirect = false;
        ::fcntl(FFd, F_SETFL, FFlags);
    }
}

qint64 TMyDumpFileWriter::Written() const
{
    std::lock_guard lock(FMutex);
    return FWritten;
}
