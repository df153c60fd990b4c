#pragma once

#include <QString>
#include <exception>
#include <string>

namespace larkspan {

// Failure numbers the handlers and tests rely on.
namespace FailureNumber {
inline constexpr int kInvalidArgument = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathNotFound = 76;
inline constexpr int kObjectRequired = 424;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kAutomationError = 440;
inline constexpr int kRegistryError = 1001;
// The open-file dialog's "file-name buffer too small".
inline constexpr int kFileDialogOverflow = 20476;
}  // namespace FailureNumber

// The one failure type of the program: a number and the description that the
// failing component gave. Library and platform errors are turned into this at
// the edge where they occur.
class Failure : public std::exception {
public:
    Failure(int number, QString description)
        : number_(number),
          description_(std::move(description)),
          what_(description_.toStdString()) {}

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

}  // namespace larkspan
