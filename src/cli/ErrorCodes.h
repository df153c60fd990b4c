#pragma once

#include <QString>
#include <span>

namespace larkspan::cli {

// Why a file was not converted, as a key that scripts act on: the report's and
// the journal's "code", beside the sentence for people in "error".
struct ErrorCode {
    const char* key;
    const char* meaning;
};

// Every code a record can carry, in one table (the manual page lists the same).
std::span<const ErrorCode> ErrorCodes();

// Whether `key` is in the table.
bool IsErrorCode(const QString& key);

}  // namespace larkspan::cli
