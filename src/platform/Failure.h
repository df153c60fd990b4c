#pragma once

#include <QString>
#include <exception>
#include <string>

namespace larkspan {

// Every failure number of the program: users quote them from the error report.
namespace FailureNumber {
inline constexpr int kInvalidArgument = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kObjectVariableNotSet = 91;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kCannotCreateObject = 429;
inline constexpr int kNotSupported = 438;
inline constexpr int kAutomationError = 440;
inline constexpr int kWrongArguments = 450;
// The office ended, hung or was lost with the work it was given.
inline constexpr int kOfficeUnavailable = 462;
inline constexpr int kInvalidPicture = 481;
inline constexpr int kIndexOutOfBounds = 35600;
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

// The failure an errno of the file system stands for: 70 when access was refused,
// 76 when the path or a folder on its way is missing, 75 for any other error.
// `what` is the description, in the caller's words.
Failure FailureFromErrno(int error, const QString& what);

}  // namespace larkspan
