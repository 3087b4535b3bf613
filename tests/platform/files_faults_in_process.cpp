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

std::optional<Outcome> save(const fs::path& folder, const std::string& name, const std::string& text,
                            std::optional<std::size_t> sizeLimit) {
    if (sizeLimit) return std::nullopt;
    WorkingIn working(folder);
    Outcome outcome;
    const platform::Status saved = platform::replaceFile(name, platform::textFile(text));
    outcome.saved = static_cast<bool>(saved);
    outcome.cause = saved.reason;
    return outcome;
}

platform::FileState state(const fs::path& folder, const std::string& name) {
    WorkingIn working(folder);
    return platform::fileState(name).state;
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
bool makeUnlistable(const fs::path&) { return false; }
Taken holdAsReader(const std::string&) { return nullptr; }

// A second program's save in the middle of this one's cannot be arranged
// here: Wine reports no change of a folder to a program that watches it
// (ReadDirectoryChangesW), and a watcher that looks again and again may look
// too late.
std::optional<Outcome> saveWhileAnotherActs(const fs::path&, const std::string&, const std::string&, bool,
                                            std::optional<std::size_t>, const std::function<void()>&) {
    return std::nullopt;
}

}  // namespace files_faults
