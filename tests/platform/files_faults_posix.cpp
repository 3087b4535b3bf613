// The conformance table's faults on POSIX: permission bits, links and FIFOs;
// the saves run in a child, as nobody when the tests run as root (for whom
// permission bits stop nothing), under a file-size limit where a row sets one.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "files_faults.h"
#include "posix.h"
#include "run_program.h"

namespace files_faults {

namespace {

// Reads until end of file, which comes only when every process has closed its copy of the pipe's
// write end, and then closes fd itself, so the caller must not. A read error ends the loop like
// end of file and leaves whatever had arrived.
std::string readToEnd(int fd) {
    std::string answer;
    char bytes[256];
    for (ssize_t n; (n = read(fd, bytes, sizeof bytes)) > 0;) answer.append(bytes, static_cast<size_t>(n));
    close(fd);
    return answer;
}

// In a child: becomes user (when the tests run as root) in folder, under
// the size limit; false where it could not.
bool becomeIn(const fs::path& folder, const passwd* user, std::optional<std::size_t> sizeLimit) {
    // The folder is entered before the user changes, so a folder that only root could reach can
    // still become the working folder.
    bool ready = chdir(folder.c_str()) == 0;
    // The order matters: setgroups and setgid need root, which setuid gives up for good. Leaving
    // out setgroups would leave the child with root's extra groups, and permission bits could then
    // let it in where nobody would be refused.
    if (user) ready = ready && setgroups(0, nullptr) == 0 && setgid(user->pw_gid) == 0 && setuid(user->pw_uid) == 0;
    if (sizeLimit) {
        // Soft and hard limit are the same, so the child, no longer root, cannot raise it again.
        // It holds across exec too, which is how it reaches the program that traced starts.
        const rlimit limit{*sizeLimit, *sizeLimit};
        ready = ready && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG, so the save can report an error. Exec keeps an ignored
        // signal ignored.
        signal(SIGXFSZ, SIG_IGN);
    }
    return ready;
}

// Null means that the child stays the user it is: becomeIn then skips the change of user. The
// entry is getpwnam's static storage, so a later lookup may overwrite it.
const passwd* saver() { return getuid() == 0 ? getpwnam("nobody") : nullptr; }

// Runs work in a child as the saver, in folder, its standard output the
// pipe; gives what it wrote there. meanwhile runs here as the child works.
std::string inChild(
    const fs::path& folder, const std::function<std::string()>& work,
    std::optional<std::size_t> sizeLimit = std::nullopt, const std::function<void()>& meanwhile = [] {}) {
    // The answer comes back through this pipe. It must not be empty, nor start with the byte 2,
    // which marks a child that never got to its work; the answers given here start with a digit.
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    const passwd* user = saver();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // Standard output becomes the pipe as well, so that a program which work puts in this
        // child's place by exec can answer by printing.
        const bool ready = dup2(ends[1], STDOUT_FILENO) >= 0 && becomeIn(folder, user, sizeLimit);
        const std::string answer = ready ? work() : std::string("\2could not become the saver");
        const bool sent = write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        // _exit rather than exit: the child is a copy of the test program and must not run its
        // exit handlers or flush output it had buffered before the fork.
        _exit(sent ? 0 : 1);
    }
    // Without this close the parent would hold a write end itself, and readToEnd would never see
    // the end of the answer.
    close(ends[1]);
    // Runs before anything is read, so what the child writes meanwhile waits in the pipe; the
    // answers are short enough to fit.
    meanwhile();
    const std::string answer = readToEnd(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (answer.empty() || answer[0] == '\2') throw std::runtime_error("the saver's child failed: " + answer);
    return answer;
}

}  // namespace

// Under a GBK charset the bytes are the name as they stand; otherwise they are recoded to UTF-8,
// and a name that cannot be recoded is used unchanged.
fs::path onDisk(const std::string& gbkName) {
    if (platform::userCharset() == platform::Charset::gbk) return gbkName;
    return testing_support::recode(gbkName, "GBK", "UTF-8").value_or(gbkName);
}

// The inode number, with links followed, so a link gives the identity of the file it leads to. 0
// stands for a path that cannot be looked at, such as a missing file. Numbers are comparable only
// within one file system.
std::uint64_t identity(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_ino);
}

