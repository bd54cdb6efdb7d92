#pragma once
// A service's events waiting to be sent: an append-only queue on disk, one JSON text per
// line, in segment files of one directory. The event thread appends (one write per event,
// so a killed process loses nothing it had handed over); the sender's worker reads from the
// oldest segment and moves the read position forward only once a batch was delivered.
// The queue is bounded: past its cap the oldest segments are dropped, and what they held
// is counted so the next batch can say how many events were lost.
//
// Files: "q-NNNNNNNNNN.log" segments (a run appends to a fresh one), "position" (the first
// event not yet delivered and the count of dropped ones, replaced atomically) and ".lock",
// held for as long as the queue is open, so two processes never send one queue twice.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tilsora {

struct QueuePosition {
    std::uint64_t segment = 0;
    std::uint64_t offset = 0;  // bytes into the segment
};

struct QueueOptions {
    std::uint64_t capBytes = 1 << 20;
    std::uint64_t segmentBytes = 0;  // 0: an eighth of the cap
    std::uint64_t maxLineBytes = 16 << 10;
};

class AnalyticsQueue {
public:
    AnalyticsQueue() = default;
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // Makes the directory, takes its lock and starts this run's segment. False, with a
    // reason, when the directory cannot be used or another process holds it.
    bool open(const std::string& directory, QueueOptions options, std::string& error);
    bool isOpen() const { return fd_ >= 0; }

    // Event thread. One event, a JSON text on one line. False when it cannot be kept
    // (too long, not open, the disk refuses): it is counted as dropped.
    bool append(std::string_view line);

    // Worker. The oldest events not yet delivered, up to the limits, and where the batch
    // ends. Lines that are not JSON (a write torn by a crash) are skipped and counted.
    struct Batch {
        std::vector<std::string> lines;
        QueuePosition end;
        std::uint64_t skipped = 0;  // unreadable lines passed over, part of the dropped count
        std::uint64_t bytes = 0;    // how much of the queue the batch covers
        bool empty() const { return bytes == 0; }
    };
    Batch peek(std::size_t maxItems, std::uint64_t maxBytes);
    // The batch was delivered: the position moves past it, segments wholly read go, and
    // the dropped count that went with it (reportedDropped) is taken off.
    bool commit(const Batch& batch, std::uint64_t reportedDropped);
    // Drops the oldest segments while the events waiting exceed the cap.
    void trim();

    // Events lost so far and not yet reported in a delivered batch.
    std::uint64_t dropped() const { return dropped_.load(); }
    // Bytes of events waiting (an estimate between appends and trims).
    std::uint64_t pendingBytes() const;
    bool overCap() const { return pendingBytes() > options_.capBytes; }
    const std::string& directory() const { return dir_; }

private:
    std::string segmentPath(std::uint64_t segment) const;
    bool startSegment(std::uint64_t segment);
    void savePosition();
    std::uint64_t countLines(std::uint64_t segment, std::uint64_t from) const;

    std::string dir_;
    QueueOptions options_;
    int lockFd_ = -1;

    // Written by the event thread; the worker reads current_ to leave the live segment be.
    std::mutex appendMutex_;
    int fd_ = -1;
    std::atomic<std::uint64_t> current_{0};
    std::uint64_t currentBytes_ = 0;
    std::atomic<std::uint64_t> appended_{0};  // bytes appended by this run

    // The worker's side.
    std::mutex readMutex_;
    QueuePosition head_;
    std::uint64_t bytesAtOpen_ = 0;  // waiting on disk when the queue was opened
    std::atomic<std::uint64_t> removed_{0};  // bytes delivered or dropped since open
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tilsora
