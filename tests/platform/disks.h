// Where the files table's rows run: a folder on this machine's own file
// system, its faults made by the platform's own means and the saves run as an
// ordinary user (files_faults.h), or the file system in memory. A fault a
// disk cannot make is false there, and its row is skipped on that disk.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "files.h"
#include "files_faults.h"
#include "memory_file_system.h"

namespace files_rows {

namespace fs = std::filesystem;
using files_faults::Outcome;
using files_faults::SaveBy;

// The faults both disks may make, each on a name (a file, or "" the folder):
// a file the user cannot give a new file (someone else's, in a folder where
// only owners remove files), a folder that lets no name be taken back, one
// that sets no space aside; a disk of its own, small, then filled up.
enum class Fault {
    readOnly,
    unreadable,
    refusesNewFiles,
    unlistable,
    someoneElses,
    appendOnly,
    withoutReserving,
    smallDisk,
    fillDisk
};

class Disk {
public:
    virtual ~Disk() = default;
    virtual const char* name() const = 0;
    // The folder on this machine; nothing in memory, where the rows that need
    // the kernel (its users, protections, ACLs, mounts) are skipped.
    virtual const fs::path* folder() const = 0;

    // Laid out as the saver's own, a file as a save would have written it.
    virtual void write(const std::string& name, const std::string& text) = 0;
    virtual bool makeFolder(const std::string& name) = 0;
    virtual bool makeLink(const std::string& link, const std::string& target) = 0;
    virtual bool hardLink(const std::string& file, const std::string& link) = 0;
    virtual bool makeFifo(const std::string& name) = 0;
    // Another program's moves of names, and its copy of a file.
    virtual bool moveName(const std::string& from, const std::string& to) = 0;
    virtual bool removeName(const std::string& name) = 0;
    virtual bool copyFile(const std::string& from, const std::string& to) = 0;
    virtual bool fault(Fault fault, const std::string& name) = 0;
    // Something of a file's own that a save keeps, to tell the old file from
    // a new one; and whether the file still has it.
    virtual bool setApart(const std::string& name) = 0;
    virtual bool isSetApart(const std::string& name) = 0;
    // What a replaced file must keep, set to something of its own (mode 0640
    // and, where the file system has them, the inode flags d, A and S); and
    // what the file has of it.
    virtual bool setKeptThings(const std::string& name) = 0;
    virtual std::string keptThings(const std::string& name) = 0;
    // Another program holds the file locked for writing, as a save under way
    // holds its own file, while the disk lives.
    virtual bool holdLocked(const std::string& name) = 0;
    // A FIFO that another program gives a line and then neither writes nor ends.
    virtual bool feedAndStall(const std::string& name) = 0;

    // Every name in the folder as the disk spells it, with the bytes of each
    // regular file ("->" a link, "/" a folder, "special" anything else).
    virtual std::map<std::string, std::string> contents() = 0;
    virtual std::string spelled(const std::string& gbkName) const = 0;
    virtual std::uint64_t identity(const std::string& name) = 0;
    virtual bool replacesThroughNewFiles() const = 0;

    // The file layer's calls, in the folder; sizeLimit: the bytes a file may
    // grow to (nothing where the disk cannot set that: the row is skipped).
    virtual std::optional<Outcome> save(SaveBy how, const std::string& name, const std::string& text,
                                        std::optional<std::size_t> sizeLimit = std::nullopt) = 0;
    virtual platform::Status::Kind state(const std::string& name) = 0;
    virtual platform::FileRead read(const std::string& name, std::size_t limit) = 0;
    virtual platform::Status update(const std::string& name, const platform::Change& change,
                                    const std::function<void()>& whileWaiting) = 0;
    // The save made while another program acts in the middle of it: at the
    // save's first sync, or its first removal of a name; nothing where the
    // disk cannot hold a save there.
    virtual std::optional<Outcome> saveWhileAnotherActs(SaveBy how, const std::string& name, const std::string& text,
                                                        std::optional<std::size_t> sizeLimit,
                                                        const std::function<void()>& meanwhile) = 0;

    // An update of lockedAt while another program holds heldAt: another
    // bookstore's update (its lock), or, byReader, a reader's lock, which it
    // lets go once the update says it waits (never, where not letsGo).
    // Nothing where the disk cannot make the other, or (throughAnotherSpelling)
    // spell the folder another way.
    struct Waited {
        platform::Status status;
        int waitsSaid = 0;
        bool decidedWhileHeld = false;  // the update ended before the other let go
    };
    virtual std::optional<Waited> updateWhileHeld(const std::string& heldAt, const std::string& lockedAt, bool byReader,
                                                  bool letsGo, bool throughAnotherSpelling) = 0;
};

// Each disk a row runs on, made fresh for the row.
using MakeDisk = std::function<std::unique_ptr<Disk>()>;
std::unique_ptr<Disk> realDisk();
std::unique_ptr<Disk> memoryDisk();

// The expected contents of a disk, given with GBK names and the texts
// before they are written as text files ("->", "/" and "special" as they are).
std::map<std::string, std::string> expected(const Disk& disk, const std::map<std::string, std::string>& gbk);

}  // namespace files_rows
