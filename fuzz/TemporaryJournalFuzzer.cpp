// A journal of temporaries as the sweep reads it, whatever a crash or a hand
// left in it. Only the reading: the sweep would remove whatever a journal names.
#include <cstdlib>

#include "FuzzInput.h"
#include "conversion/TemporaryJournal.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& [temporary, entry] : ParseTemporaryJournal(fuzz::bytesOf(data, size))) {
        // Every name read is one the file system can be asked about.
        (void)NativePath(temporary);
        (void)ExtractFolder(temporary);
        (void)(now.addSecs(1) >= entry.since);
    }
    return 0;
}
