#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace larkspan {

// The private profile of one office, in the program's cache folder: made with a
// lock that names host and process, seeded so that the office starts at once,
// and removed with everything the office left in it. Profiles of Larkspans that
// were killed along with their office are removed when the next one is made.
class OfficeProfile {
public:
    OfficeProfile();
    ~OfficeProfile();
    OfficeProfile(const OfficeProfile&) = delete;
    OfficeProfile& operator=(const OfficeProfile&) = delete;

    // Makes and seeds a new profile for the office program. Throws Failure.
    void create(const QString& program, int officeNumber);
    bool isCreated() const { return !folder_.isEmpty(); }
    QString folder() const { return folder_; }
    // Whether the office's own part of it is there to be written to.
    bool hasUserFolder() const;
    void remove();

private:
    QString folder_;
    // Held while the profile exists.
    std::unique_ptr<QLockFile> lock_;
};

// The socket file of the pipe by which a second start on a profile finds the
// office already running on it, in the folder the office puts its pipes in
// (/tmp, else /var/tmp). An office that was killed leaves it behind; it goes
// with the profile.
QString SingleInstancePipePath(const QString& profileFolder);

// The folders the UNO runtime tries in turn for its pipes' socket files.
inline constexpr const char* kPipeFolders[] = {"/tmp", "/var/tmp"};
// The socket file of a UNO pipe of this user in one of those folders.
QString PipeSocketPath(const char* folder, const QString& pipeName);

}  // namespace larkspan
