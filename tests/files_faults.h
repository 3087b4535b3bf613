// What the files conformance table needs from the platform it runs on: the
// faults made by the platform's own means, the save and the look run as an
// ordinary user would run them, and what a file's text looks like on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files.h"

namespace files_faults {

namespace fs = std::filesystem;

// The name the file system keeps for a GBK name.
fs::path onDisk(const std::string& gbkName);
// text as the save writes it into a file.
std::string asWritten(const std::string& text);
// Which file a path names now: a file replaced through a new one is another.
std::uint64_t identity(const fs::path& path);

// Made ready for the saves: path (a link itself, not where it leads) belongs
// to the user who saves.
void handToSaver(const fs::path& path);

// Each fault where the platform can make it; false where it cannot, and the
// row is skipped there.
bool makeReadOnly(const fs::path& file);
bool makeUnreadable(const fs::path& file);  // until the test ends
bool refuseNewFiles(const fs::path& folder);
bool makeLink(const fs::path& link, const fs::path& target);
bool makeFifo(const fs::path& path);
// The file is someone else's, in a folder where everyone may make files but
// only owners may remove them.
bool makeSomeoneElses(const fs::path& file);

// Faults that need the machine's administrator: a kernel protection switched
// on (undone by clearFaults), a link or file of another user in a sticky
// world-writable folder, an ACL, a bind mount, an append-only folder.
bool protect(const char* which);  // "symlinks", "regular", "fifos"
bool makeOthersLink(const fs::path& link, const fs::path& target);
bool makeOthers(const fs::path& path);
bool grantAnotherUser(const fs::path& file);  // an ACL entry, read back by acl()
bool grantByDefault(const fs::path& folder);  // a default ACL for new files
// The ACL's bytes (or, for a folder, those of its default ACL); empty for none.
std::string acl(const fs::path& path, bool forNewFiles = false);
bool bindMount(const fs::path& source, const fs::path& target);
bool makeAppendOnly(const fs::path& folder);
// What the shell's "> name" gets in folder: false where its open is refused
// for want of permission; the file it made (if any) is removed again.
bool shellOpens(const fs::path& folder, const std::string& name);

struct Outcome {
    bool saved = false;
    std::string cause;
};
// replaceFile run in folder as the saver; sizeLimit: the bytes a file may
// grow to, where the platform can set that (nullopt skips the row elsewhere).
std::optional<Outcome> save(const fs::path& folder, const std::string& name, const std::string& text,
                            std::optional<std::size_t> sizeLimit = std::nullopt);
platform::FileState state(const fs::path& folder, const std::string& name);

// Undoes what the faults left that would keep the folder from being removed.
void clearFaults(const fs::path& folder);

}  // namespace files_faults