bool replacesThroughNewFiles() { return true; }

void handToSaver(const fs::path& path) { testing_support::handToUnprivileged(path); }

bool makeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms(0444));
    return true;
}

// Mode 0200 takes away reading alone: the owner may still write, so a save meets a file it could
// overwrite but not look into.
bool makeUnreadable(const fs::path& file) {
    fs::permissions(file, fs::perms(0200));
    return true;
}

// Mode 0555 still allows listing the folder and opening files in it by name; making, renaming and
// removing names is refused, for the owner too unless that is root.
bool refuseNewFiles(const fs::path& folder) {
    fs::permissions(folder, fs::perms(0555));
    return true;
}

bool makeLink(const fs::path& link, const fs::path& target) {
    // create_symlink takes the target first, the other way round from this function's own
    // parameters.
    fs::create_symlink(target, link);
    handToSaver(link);
    return true;
}

bool makeFifo(const fs::path& path) { return mkfifo(path.c_str(), 0666) == 0; }

bool setApart(const fs::path& file) { return chmod(file.c_str(), 0600) == 0; }

namespace {

// setKeptThings sets these and keptThings shows them as letters; a flag added here needs its
// letter there as well, or its loss would not show.
constexpr int keptFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;

}  // namespace

bool setKeptThings(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY);
    int flags = 0;
    // Stops at the first step that fails, so a false answer may still leave the mode changed. The
    // flags are read first and the kept ones added, because FS_IOC_SETFLAGS replaces the whole set
    // and would otherwise try to clear flags the file already had.
    const bool set = fd >= 0 && chmod(file.c_str(), 0640) == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= keptFlags, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) close(fd);
    return set;
}

// After setKeptThings this gives "0640 dAS"; a file that lost its sync flag would give "0640 dA".
// The text is empty when the file cannot be opened or its file system has no such flags, so an
// empty answer says nothing about the mode.
std::string keptThings(const fs::path& file) {
    struct stat status {};
    const int fd = open(file.c_str(), O_RDONLY);
    int flags = 0;
    const bool read = fd >= 0 && stat(file.c_str(), &status) == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    if (!read) return "";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return std::string(mode) + " " + (flags & FS_NODUMP_FL ? "d" : "") + (flags & FS_NOATIME_FL ? "A" : "") +
           (flags & FS_SYNC_FL ? "S" : "");
}

bool isSetApart(const fs::path& file) {
    struct stat status {};
    // All twelve mode bits are compared, so a file with 0600 plus a set-id or sticky bit does not
    // count.
    return stat(file.c_str(), &status) == 0 && (status.st_mode & 07777) == 0600;
}

bool makeSomeoneElses(const fs::path& file) {
    if (getuid() != 0) return false;  // someone else has to be root here
    // lchown changes a link itself rather than the file it leads to.
    if (lchown(file.c_str(), 0, 0) != 0) return false;
    fs::permissions(file, fs::perms(0666));
    fs::permissions(file.parent_path(), fs::perms(01777));
    return true;
}

std::optional<Outcome> save(const fs::path& folder, SaveBy how, const std::string& name, const std::string& text,
                            std::optional<std::size_t> sizeLimit) {
    // The save's status has to cross from the child as text: told writes it as a digit and the
    // reason, and outcomeOf takes it apart here.
    const std::string answer = inChild(
        folder, [&] { return told(saveBy(how, name, platform::textFile(text))); }, sizeLimit);
    return outcomeOf(answer);
}

platform::Status::Kind state(const fs::path& folder, const std::string& name) {
    const std::string answer = inChild(folder, [&] {
        // One digit carries the kind, so this works only while the kinds number from 0 to 9; told
        // and outcomeOf rest on the same limit.
        return std::string(1, static_cast<char>('0' + static_cast<int>(platform::fileState(name).kind)));
    });
    return static_cast<platform::Status::Kind>(answer[0] - '0');
}

