/*
 * Runs a program in a child process and compares what it printed with an expected text. runProgram
 * feeds it input from a file, catches its streams in files beside the working folder of a Scratch,
 * and turns the wait status into a RunResult. expectTranscript and expectSteps both go through
 * expectRuns, which lays out the folder, runs, compares, and may run again with the streams
 * merged. Expected texts carry marks around their error parts, so transcript has to split them
 * before any comparison. File names are recoded only where the host keeps them in UTF-8.
 */
#include "run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

// The captured streams go in root_, one level above work_, so files() does not list them.
Scratch::Scratch() : work_(root_.path() / "work") { fs::create_directory(work_); }

std::optional<std::string> recode(const std::string& text, const char* from, const char* to) {
    iconv_t converter = iconv_open(to, from);
    // Twice the input is room enough between GBK and UTF-8: a two-byte GBK character needs at most
    // three bytes and gets four.
    std::string result(text.size() * 2, '\0');
    char* in = const_cast<char*>(text.data());
    char* out = result.data();
    size_t inLeft = text.size(), outLeft = result.size();
    const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<size_t>(-1)) return std::nullopt;
    // iconv has lowered outLeft by what it wrote, so this cuts the unused tail: "ab" gets 4 bytes,
    // uses 2 and keeps 2.
    result.resize(result.size() - outLeft);
    return result;
}

// Wine (under a UTF-8 locale) and the browser's file system name files in
// UTF-8; the tests spell names in GBK, as the programs do.
static std::string recoded(const std::string& name, const char* from, const char* to) {
    // A name that does not convert is used as it stands.
    return nativePrograms ? name : recode(name, from, to).value_or(name);
}

static fs::path hostPath(const fs::path& dir, const std::string& name) { return dir / recoded(name, "GBK", "UTF-8"); }

void Scratch::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(hostPath(work_, name), std::ios::binary) << bytes;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    while (times-- > 0) all += text;
    return all;
}

std::string asCompared(std::string text) {
    if (programsUnderWine) {
        // Only a CR before LF goes; a lone CR stays. Each search starts from the front again, so
        // "a\r\r\nb" folds all the way to "a\nb".
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    }
    return text;
}

static std::string slurp(const fs::path& path) { return asCompared(ScratchFolder::read(path)); }

std::string Scratch::read(const std::string& name) const { return slurp(hostPath(work_, name)); }

fs::path Scratch::pathOf(const std::string& name) const { return hostPath(work_, name); }

// symlink_status looks at the link itself, so a link whose target is gone still counts as present.
bool Scratch::has(const std::string& name) const { return fs::exists(fs::symlink_status(hostPath(work_, name))); }

std::vector<std::string> Scratch::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_))
        names.push_back(recoded(entry.path().filename().string(), "UTF-8", "GBK"));
    // Sorted after the recoding, so the order is that of the names the tests spell, not of their
    // UTF-8 bytes.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

struct Unprivileged {
    uid_t uid;
    gid_t gid;
};

// nobody, where the tests run as root; no one to become otherwise.
std::optional<Unprivileged> unprivilegedUser() {
    if (programsUnderWine || getuid() != 0) return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("no user nobody to run as");
    return Unprivileged{nobody->pw_uid, nobody->pw_gid};
}

void becomeUnprivileged(const Unprivileged& user) {
    // Groups and gid have to change while the process is still root; after setuid it may no longer
    // change them. A failure ends the child, so the program does not start with root's rights.
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
}

}  // namespace

void handToUnprivileged(const fs::path& path) {
    if (const auto user = unprivilegedUser()) {
        if (lchown(path.c_str(), user->uid, user->gid) != 0) throw std::runtime_error("lchown failed");
    }
}

// For the child between fork and exec. _exit leaves without running exit handlers or flushing
// buffers copied from the test process, and the 126 comes back as the run's exitCode.
static void redirect(const fs::path& path, int flags, int target) {
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0 || dup2(fd, target) < 0) _exit(126);
    close(fd);
}

