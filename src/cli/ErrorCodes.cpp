/*
 * Holds the fixed table of error codes that failed records carry, each a stable key for scripts
 * with a sentence for people, and answers two questions about it: the whole table as a read-only
 * span, and whether a given key is one of its entries. The table sits in an anonymous namespace,
 * so these two functions are the only way other code reaches it.
 */
#include "ErrorCodes.h"

#include <algorithm>
#include <iterator>

namespace larkspan::cli {
namespace {

// The keys never change once published: rewording a message must not rename one.
constexpr ErrorCode kCodes[] = {
    {"source_missing", "the source does not exist (named, or gone before its turn)"},
    {"folder_unreadable", "a folder named on the command line cannot be read"},
    {"not_a_file", "the source is neither a regular file nor a folder"},
    {"empty_source", "the source is empty"},
    {"not_opendocument", "the source has a Writer extension but is no OpenDocument package"},
    {"not_writer", "the source is an OpenDocument package of another kind"},
    {"output_is_source", "the output would be the source itself"},
    {"output_in_the_way", "a folder stands where the output would be"},
    {"output_exists", "--existing fail: the output existed, or appeared during the batch"},
    {"output_folder", "the output's folder cannot be written, or went during the run"},
    {"no_space", "the device of the output's folder is full"},
    {"source_changed", "the source changed while it was converted, twice"},
    {"office_not_started", "no office could be started"},
    {"load_failed", "the office could not load the source (damaged, password-protected...)"},
    {"store_failed", "the office loaded the source but failed to check or store it"},
    {"time_limit", "the office worked past --timeout and was ended"},
    {"no_progress", "the office made no progress for --quiet-limit and was ended"},
    {"memory_limit", "the office grew past --memory-limit and was ended"},
    {"office_ended", "the office ended by itself (crashed) on the file"},
    {"not_written", "the office wrote no output, or not in the format asked"},
    {"no_text_arrived", "the output holds none of the source's text: nothing put in place"},
    {"output_stream", "the standard output did not take the whole output of - (standard input)"},
    {"content_lost", "--on-loss fail: the output lost content, nothing put in place"},
    {"no_word_file", "--audit: no Word 97 file stands under the source's output name"},
    {"stopped", "the batch was stopped before the file was converted (not_converted)"},
};

}  // namespace

// The span views the constexpr array itself, so it stays valid for the whole program and its size
// is the number of entries.
std::span<const ErrorCode> ErrorCodes() {
    return kCodes;
}

// A linear search with exact, case-sensitive comparison, so "Source_Missing" is not a code; each
// table key is read as Latin-1 text.
bool IsErrorCode(const QString& key) {
    return std::any_of(std::begin(kCodes), std::end(kCodes),
                       [&](const ErrorCode& code) { return key == QLatin1String(code.key); });
}

}  // namespace larkspan::cli
