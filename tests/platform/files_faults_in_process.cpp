// The save and the look of the conformance table where they run in the
// test's own process (Windows, the web build), with the folder as the working
// folder; the size limit cannot be set there, and the faults that need POSIX
// (its kernel, its users, its ACLs and mounts) cannot be made.
#include "files_faults.h"

namespace files_faults {

namespace {

// The working folder is folder while the object lives.
class WorkingIn {
public:
    explicit WorkingIn(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingIn() { fs::current_path(previous_); }
    WorkingIn(const WorkingIn&) = delete;
    WorkingIn& operator=(const WorkingIn&) = delete;

private:
    fs::path previous_;
};

}  // namespace

Outcome saveInProcess(const fs::path& folder, const std::string& name, const std::string& text, SaveBy how) {
    WorkingIn working(folder);
    return outcomeOf(told(saveBy(how, name, platform::textFile(text))));
}

std::optional<Outcome> save(const fs::path& folder, SaveBy how, const std::string& name, const std::string& text,
                            std::optional<std::size_t> sizeLimit) {
    if (sizeLimit) return std::nullopt;
    return saveInProcess(folder, name, text, how);
}

platform::Status::Kind state(const fs::path& folder, const std::string& name) {
    WorkingIn working(folder);
    return platform::fileState(name).kind;
}

// Faults of POSIX alone.
bool makeFifo(const fs::path&) { return false; }
bool makeSomeoneElses(const fs::path&) { return false; }
bool protect(const char*) { return false; }
bool makeOthersLink(const fs::path&, const fs::path&) { return false; }
bool makeOthers(const fs::path&) { return false; }
bool grantAnotherUser(const fs::path&) { return false; }
bool grantByDefault(const fs::path&) { return false; }
std::string acl(const fs::path&, bool) { return ""; }
bool bindMount(const fs::path&, const fs::path&) { return false; }
bool makeAppendOnly(const fs::path&) { return false; }
bool shellOpens(const fs::path&, const std::string&) { return true; }
bool mountWithoutReserving(const fs::path&) { return false; }
std::optional<fs::path> mountSmallDisk(const fs::path&) { return std::nullopt; }
bool fillDisk(const fs::path&) { return false; }
bool makeUnlistable(const fs::path&) { return false; }
Taken holdAsReader(const std::string&) { return nullptr; }
Taken feedAndStall(const std::string&) { return nullptr; }

}  // namespace files_faults
