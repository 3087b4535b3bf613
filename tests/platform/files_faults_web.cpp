// The conformance table's faults in the web build, run by node: the saves
// run in this program, in Emscripten's file system in memory, with the folder
// as the working folder. That file system has no owners, permissions, links,
// devices or file-size limits to make faults with, and one program runs at
// a time, so most faults cannot be made here.
#include <sys/stat.h>
#include <unistd.h>

#include "encodings.h"
#include "files_faults.h"

namespace files_faults {

// The web platform names files in UTF-8.
fs::path onDisk(const std::string& gbkName) { return platform::utf8FromGbk(gbkName); }

std::uint64_t identity(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_ino);
}

bool replacesThroughNewFiles() { return false; }

void handToSaver(const fs::path&) {}

bool makeReadOnly(const fs::path&) { return false; }
bool setApart(const fs::path&) { return false; }
bool isSetApart(const fs::path&) { return false; }
bool setKeptThings(const fs::path&) { return false; }
std::string keptThings(const fs::path&) { return ""; }
bool makeUnreadable(const fs::path&) { return false; }
bool refuseNewFiles(const fs::path&) { return false; }

// The page's folder holds only the files the programs make and the user
// loads: no links (Emscripten's own follow neither a link to nothing nor a loop
// as a kernel does).
bool makeLink(const fs::path&, const fs::path&) { return false; }

std::optional<fs::path> anotherSpelling(const fs::path&) { return std::nullopt; }

// No second program, and no thread to stand in for one.
HeldElsewhere::HeldElsewhere(const fs::path&, const std::string&, const std::function<Taken(const std::string&)>&,
                             bool) {}

// One program at a time: nothing can act in the middle of a save.
std::optional<Outcome> saveWhileAnotherActs(const fs::path&, const std::string&, const std::string&, SaveBy,
                                            std::optional<std::size_t>, const std::function<void()>&) {
    return std::nullopt;
}

std::optional<Outcome> lockWhileAnotherActs(const fs::path&, const std::string&, const std::string&,
                                            const std::function<void()>&) {
    return std::nullopt;
}

Taken holdAsUpdating(const std::string&) { return nullptr; }

void clearFaults(const fs::path&) {}

}  // namespace files_faults
