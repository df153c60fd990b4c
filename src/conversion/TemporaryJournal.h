#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <map>
#include <memory>

namespace larkspan {

// Larkspan's folder in the user's cache: office profiles and journals.
QString ProgramCacheFolder();

// How every hidden temporary this program makes in a user's folder begins:
// ".~larkspan-", the kind when given ("probe"), the mark of this machine (its
// host, its boot and this process's namespace, which make a process number
// name one process) and this process's number, each followed by "-". The sweep
// removes only files named so.
QString TemporaryNamePrefix(const QString& kind = {});

// Removes a temporary output and what an office writing it leaves beside it:
// its lock file and, for a known office, its own "lu" temporaries made since
// `since`. Only for an office that converts nothing else any more: those files
// of a busy office may be the store of its next document.
void RemoveTemporaryWithCompanions(const QString& temporary, qint64 officeProcessId,
                                   const QDateTime& since);

// The "lu" files an office makes in a folder while it stores into it, made
// since a time: only an office this run started and saw running has any, as
// its "lu" and process number are a name a user may pick as well.
struct OfficeStoreFiles {
    QString folder;
    qint64 officeProcessId = 0;
    QDateTime since;
};
// Removes them; call it only while the office converts nothing in that folder.
void RemoveOfficeStoreFiles(const OfficeStoreFiles& files);

// Removes the hidden temporaries of this program in a folder (outputs and
// folder probes, with their locks) left by runs that have ended: those of a
// killed run whose journal is in a cache the rerun does not have (another
// node, an emptied container folder). A temporary marked as made on this
// machine goes once its process has ended (and its office with it); one made
// where this run cannot see its process goes only past
// OfficeLimits::kUnseenTemporaryAge. Nothing else in the folder is touched:
// not the office's store files, which only their own run can tell from a
// user's file. For an output folder only: never a source folder.
void SweepOrphanedTemporaries(const QString& folder);

// A temporary output as a journal lists it: the office writing it (0 while
// unknown) and the time from which its companions are its own.
struct JournalEntry {
    qint64 officeProcessId = 0;
    QDateTime since;
};
using JournalEntries = std::map<QString, JournalEntry>;

// The entries of a journal file's bytes, each name byte for byte; a line that
// is no entry is left out.
JournalEntries ParseTemporaryJournal(const QByteArray& bytes);

// This program's list of the temporary outputs it has asked an office to
// write, kept in the cache folder so that whatever a killed program leaves is
// found again: an entry is written before the office is asked to write and
// dropped once the temporary is renamed into place or removed. The journal is
// held by a lock that names host and process, so a program on another machine
// sharing the folder, or one whose process number came back, is never taken
// for ended.
class TemporaryJournal {
public:
    // The journal of this program, opened at first use.
    static TemporaryJournal& forThisProgram();

    // officeProcessId: the office that will write it, when it is known already.
    void add(const QString& temporary, const QDateTime& since, qint64 officeProcessId = 0);
    // The office that writes the temporary, for its companions.
    void setWriter(const QString& temporary, qint64 officeProcessId);
    void drop(const QString& temporary);
    // Removes every temporary this program has listed, with their companions;
    // for a program that ends at once. Unless its offices have ended, the
    // entries stay until the next start, for what a dying office writes after
    // that; otherwise they go, and release() removes the list.
    void discardAll(bool officesEnded = false);
    // For a program that ends: an empty journal goes, and the lock goes either
    // way, so the next start need not take it for a live program's. What is
    // still listed is swept then.
    void release();

    // Removes the temporaries listed by programs that have ended, and their
    // journals.
    static void sweepEnded(const QString& folder = ProgramCacheFolder());

    ~TemporaryJournal();
    TemporaryJournal(const TemporaryJournal&) = delete;
    TemporaryJournal& operator=(const TemporaryJournal&) = delete;

    explicit TemporaryJournal(const QString& folder);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace larkspan