namespace {

// Kernel switches set by protect, with the values they had.
std::vector<std::pair<std::string, std::string>> switched;
// What clearFaults has to unmount and delete. An entry goes into mounted only once its mount has
// succeeded, but into images as soon as the file exists.
std::vector<fs::path> mounted, images;
std::vector<fs::path> spellings;  // links to folders, made by anotherSpelling

// Someone who is neither root nor the saver, needed because the sticky-folder and ACL rows turn on
// files belonging to a third user. A machine without this user fails the row instead of skipping
// it.
const passwd& another() {
    const passwd* daemon = getpwnam("daemon");
    if (!daemon) throw std::runtime_error("no user daemon to be another user");
    return *daemon;
}

// The other user owns path, in a sticky folder open to all, owned by root.
bool inStickyFolder(const fs::path& path) {
    if (getuid() != 0) return false;
    // The folder goes to root because in a sticky folder its owner may remove anyone's files; were
    // it still the saver's, the stickiness would not hold the saver back.
    if (lchown(path.c_str(), another().pw_uid, another().pw_gid) != 0 || chown(path.parent_path().c_str(), 0, 0) != 0)
        return false;
    fs::permissions(path.parent_path(), fs::perms(01777));
    return true;
}

// A POSIX ACL as the kernel stores it: the owner, one named user (daemon)
// with read and write, the group, the mask and the others.
std::string aclBytes(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        // Lowest byte first, as the kernel's format wants on every machine: 0x10 put in two bytes
        // gives 10 00.
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(2, 4);  // version
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return bytes;
}

// Owner and daemon get read and write, the group only reading, the others nothing; the mask of 6
// lets daemon's entry count in full. Only daemon's entry names an id, the rest carry the "none"
// value. With 4 bytes of version and five entries of 8 it comes to 44 bytes, well within the
// buffer acl reads into.
std::string daemonAcl() {
    const std::uint32_t none = 0xFFFFFFFF;
    return aclBytes({{0x01, 6, none}, {0x02, 6, another().pw_uid}, {0x04, 4, none}, {0x10, 6, none}, {0x20, 0, none}});
}

}  // namespace

bool protect(const char* which) {
    if (getuid() != 0) return false;
    const std::string path = std::string("/proc/sys/fs/protected_") + which;
    std::ifstream in(path);
    std::string was;
    // A kernel without this switch has no such file, so the read fails and the row is skipped
    // before anything is changed or recorded.
    if (!(in >> was)) return false;
    std::ofstream(path) << "1\n";
    switched.emplace_back(path, was);
    return true;
}

bool makeOthersLink(const fs::path& link, const fs::path& target) {
    fs::create_symlink(target, link);
    return inStickyFolder(link);
}

bool makeOthers(const fs::path& path) {
    if (!inStickyFolder(path)) return false;
    // Open to everyone to write, so that the plain permission bits do not refuse the saver and
    // what remains is the effect of owner and sticky folder.
    fs::permissions(path, fs::perms(0666));
    return true;
}

bool grantAnotherUser(const fs::path& file) {
    const std::string bytes = daemonAcl();
    return setxattr(file.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0) == 0;
}

// A default ACL does nothing to the folder's own access; the kernel hands it to files made in the
// folder from then on.
bool grantByDefault(const fs::path& folder) {
    const std::string bytes = daemonAcl();
    return setxattr(folder.c_str(), "system.posix_acl_default", bytes.data(), bytes.size(), 0) == 0;
}

std::string acl(const fs::path& path, bool forNewFiles) {
    char bytes[256];
    const char* name = forNewFiles ? "system.posix_acl_default" : "system.posix_acl_access";
    // Fails, and so gives an empty text, both where there is no such ACL and where the file system
    // keeps none.
    const ssize_t length = getxattr(path.c_str(), name, bytes, sizeof bytes);
    return length > 0 ? std::string(bytes, static_cast<size_t>(length)) : "";
}

bool bindMount(const fs::path& source, const fs::path& target) {
    if (getuid() != 0) return false;
    // A file can only be bound over a file that exists, so an empty one is made as the mount
    // point. It is handed to the saver before the mount, because afterwards the same path names
    // the source.
    std::ofstream(target).flush();
    handToSaver(target);
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    mounted.push_back(target);
    return true;
}

// In an append-only folder new names can be made, but none removed or renamed, not even by root.
// The flag therefore outlasts the test unless clearFaults takes it off.
bool makeAppendOnly(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool made = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags |= FS_APPEND_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) close(fd);
    return made;
}

