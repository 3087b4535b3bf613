// What the files conformance table needs from the platform it runs on: the
// faults made by the platform's own means, the save and the look run as an
// ordinary user would run them, and what a file's text looks like on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "encodings.h"
#include "files.h"

namespace files_faults {

namespace fs = std::filesystem;

// The name the file system keeps for a GBK name.
fs::path onDisk(const std::string& gbkName);
// Which file a path names now: a file replaced through a new one is another.
std::uint64_t identity(const fs::path& path);
// Whether the platform replaces a file through a new one where that keeps
// everything about it; false where every file is written in place (the web).
bool replacesThroughNewFiles();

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

// Something of a file's own that a save keeps, to tell the file that was
// there from a new one: POSIX: mode 0600; Windows: the hidden attribute.
bool setApart(const fs::path& file);
bool isSetApart(const fs::path& file);
// What a replaced file must keep, set to something of its own: POSIX: mode
// 0640 and the inode flags d, A and S (false where the file system has none);
// Windows: the hidden and archive attributes. And what the file has of it.
bool setKeptThings(const fs::path& file);
std::string keptThings(const fs::path& file);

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
// A file system that cannot reserve space ahead (ramfs) mounted on folder.
bool mountWithoutReserving(const fs::path& folder);
// A small ext4 image of its own, mounted through a loop device in folder:
// the folder in it where files go; and that disk filled up, as the saver
// finds it. Nothing, false, where the machine cannot (not root, no loop
// device, no mkfs.ext4).
std::optional<fs::path> mountSmallDisk(const fs::path& folder);
bool fillDisk(const fs::path& folder);
// The folder lets the saver make and open files by name, but not list them.
bool makeUnlistable(const fs::path& folder);
// Another spelling of folder's path, as another program may reach it (a
// drive letter mapped to it, a link to it), until the folder is cleared;
// nothing where the platform has none.
std::optional<fs::path> anotherSpelling(const fs::path& folder);
// What the shell's "> name" gets in folder: false where its open is refused
// for want of permission; the file it made (if any) is removed again.
bool shellOpens(const fs::path& folder, const std::string& name);

struct Outcome {
    bool saved = false;
    std::string cause;
};

// How a save is made: replaceFile, or updateFile adding the bytes to what
// the file holds.
enum class SaveBy { replacing, updating };
inline const char* const saveWords[] = {"replace", "update"};

// The save made as how says, in the working folder.
inline platform::Status saveBy(SaveBy how, const std::string& name, const std::string& bytes) {
    if (how == SaveBy::replacing) return platform::replaceFile(name, bytes);
    return platform::updateFile(
        name, std::size_t{1} << 20, [&](const platform::FileRead& now) { return now.bytes + bytes; }, [] {});
}

// A save's status as the saver tells it, one digit and the reason, and back.
inline std::string told(const platform::Status& saved) {
    return std::to_string(static_cast<int>(saved.kind)) + saved.reason;
}
inline Outcome outcomeOf(const std::string& answer) {
    const auto kind = static_cast<platform::Status::Kind>(answer.at(0) - '0');
    return {static_cast<bool>(platform::Status{kind, ""}), answer.substr(1)};
}
// The save run in folder as the saver; sizeLimit: the bytes a file may grow
// to, where the platform can set that (nullopt skips the row elsewhere).
std::optional<Outcome> save(const fs::path& folder, SaveBy how, const std::string& name, const std::string& text,
                            std::optional<std::size_t> sizeLimit = std::nullopt);
platform::Status::Kind state(const fs::path& folder, const std::string& name);
// Where the saves run in this process (Windows, the web build): the save
// made as how says, with folder as the working folder.
Outcome saveInProcess(const fs::path& folder, const std::string& name, const std::string& text, SaveBy how);

// The save made as how says, run as the saver while another program acts in
// the middle of it: the save's first sync, and its first
// removal of a name, are delayed, and meanwhile runs once something new has
// appeared in folder. Nothing where the platform cannot delay a save; a
// platform that can but lacks the means (strace) fails the row.
std::optional<Outcome> saveWhileAnotherActs(const fs::path& folder, const std::string& name, const std::string& text,
                                            SaveBy how, std::optional<std::size_t> sizeLimit,
                                            const std::function<void()>& meanwhile);

// The update of name, run as the saver, held (every lock it tries, delayed)
// once it has opened the list; meanwhile runs then. Nothing where the
// platform cannot hold it there.
std::optional<Outcome> lockWhileAnotherActs(const fs::path& folder, const std::string& name, const std::string& text,
                                            const std::function<void()>& meanwhile);

// What was taken, held while it lives; empty where nothing was taken.
using Taken = std::shared_ptr<void>;

// What another program takes in folder and holds until the object ends:
// take gets the name to use there. As the saver, or as an outsider who may
// read the folder's files but write none.
class HeldElsewhere {
public:
    HeldElsewhere(const fs::path& folder, const std::string& name, const std::function<Taken(const std::string&)>& take,
                  bool asOutsider = false);

    // Whether it took it; false also where the platform cannot make the outsider.
    bool taken() const { return taken_; }
    // Lets go now rather than at the end.
    void release() { holder_.reset(); }

private:
    bool taken_ = false;
    std::shared_ptr<void> holder_;  // lets go when it ends
};

// What another bookstore holds while it updates name: its lock, taken as
// updateFile takes it, until let go.
Taken holdAsUpdating(const std::string& name);
// What an outsider takes to hold the saves of name back: a lock on its
// folder and a read lock on the file; false where the platform has none.
Taken holdAsReader(const std::string& name);

// What a writer takes that gives a FIFO a line and then neither writes nor
// ends it; nothing where the platform has no FIFOs.
Taken feedAndStall(const std::string& name);

// Undoes what the faults left that would keep the folder from being removed.
void clearFaults(const fs::path& folder);

}  // namespace files_faults
