// The checks that an office's output is the format asked for, on any bytes.
#include "FuzzInput.h"
#include "conversion/OutputFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace larkspan;
    const QString path = fuzz::inputFile(data, size);
    for (const QString& name : OutputFormatNames()) (void)FindOutputFormat(name)->check(path);
    return 0;
}