bool shellOpens(const fs::path& folder, const std::string& name) {
    return inChild(folder, [&] {
               const std::string path = onDisk(name);
               struct stat seen {};
               const bool there = lstat(path.c_str(), &seen) == 0;
               // "> name" without the emptying, nor the wait for a FIFO's reader.
               const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
               // Only a refusal for want of permission counts. A FIFO that nobody reads fails with
               // ENXIO under O_NONBLOCK and so counts as opened. errno is looked at before close
               // can change it.
               const bool refused = fd < 0 && (errno == EACCES || errno == EPERM);
               if (fd >= 0) close(fd);
               if (fd >= 0 && !there) unlink(path.c_str());
               return std::string(refused ? "0" : "1");
           }) == "1";
}

bool mountWithoutReserving(const fs::path& folder) {
    if (getuid() != 0 || mount("ramfs", folder.c_str(), "ramfs", 0, nullptr) != 0) return false;
    mounted.push_back(folder);
    // Handed over after the mount, since the new file system's root folder is a different folder,
    // owned by root, that now covers the old one.
    handToSaver(folder);
    return true;
}

std::optional<fs::path> anotherSpelling(const fs::path& folder) {
    // The link lies beside the folder and not in it, so it does not turn up in the folder's
    // contents: /tmp/a gets /tmp/a-link.
    const fs::path link = folder.string() + "-link";
    fs::create_directory_symlink(folder, link);
    spellings.push_back(link);
    return link;
}