// The streams are files rather than pipes, so a program that prints a lot cannot block on a full
// pipe while the parent only waits for it to end.
RunResult runProgram(const std::string& exe, const Scratch& scratch, const std::string& input,
                     const RunOptions& options) {
    const fs::path in = scratch.ioPath("stdin"), out = scratch.ioPath("stdout"), err = scratch.ioPath("stderr");
    std::ofstream(in, std::ios::binary) << input;

    const auto user = options.unprivileged ? unprivilegedUser() : std::nullopt;
    // Other users may now pass through the root folder but not list it.
    if (user) fs::permissions(scratch.dir().parent_path(), fs::perms(0711));  // the way to the folder

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (chdir(scratch.dir().c_str()) != 0) _exit(126);
        // The files are opened before becomeUnprivileged, because the ordinary user may not create
        // files in the root folder. Open descriptors outlast the change of user.
        redirect(in, O_RDONLY, STDIN_FILENO);
        redirect(options.outputTo.value_or(out), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        if (options.oneScreen) {
            // dup2 makes both descriptors share one file offset, so their writes follow each
            // other. Opening the file twice would give each its own offset and let them overwrite
            // one another.
            if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(126);
        } else {
            redirect(err, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        }
        // The locale decides the export files' names: pinned, unless a test sets its own.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", "zh_CN.GBK", 1);
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across exec, so the choice made here reaches the
            // program.
            signal(SIGXFSZ, options.sizeSignalAtDefault ? SIG_DFL : SIG_IGN);
            const rlimit size{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        // Comes after the defaults, so a setting for LANG replaces the one above. The split is at
        // the first '=': "A=b=c" sets A to "b=c".
        for (const auto& setting : options.environment) {
            const size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        if (user) becomeUnprivileged(*user);
        // There is no PATH search, and chdir has already happened, so a relative exe is taken from
        // the working folder. execl returns only when it fails, which 127 reports.
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    RunResult result;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + options.timeLimit;
    bool signalled = false;
    // waitpid gives 0 while the child runs and reaps it once it has ended, so status is filled
    // when the loop stops. signalled keeps the signal from being sent again on later rounds.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (options.signalAfter && !signalled && std::chrono::steady_clock::now() > start + *options.signalAfter) {
            kill(pid, options.signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so the program ends and is reaped here; exitCode then
            // becomes -SIGKILL.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    // outputTo may name a device, so it is not read back. With oneScreen the child made no
    // separate stderr file.
    result.out = options.outputTo ? "" : slurp(out);
    result.err = options.oneScreen ? "" : slurp(err);
    return result;
}

namespace {
const char errStart = '\x1e', errEnd = '\x1f';  // no screen of the programs holds these
}

std::string onErr(const std::string& text) { return errStart + text + errEnd; }

// The marks switch the target stream and are themselves dropped: "a" + onErr("b") + "c" gives out
// "ac", err "b" and screen "abc".
Transcript transcript(const std::string& marked) {
    Transcript split;
    bool inErr = false;
    for (char c : marked) {
        if (c == errStart || c == errEnd) {
            inErr = c == errStart;
            continue;
        }
        (inErr ? split.err : split.out) += c;
        split.screen += c;
    }
    return split;
}

namespace {

// When one text is the start of the other, the result is the shorter length: "ab" against "abc"
// gives 2. Equal texts give their full length.
size_t firstDifference(const std::string& actual, const std::string& expected) {
    const size_t common = std::min(actual.size(), expected.size());
    return static_cast<size_t>(std::mismatch(actual.begin(), actual.begin() + common, expected.begin()).first -
                               actual.begin());
}

// Where each step's part of an expected text ends, for one view of the steps.
using StepEnds = std::vector<size_t>;

// ends holds running totals, so it never decreases, and upper_bound finds the first step ending
// past at. With ends 5, 5, 9, byte 5 belongs to step 3, since step 2 added nothing; byte 9 is
// after the last step.
std::string describeStep(const std::vector<Step>& steps, const StepEnds& ends, size_t at) {
    const size_t step = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
    if (step >= steps.size()) return "after the last step";
    return "in step " + std::to_string(step + 1) + " (typed " + ::testing::PrintToString(steps[step].typed) + ")";
}

// A GBK line as a UTF-8 terminal shows it; bytes that form no GBK character
// as \xNN escapes.
std::string asShown(const std::string& line) {
    if (const auto text = recode(line, "GBK", "UTF-8")) return *text;
    std::string text;
    for (size_t at = 0; at < line.size();) {
        const auto byte = static_cast<unsigned char>(line[at]);
        const auto trail = at + 1 < line.size() ? static_cast<unsigned char>(line[at + 1]) : 0;
        // Two bytes are taken together only when both lie in GBK's lead and trail ranges. FF 41 is
        // therefore shown as \xFF and then A. A pair in range that still does not convert becomes
        // "?".
        const size_t length = byte >= 0x81 && byte <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
        if (length == 1 && byte >= 0x80) {
            // Backslash, x, two hex digits and the closing null.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        } else {
            text += recode(line.substr(at, length), "GBK", "UTF-8").value_or("?");
        }
        at += length;
    }
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    // Starting with one line gives empty text one empty line and a final "\n" an empty last line,
    // so a count of newlines is always a valid index.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// A few lines around line (counted from 0), as the terminal shows them, that
// line marked.
std::string around(const std::string& text, size_t line) {
    const std::vector<std::string> lines = linesOf(text);
    std::ostringstream shown;
    for (size_t at = line > 3 ? line - 3 : 0; at < std::min(lines.size(), line + 4); ++at)
        shown << (at == line ? ">" : " ") << std::setw(5) << at + 1 << " | " << asShown(lines[at]) << "\n";
    return shown.str();
}

void expectSameText(const std::string& actual, const std::string& expected, const std::string& where) {
    if (actual == expected) return;
    const size_t at = firstDifference(actual, expected);
    // Both texts are the same before at, so this line number fits expected as well.
    const auto line = static_cast<size_t>(std::count(actual.begin(), actual.begin() + static_cast<long>(at), '\n'));
    // ADD_FAILURE does not stop the test, so a caller still gets to compare the other stream.
    ADD_FAILURE() << "differs at byte " << at << " of " << actual.size() << " (expected " << expected.size()
                  << "), line " << line + 1 << where << "\n--- actual:\n"
                  << around(actual, line) << "--- expected:\n"
                  << around(expected, line);
}

// Runs once with the streams apart and, when the error stream should hold
// anything, once more with both on one screen. where names the place of a
// difference in the expected out or screen.
RunResult expectRuns(const std::string& exe, const std::function<void(const Scratch&)>& setUp, const Scratch& scratch,
                     const std::string& input, const Transcript& expected, RunOptions options,
                     const std::function<std::string(size_t, bool)>& where) {
    setUp(scratch);
    const RunResult result = runProgram(exe, scratch, input, options);
    EXPECT_FALSE(result.timedOut);
    expectSameText(result.out, expected.out, where(firstDifference(result.out, expected.out), false));
    expectSameText(result.err, expected.err, " in the error stream");
    if (!expected.err.empty()) {
        SCOPED_TRACE("both streams on one screen");
        // The first run may have changed its files, so the second gets its own folder, and scratch
        // still holds what the first run left. setUp must therefore work on whichever Scratch it
        // is given.
        Scratch again;
        setUp(again);
        options.oneScreen = true;
        const std::string screen = runProgram(exe, again, input, options).out;
        expectSameText(screen, expected.screen, where(firstDifference(screen, expected.screen), true));
    }
    return result;
}

}  // namespace

void expectSameText(const std::string& actual, const std::string& expected) { expectSameText(actual, expected, ""); }

RunResult expectTranscript(const std::string& exe, const std::function<void(const Scratch&)>& setUp,
                           const Scratch& scratch, const std::string& input, const std::string& marked,
                           RunOptions options) {
    return expectRuns(exe, setUp, scratch, input, transcript(marked), options, [](size_t, bool) { return ""; });
}

RunResult expectSteps(const std::string& exe, const std::function<void(const Scratch&)>& setUp, const Scratch& scratch,
                      const std::vector<Step>& steps, RunOptions options) {
    std::string input, marked;
    StepEnds outEnds, screenEnds;
    for (const Step& step : steps) {
        input += step.typed;
        marked += step.shown;
        // Splitting the whole text so far gives the running totals for each view. If step 1 shows
        // "a" + onErr("b") and step 2 "c", outEnds is 1, 2 and screenEnds is 2, 3.
        const Transcript sofar = transcript(marked);
        outEnds.push_back(sofar.out.size());
        screenEnds.push_back(sofar.screen.size());
    }
    return expectRuns(exe, setUp, scratch, input, transcript(marked), options, [&](size_t at, bool screen) {
        return ", first " + describeStep(steps, screen ? screenEnds : outEnds, at);
    });
}

}  // namespace testing_support
