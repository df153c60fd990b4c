// Larkspan's own reading of Word 97 files, on any bytes: a summary or the
// failure of the reading, never a crash, a hang or memory past its limits.
#include "FuzzInput.h"
#include "conversion/word97/Word97Reader.h"
#include "platform/Failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    try {
        const ContentSummary summary = ReadWord97Bytes(fuzz::bytesOf(data, size));
        // What the summary says stands where it says.
        if (summary.wordPlaces.size() != static_cast<std::size_t>(summary.words.size()))
            std::abort();
        for (const int place : summary.wordPlaces)
            if (place < 0 || static_cast<std::size_t>(place) >= summary.places.size()) std::abort();
    } catch (const Failure& failure) {
        if (!failure.description().startsWith(QStringLiteral("the Word file could not be read: ")))
            std::abort();
    }
    return 0;
}
