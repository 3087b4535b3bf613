// A file system in memory that behaves as a kernel's does, for the tables
// that run the file layer through every moment of a save. What it keeps as a
// disk would: bytes written but never synced are gone after crash(), and so
// is a name given or taken away in a folder never synced since; names are
// counted links; locks belong to open files and conflict as open file
// description locks do; a reservation that runs out keeps what it got, as
// ext4's does; a full disk or a file-size limit stops a write part way; a
// rename can be refused. It has a clock of its own, which only sleeping
// moves. Each call can be watched before it runs (another program acts, the
// machine stops) or made to fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_system.h"

namespace memory_files {

using platform::Access;
using platform::Found;
using platform::Handle;
using platform::Status;

class MemoryFileSystem : public platform::FileSystem {
public:
    MemoryFileSystem();

    // Called before each call of the file layer (never before now or sleep):
    // true makes the call fail, saying "<call>失败" (a lock never fails: it is
    // taken, held by another, or not had here).
    std::function<bool(const std::string& call)> beforeCall;
    int calls() const { return calls_; }

    // What another program does, at once and synced, as an editor saves.
    void write(const std::string& path, const std::string& text);  // a new file under the name
    void writeInPlace(const std::string& path, const std::string& text);
    bool makeFolder(const std::string& path);
    bool makeLink(const std::string& path, const std::string& target);
    bool hardLink(const std::string& file, const std::string& link);
    // A FIFO that gives bytes and then stalls (its writer stays), or ends.
    bool makeFifo(const std::string& path, const std::string& gives = "", bool stalls = false);
    bool removeName(const std::string& path);
    bool renameName(const std::string& from, const std::string& to);
    // Another program's lock on the file a name leads to, for writing or for
    // reading, held until let go; false where there is none to lock.
    bool lockAsAnother(const std::string& path, bool forWriting = true);
    void letGoAsAnother();
    bool lockedByAnyone(const std::string& path) const;
    // Held without sharing, as Windows lets a program hold a file: opens are busy.
    bool holdUnshared(const std::string& path);

    // Faults, each as the kernel would show it.
    bool makeReadOnly(const std::string& path);
    bool makeUnreadable(const std::string& path);
    bool refuseNewFiles(const std::string& folder);                  // its permissions
    bool refuseRenames(const std::string& folder);                   // a mount point, another device
    bool makeAppendOnly(const std::string& folder);                  // it lets no name be taken back
    void setCapacity(std::uint64_t bytes);                           // the disk's size
    void fill();                                                     // no room left
    void setSizeLimit(std::uint64_t bytes);                          // the process's file-size limit
    void withoutReservations();                                      // as ramfs
    void withoutLinks();                                             // as vfat
    void withoutLocks();                                             // as NFS without its lock daemon
    bool setKept(const std::string& path, const std::string& what);  // mode, owner, ACL, flags, as one text

    // What runs as another program: its calls are neither counted nor watched,
    // and what it makes and changes is its own.
    void asAnother(const std::function<void()>& what);

    // The machine stops: what was never synced is gone, open files and locks
    // with it, and the program's calls fail from then on; restart() starts
    // another program on what is left.
    void crash();
    void restart();
    // Everything as it is now made lasting (what a test lays out).
    void settle();

    // Every name in the folder with the text of each file ("->" a link, "/" a
    // folder, "special" a FIFO); the text of what a name leads to, "" for none.
    std::map<std::string, std::string> contents(const std::string& folder = "") const;
    std::optional<std::string> textOf(const std::string& path) const;
    std::uint64_t identity(const std::string& path) const;
    std::string keptOf(const std::string& path) const;
    std::size_t programsOpenFiles() const;
    bool crashedYet() const { return crashed_; }
    // The files the program made, and the changes it made to others'.
    const std::vector<std::string>& wrongs() const { return wrongs_; }
    // Files the program may change beyond those it made: the one it locked and read.
    std::set<std::uint64_t> allowed;

    platform::Opened open(const std::string& path, Access access, bool wait) override;
    Status read(Handle file, std::string& bytes, std::size_t most, platform::Time by) override;
    Status write(Handle file, std::uint64_t at, std::string_view bytes) override;
    Status resize(Handle file, std::uint64_t size) override;
    Status reserve(Handle file, std::uint64_t size) override;
    Status sync(Handle file) override;
    Status close(Handle file) override;
    Found look(Handle file) override;
    Found look(const std::string& path, bool followLinks) override;
    std::vector<std::string> names(const std::string& folder) override;
    Status rename(const std::string& from, const std::string& to) override;
    Status link(const std::string& from, const std::string& to) override;
    Status remove(const std::string& path) override;
    Status keep(Handle from, Handle to) override;
    Status syncFolder(const std::string& folder) override;
    Status lock(Handle file) override;
    platform::Time now() override;
    void sleep(std::chrono::milliseconds time) override;

private:
    struct Node {
        Found::Kind kind = Found::Kind::regular;
        std::string data, synced;  // a file's bytes now, and as last synced
        std::uint64_t reserved = 0;
        std::string target;                                           // a link's
        std::map<std::string, std::uint64_t> entries, syncedEntries;  // a folder's names
        std::uint64_t parent = 0;
        std::string kept = "0644";  // what a file replacing it must keep
        bool readOnly = false, unreadable = false, noNewFiles = false, noRenames = false, keepsNames = false,
             unshared = false;
        std::string fifoGives;
        bool fifoStalls = false;
        bool madeByProgram = false;
    };
    struct OpenFile {
        std::uint64_t node;
        bool forWriting;
        bool another;
        std::optional<bool> locked;  // a lock held: for writing or not
        std::size_t at = 0;          // how far a FIFO was read
    };
    struct Where {
        std::uint64_t folder = 0;
        std::string name;
        std::optional<std::uint64_t> node;  // what the name holds
        Status status;
    };

    // While one lives, another program acts.
    class Act {
    public:
        explicit Act(MemoryFileSystem& fs) : fs_(fs), was_(fs.actingAsAnother_) { fs.actingAsAnother_ = true; }
        ~Act() { fs_.actingAsAnother_ = was_; }
        Act(const Act&) = delete;
        Act& operator=(const Act&) = delete;

    private:
        MemoryFileSystem& fs_;
        bool was_;
    };

    bool failing(const std::string& call);
    bool put(const std::string& path, Found::Kind kind, const std::string& target);
    bool flag(const std::string& path, bool Node::*which);
    Where find(const std::string& path, bool followLast) const;
    std::uint64_t newNode(Found::Kind kind, std::uint64_t parent = 0);
    std::uint64_t linksOf(std::uint64_t node) const;
    std::uint64_t used() const;
    Found foundOf(std::uint64_t node) const;
    bool conflicts(std::uint64_t node, Handle except, bool forWriting) const;
    void changes(std::uint64_t node, const char* how);
    Handle opened(std::uint64_t node, bool forWriting, bool another = false);

    std::map<std::uint64_t, Node> nodes_;
    std::map<Handle, OpenFile> handles_;
    Handle lastHandle_ = 2;
    std::uint64_t lastNode_ = 0;
    int calls_ = 0;
    bool actingAsAnother_ = false, crashed_ = false;
    std::set<std::uint64_t> readUnderLock_;  // files the program read while it held their lock
    std::optional<std::uint64_t> capacity_, sizeLimit_;
    bool reservations_ = true, links_ = true, locks_ = true;
    std::chrono::milliseconds clock_{0};
    std::vector<std::string> wrongs_;
};

}  // namespace memory_files