namespace {

// A program run to its end, without a shell; whether it ended well.
bool ran(const std::vector<std::string>& command) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> arguments;
        for (const auto& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // execv does not search the PATH, so the command's first word must be a full path. Exit
        // code 127 tells the parent that the program could not be started.
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The image mounted on disk through a free loop device, which lets the image
// go once unmounted.
bool mountedThroughLoop(const fs::path& image, const fs::path& disk) {
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int number = control >= 0 ? ioctl(control, LOOP_CTL_GET_FREE) : -1;
    if (control >= 0) close(control);
    if (number < 0) return false;
    const std::string device = "/dev/loop" + std::to_string(number);
    const int loop = open(device.c_str(), O_RDWR | O_CLOEXEC), file = open(image.c_str(), O_RDWR | O_CLOEXEC);
    loop_config config{};
    config.fd = static_cast<__u32>(file);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    // Mounted while the device is still open: with nothing holding it, it lets go at once.
    const bool made = loop >= 0 && file >= 0 && ioctl(loop, LOOP_CONFIGURE, &config) == 0 &&
                      mount(device.c_str(), disk.c_str(), "ext4", 0, nullptr) == 0;
    // The loop device keeps its own hold on the image and the mount keeps one on the device, so
    // both descriptors can go, whether or not the steps worked.
    if (file >= 0) close(file);
    if (loop >= 0) close(loop);
    return made;
}

}  // namespace

std::optional<fs::path> mountSmallDisk(const fs::path& folder) {
    const fs::path mkfs = "/sbin/mkfs.ext4", image = folder.string() + ".img", disk = folder / "disk";
    if (getuid() != 0 || !fs::exists(mkfs)) return std::nullopt;
    std::ofstream(image).flush();
    // 4 << 20 is 4 MiB, small enough for fillDisk to fill quickly.
    fs::resize_file(image, 4 << 20);
    images.push_back(image);
    fs::create_directory(disk);
    // -F because the image is a plain file and not a device; -m 0 so that no blocks are set aside
    // for root, and the disk is as full for root as for the saver.
    if (!ran({mkfs.string(), "-q", "-F", "-m", "0", image.string()}) || !mountedThroughLoop(image, disk))
        return std::nullopt;
    mounted.push_back(disk);
    // Files go in a folder below the disk's root, which leaves the root free for fillDisk's filler
    // and keeps that and ext4's own lost+found out of the row's contents.
    fs::create_directory(disk / "work");
    handToSaver(disk / "work");
    fs::permissions(disk / "work", fs::perms(0755));
    return disk / "work";
}

// folder must be the one mountSmallDisk gave: the filler is written in its parent, and with an
// ordinary folder this would fill the machine's own file system.
bool fillDisk(const fs::path& folder) {
    const int filler = open((folder.parent_path() / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (filler < 0) return false;
    const std::string block(4096, 'f');
    // Whole blocks first, then halves of them down to a single byte (4096, 2048, ... 1), moving on
    // each time a write falls short, so the last gaps are filled too.
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (write(filler, block.data(), size) == static_cast<ssize_t>(size)) {}
    fsync(filler);
    close(filler);
    return true;
}

bool makeUnlistable(const fs::path& folder) {
    // Mode 0311 leaves the owner writing and searching without reading: names can be made and
    // opened, but opening the folder itself to list it or sync it is refused.
    fs::permissions(folder, fs::perms(0311));
    return true;
}

namespace {

// strace where the saver can run it: the PATH may lead through a folder of
// root's own. A row that acts in the middle of a save fails without it,
// never skips.
fs::path strace() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0, end; start <= folders.size(); start = end + 1) {
        // A missing colon gives npos, which min turns into the end of the text. For
        // "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13; then start is 14, past the size of
        // 13, and the loop ends.
        end = std::min(folders.find(':', start), folders.size());
        std::error_code error;
        // canonical fails where there is no such file and otherwise resolves links, so the path
        // handed to the saver no longer runs through a folder only root may enter.
        const fs::path found = fs::canonical(fs::path(folders.substr(start, end - start)) / "strace", error);
        if (!error) return found;
    }
    throw std::runtime_error("strace is needed to hold a save in the middle (see the packages in .ci/run)");
}

}  // namespace

namespace {

// save_once as the saver, made as how says, under strace delaying the calls
// inject names by a second and a half; meanwhile runs here once there says
// the save has got that far (or after ten seconds).
std::optional<Outcome> traced(const fs::path& folder, const std::string& name, const std::string& text, SaveBy how,
                              std::optional<std::size_t> sizeLimit, const std::string& calls, const char* when,
                              const std::function<bool()>& there, const std::function<void()>& meanwhile) {
    // Looked up before the fork, so that a missing strace throws in the test itself and not in the
    // child.
    const fs::path tracer = strace();
    // delay_enter counts microseconds and holds a call before it takes effect. With calls "fcntl"
    // and an empty when, the text is "inject=fcntl:delay_enter=1500000", which delays every such
    // call; ":when=1" limits it to the first.
    const std::string trace = "trace=" + calls, inject = "inject=" + calls + ":delay_enter=1500000" + when;
    const std::string answer = inChild(
        folder,
        [&] {
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // LeakSanitizer cannot watch a traced program
            // On success execl does not return: the traced program prints the answer to the pipe,
            // while strace's own output goes to /dev/null so as not to mix with it. Coming back at
            // all means failure, hence the marker byte.
            execl(tracer.c_str(), "strace", "-f", "-qq", "-o", "/dev/null", "-e", trace.c_str(), "-e", inject.c_str(),
                  SAVE_ONCE_EXE, name.c_str(), text.c_str(), saveWords[static_cast<int>(how)],
                  static_cast<char*>(nullptr));
            return std::string("\2could not run strace");
        },
        sizeLimit,
        [&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Polled every 2 ms, far shorter than the delay, so meanwhile has most of the second
            // and a half left. After ten seconds it runs regardless, and the test cannot hang
            // here.
            while (!there() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            meanwhile();
        });
    return outcomeOf(answer);
}

// How many descriptors, of every process, lead to the file path names.
int descriptorsOn(const fs::path& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return 0;
    int count = 0;
    for (const auto& process : fs::directory_iterator("/proc")) {
        try {
            for (const auto& fd : fs::directory_iterator(process.path() / "fd")) {
                struct stat seen {};
                count +=
                    stat(fd.path().c_str(), &seen) == 0 && seen.st_dev == file.st_dev && seen.st_ino == file.st_ino;
            }
        } catch (const fs::filesystem_error&) {
            // not a process, one that has ended, or one that is not ours to look at
        }
    }
    return count;
}

}  // namespace

std::optional<Outcome> saveWhileAnotherActs(const fs::path& folder, const std::string& name, const std::string& text,
                                            SaveBy how, std::optional<std::size_t> sizeLimit,
                                            const std::function<void()>& meanwhile) {
    const auto entries = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    // Counted before the child starts; a count taken later could already include the save's new
    // file, and the wait would run to its deadline. With three names before, a fourth ends the
    // wait.
    const auto before = entries();
    return traced(
        folder, name, text, how, sizeLimit, "fsync,unlink,unlinkat", ":when=1", [&] { return entries() != before; },
        meanwhile);
}

std::optional<Outcome> lockWhileAnotherActs(const fs::path& folder, const std::string& name, const std::string& text,
                                            const std::function<void()>& meanwhile) {
    // Descriptors already open on the file, such as another holder's, are counted first, so only
    // one more than these shows that the update has opened it. Its lock call is then still being
    // delayed.
    const int before = descriptorsOn(folder / name);
    return traced(
        folder, name, text, SaveBy::updating, std::nullopt, "fcntl", "",
        [&] { return descriptorsOn(folder / name) > before; }, meanwhile);
}

// Forks a child that takes the thing and keeps it by staying alive. One pipe brings back a byte
// saying whether it was taken; the other carries nothing, and its closing tells the child to end.
// The constructor returns only after the answer, so a caller can rely on the thing being held.
HeldElsewhere::HeldElsewhere(const fs::path& folder, const std::string& name,
                             const std::function<Taken(const std::string&)>& take, bool asOutsider) {
    const passwd* user = asOutsider ? (getuid() == 0 ? &another() : nullptr) : saver();
    if (asOutsider && !user) return;
    int ready[2], release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        // The child must drop its own copy of the write end, or its read below would never see the
        // pipe close and it would wait for ever.
        close(release[1]);
        const Taken taken = becomeIn(folder, user, std::nullopt) ? take(name) : nullptr;
        const char took = taken ? '1' : '0';
        char ignored;
        if (write(ready[1], &took, 1) == 1)
            while (read(release[0], &ignored, 1) > 0) {}
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char took = '0';
    // A child that dies before answering closes the pipe, so the read gives 0 bytes and this
    // counts as not taken.
    taken_ = read(ready[0], &took, 1) == 1 && took == '1';
    close(ready[0]);
    // A shared_ptr runs its deleter even for a null pointer, and that is the whole use of it here.
    // Waiting for the child means that once release returns, the child is gone and its locks with
    // it.
    holder_ = std::shared_ptr<void>(nullptr, [child, fd = release[1]](void*) {
        close(fd);
        int status = 0;
        waitpid(child, &status, 0);
    });
}

Taken holdAsReader(const std::string& name) {
    const int folder = open(".", O_RDONLY | O_DIRECTORY);
    const int file = open(name.c_str(), O_RDONLY);
    struct flock oneByte {};  // far from the start: enough to stand in a whole-file lock's way
    oneByte.l_type = F_RDLCK;
    oneByte.l_whence = SEEK_SET;
    oneByte.l_start = 1000;
    oneByte.l_len = 1;
    // Reading rights are enough for all three locks: flock ignores how the file was opened, and a
    // read lock needs only a readable descriptor. flock waits its turn, whereas F_OFD_SETLK fails
    // at once if a write lock covers the byte.
    const bool held = folder >= 0 && file >= 0 && flock(folder, LOCK_EX) == 0 && flock(file, LOCK_EX) == 0 &&
                      fcntl(file, F_OFD_SETLK, &oneByte) == 0;
    return held ? std::make_shared<int>(0) : nullptr;  // the descriptors stay open while this program runs
}

Taken feedAndStall(const std::string& name) {
    // Open for reading too, so that the open waits for no reader.
    const int fifo = open(name.c_str(), O_RDWR);
    return fifo >= 0 && write(fifo, "a\n", 2) == 2 ? std::make_shared<int>(0) : nullptr;  // stays open
}

void clearFaults(const fs::path& folder) {
    // Safe to call with nothing to undo, as the lists are then empty. Mounts go before the images
    // they are made from, and before the folder is opened below, so that its flags and mode are
    // changed on the folder itself and not on a file system mounted over it.
    for (const auto& [path, was] : switched) std::ofstream(path) << was << "\n";
    switched.clear();
    for (const auto& target : mounted) umount(target.c_str());
    mounted.clear();
    for (const auto& image : images) fs::remove(image);
    images.clear();
    for (const auto& link : spellings) fs::remove(link);
    spellings.clear();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL)) {
        flags &= ~FS_APPEND_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
    // Last, because an append-only folder refuses a change of mode until the flag is off. 0755
    // gives its owner back the listing and removing that the faults took away.
    fs::permissions(folder, fs::perms(0755));
}

}  // namespace files_faults
