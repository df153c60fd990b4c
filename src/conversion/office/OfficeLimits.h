#pragma once

#include <QtGlobal>
#include <chrono>

namespace larkspan {

// The limits and timings every office of the program runs under, for both
// fronts; the command's options and its help take their defaults and bounds
// from here. Each default sits beside the bounds a user may set it to.
struct OfficeLimits {
    // Past this, a start or a call is abandoned and the office ended. The quiet
    // limit ends a hung office; this bounds only work that goes on and on. A
    // 166 KB manual took 318 s here with three builds beside it, a 2,107-page
    // document 104 s on a quiet machine: half an hour leaves such documents
    // room on a machine loaded several times over.
    static constexpr std::chrono::milliseconds kCallTimeLimit = std::chrono::minutes(30);
    // The longest a user may set it, or the quiet limit, to: past a day a call
    // is not slow but lost.
    static constexpr std::chrono::milliseconds kLongestCallTimeLimit = std::chrono::hours(24);

    // An office that shows no progress on a call for this long (no step of its
    // loading reported, no new memory touched) is ended like one past the time
    // limit: a hang costs seconds, while a long document that works goes on to
    // the time limit.
    // Quiet time is counted while the office runs or sleeps, not while it waits
    // for a processor.
    static constexpr std::chrono::milliseconds kQuietLimit = std::chrono::seconds(30);
    // How often an office at work is looked at for the quiet limit: each look
    // reads every one of its threads' scheduler statistics.
    static constexpr auto kQuietSampleInterval = std::chrono::milliseconds(100);

    // Past this resident size the office is ended like a hung one: a hostile
    // document can make it take all the memory there is.
    static constexpr qint64 kMemoryLimitBytes = qint64(2) << 30;
    // Below a few hundred MiB an office cannot even load a small document.
    static constexpr qint64 kSmallestMemoryLimitBytes = qint64(256) << 20;
    static constexpr qint64 kLargestMemoryLimitBytes = qint64(1) << 50;
    // How often the office's memory is looked at while it works: a document
    // that swells fast is caught well before the machine runs out.
    static constexpr auto kMemoryCheckInterval = std::chrono::milliseconds(100);

    // The most a document whose body is only hidden sections is copied in memory
    // to be given the paragraph the office needs (its content written again, and
    // the package around it, each at most this): a larger one is refused rather
    // than left to hang the office. Three times this stays within the smallest
    // memory limit, which the office is held to.
    static constexpr qint64 kLargestMendedDocumentBytes = qint64(64) << 20;

    // A long-lived office slows down and grows: it is replaced after this many documents.
    static constexpr int kDocumentsPerOffice = 200;

    // How often an office may ask to be started once more (its first start of a
    // new profile does) before it counts as failing.
    static constexpr int kRestartRequests = 2;
    // The command gives up an office whose start failed this many times in a
    // row. It counts starts: a failed start costs no file, which waits in the
    // queue for another office.
    static constexpr int kStartAttempts = 2;
    // The window's run stops after this many files in a row for which no office
    // could be reached. It counts files: each failed start there already failed
    // its file, with an error report the user has to answer.
    static constexpr int kUnreachableOfficeFiles = 3;
    // Between two tries to reach an office that is starting: short, because a
    // batch waits for it, and a failed try costs next to nothing.
    static constexpr auto kConnectRetryPause = std::chrono::milliseconds(20);
    // How long the office's program may take to be forked and executed, before
    // it answers anything: a local program that takes longer is not starting
    // (Qt's own default, named here).
    static constexpr auto kProcessStartWait = std::chrono::milliseconds(30000);

    // How long an office that was asked to end is given to be gone before it
    // is killed.
    static constexpr auto kEndGrace = std::chrono::seconds(5);
    // How long an office whose connection dropped is given to show whether its
    // process went with it.
    static constexpr auto kDropGrace = std::chrono::seconds(1);
    // How long a killed office is waited for: its pipe can be removed only once
    // it is gone, and a process that is stuck in the kernel is not waited for
    // forever.
    static constexpr auto kKillWait = std::chrono::seconds(5);

    // A hidden temporary of a run this one cannot see (another host, boot or
    // process namespace) may still be in use until its store and what follows
    // it (a close, a read-back), each under a call limit that a user may raise
    // to the longest, are over: the sweep leaves younger ones, whatever this
    // run's own limit is.
    static constexpr std::chrono::milliseconds kUnseenTemporaryAge = 2 * kLongestCallTimeLimit;
};

// Larkspan's own reading of a Word 97 file (word97/): every count a file gives
// is held to these before anything is made of it, so that a hostile file costs
// at most a few hundred MiB and no deep stack.
struct Word97Limits {
    // The whole file is read into memory: the largest Word 97 files the office
    // writes of 2,000-page manuals are some tens of MiB.
    static constexpr qint64 kFileBytes = qint64(512) << 20;
    // One stream, held whole (the text stream, the table stream).
    static constexpr qint64 kStreamBytes = qint64(256) << 20;
    // The characters of all stories together, kept as one string (two bytes each).
    static constexpr qint64 kCharacters = qint64(64) << 20;
    // Pieces of text; a document edited for years holds some thousands.
    static constexpr qint64 kPieces = qint64(1) << 20;
    // Pages of paragraph properties (512 bytes each): a text stream of the
    // largest size holds no more.
    static constexpr qint64 kPropertyPages = kStreamBytes / 512;
    // Fields and tables nest no deeper in what Word writes; marks deeper than
    // this are read as text.
    static constexpr int kFieldDepth = 64;
    static constexpr int kTableDepth = 64;
    // Groups of drawings in groups: Word's own drawings nest a few deep.
    static constexpr int kDrawingDepth = 32;
    // Entries of the lists that count notes, comments, text boxes and shapes.
    static constexpr qint64 kListEntries = qint64(1) << 22;
};

// The bounds of larkspan-serve, on top of its offices' own.
struct ServiceLimits {
    // A request's body: Writer documents of a few hundred pages with pictures
    // stay well below it, and this much is kept in memory a request.
    static constexpr qint64 kBodyBytes = qint64(64) << 20;
    static constexpr qint64 kLargestBodyBytes = qint64(1) << 30;
    // A request's head: a client with more to say is no converting client.
    static constexpr qint64 kHeadBytes = 64 * 1024;
    // Requests waiting for an office, beyond those under way: past it a
    // request is answered at once to come again, instead of waiting minutes.
    static constexpr int kQueueLength = 16;
    // What Retry-After says when the queue is full: about one document's time.
    static constexpr auto kRetryAfter = std::chrono::seconds(5);
    // How long a service told to stop lets the conversions it took finish
    // before it cuts the rest short: most documents take seconds, and the
    // platform that stops it (Kubernetes, systemd) waits only as long as it
    // was told, which is set to cover this. The time limit, half an hour, would
    // hold each stop of a rolling update that long.
    static constexpr auto kDrainLimit = std::chrono::seconds(60);
    // How long the last answers are given to reach their callers as the
    // service ends: a caller that reads no more is not waited for.
    static constexpr auto kLastAnswersGrace = std::chrono::seconds(5);
};

static_assert(3 * OfficeLimits::kLargestMendedDocumentBytes <=
              OfficeLimits::kSmallestMemoryLimitBytes);

}  // namespace larkspan
