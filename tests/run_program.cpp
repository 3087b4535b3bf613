/*
 * Runs a program in a child process inside a temporary folder and compares what it prints with an
 * expected text. Input and output pass through files beside the working folder, so the parent
 * writes the input before the fork and reads the results once the child has been waited for.
 * Expected text is one string in which marks set off the error output, and it is split into the
 * two streams and the combined screen. File names and line ends are converted when the programs
 * run under Wine.
 */
#include "run_program.h"

#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {

Scratch::Scratch() {
    // mkdtemp replaces the X's in this very string, which is then the path of the folder it made.
    std::string pattern = (fs::temp_directory_path() / "run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    work_ = root_ / "work";
    fs::create_directory(work_);
}

Scratch::~Scratch() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

// Wine names files in UTF-8 (it runs under a UTF-8 locale); the tests spell
// names in GBK, as the programs do.
static std::string recoded(const std::string& name, const char* from, const char* to) {
    if (!programsUnderWine) return name;
    iconv_t converter = iconv_open(to, from);
    // Twice the size is enough both ways: a two-byte GBK character takes at most three bytes in
    // UTF-8.
    std::string result(name.size() * 2, '\0');
    char* in = const_cast<char*>(name.data());
    char* out = result.data();
    size_t inLeft = name.size(), outLeft = result.size();
    const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // A name that cannot be converted is used as it stands.
    if (converted == static_cast<size_t>(-1)) return name;
    result.resize(result.size() - outLeft);
    return result;
}

static fs::path hostPath(const fs::path& dir, const std::string& name) { return dir / recoded(name, "GBK", "UTF-8"); }

void Scratch::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a program starts.
    std::ofstream(hostPath(work_, name), std::ios::binary) << bytes;
}

std::string asCompared(std::string text) {
    if (programsUnderWine) {
        // Each search starts from the beginning, so "\r\r\n" shrinks to "\n" too.
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    }
    return text;
}

// A file that cannot be opened reads as an empty string, not as an error.
static std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return asCompared(all.str());
}

std::string Scratch::read(const std::string& name) const { return slurp(hostPath(work_, name)); }

// Looks at the link itself, so a link that leads nowhere still counts as present.
bool Scratch::has(const std::string& name) const { return fs::exists(fs::symlink_status(hostPath(work_, name))); }

std::vector<std::string> Scratch::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) names.push_back(recoded(entry.path().filename().string(), "UTF-8", "GBK"));
    // Directory order is unspecified; sorting by bytes lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Called in the child. _exit skips the exit handlers and stream buffers inherited from the test
// process, which would otherwise run or be written twice.
static void redirect(const fs::path& path, int flags, int target) {
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0 || dup2(fd, target) < 0) _exit(126);
    close(fd);
}

RunResult runProgram(const std::string& exe, const Scratch& scratch, const std::string& input,
                     const RunOptions& options) {
    const fs::path in = scratch.ioPath("stdin"), out = scratch.ioPath("stdout"), err = scratch.ioPath("stderr");
    std::ofstream(in, std::ios::binary) << input;

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The folder changes before execl, so a relative exe path would be looked up inside the
        // scratch folder.
        if (chdir(scratch.dir().c_str()) != 0) _exit(126);
        redirect(in, O_RDONLY, STDIN_FILENO);
        redirect(out, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        if (options.oneScreen) {
            // Both streams share one open file and its offset, so their text lands in the order it
            // is written.
            if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(126);
        } else {
            redirect(err, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        }
        // The locale decides the export files' names: pinned, unless a test sets its own.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", "zh_CN.GBK", 1);
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across exec, so a write past the limit returns an
            // error instead of killing the program. The limit covers the captured streams as well.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit size{*options.fileSizeLimit, *options.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        // Applied after the pinned locale so that a test's own settings win.
        for (const auto& setting : options.environment) {
            const size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    RunResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, so no zombie remains and status is filled in.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An exit with 3 gives 3; a death by SIGKILL gives -9.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.out = slurp(out);
    result.err = options.oneScreen ? "" : slurp(err);
    return result;
}

namespace {
const char errStart = '\x1e', errEnd = '\x1f';  // no screen of the programs holds these
}

std::string onErr(const std::string& text) { return errStart + text + errEnd; }

// "a" + onErr("b") + "c" splits into out "ac", err "b" and screen "abc". The marks do not nest: an
// end mark always returns to standard output.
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

void expectSameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    // The search stops at the shorter length, so when one text begins with the other, the
    // difference is reported where the shorter ends.
    const auto at = static_cast<size_t>(
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin())
            .first -
        actual.begin());
    // Shows up to 120 bytes of context: a difference at 300 prints from 180.
    const size_t from = at > 120 ? at - 120 : 0;
    ADD_FAILURE() << "output differs at byte " << at << " of " << actual.size() << " (expected " << expected.size()
                  << ")\n--- actual from byte " << from << ":\n"
                  << actual.substr(from, 240) << "\n--- expected:\n"
                  << expected.substr(from, 240);
}

RunResult expectTranscript(const std::string& exe, const std::function<void(const Scratch&)>& setUp,
                           const Scratch& scratch, const std::string& input, const std::string& marked,
                           RunOptions options) {
    const Transcript expected = transcript(marked);
    setUp(scratch);
    const RunResult result = runProgram(exe, scratch, input, options);
    EXPECT_FALSE(result.timedOut);
    expectSameText(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    if (!expected.err.empty()) {
        SCOPED_TRACE("both streams on one screen");
        // The first run may have changed its files, so the second gets a folder of its own; the
        // caller's scratch keeps the first run's files.
        Scratch again;
        setUp(again);
        options.oneScreen = true;
        expectSameText(runProgram(exe, again, input, options).out, expected.screen);
    }
    return result;
}

}  // namespace testing_support
