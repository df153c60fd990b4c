// The package type of a source from a stranger, read before any office sees it.
#include <cstdlib>

#include "FuzzInput.h"
#include "conversion/ZipPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    const QString path = fuzz::inputFile(data, size);
    const QString type = PackageMimeType(path);
    // What a package may claim is bounded, however its headers lie.
    if (type.size() > 200) std::abort();
    const ZipPackage package(path);
    if (package.isValid()) {
        const auto content = package.read("content.xml");
        if (content && content->size() > ZipPackage::kEntryLimit) std::abort();
    }
    return 0;
}
