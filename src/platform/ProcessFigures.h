#pragma once

#include <QtGlobal>

namespace larkspan {

// What the kernel tells of a process by its number, read in one place.

// A process of this number runs on this host (perhaps not ours to signal).
bool IsProcessRunning(qint64 pid);
// Its resident size in bytes; 0 when it cannot be told.
qint64 ResidentBytes(qint64 pid);
// The pages of memory it touched for the first time (minor faults); 0 when
// they cannot be told.
qint64 MinorPageFaults(qint64 pid);
// How long its threads, in all, were runnable but waiting for a processor, in
// nanoseconds; 0 when the kernel keeps no such figure.
qint64 RunQueueWaitNanoseconds(qint64 pid);

}  // namespace larkspan
