// Runs a built program the way a user's script would: in a fresh working
// folder, with scripted standard input, capturing both output streams.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace testing_support {

// Where the programs under test run: natively; as the Windows builds under
// Wine, whose lines end in CR LF (folded here to LF wherever lines are
// compared); or as the web build under node, with the browser's file system
// in front of the folder. Both of the latter name files in UTF-8, and faults
// made with POSIX means (links to devices, file-size limits, FIFOs, strace)
// apply to the native programs only.
enum class Runner { native, wine, node };
#if defined(PROGRAMS_UNDER_WINE)
inline constexpr Runner runner = Runner::wine;
#elif defined(PROGRAMS_UNDER_NODE)
inline constexpr Runner runner = Runner::node;
#else
inline constexpr Runner runner = Runner::native;
#endif
inline constexpr bool programsUnderWine = runner == Runner::wine;
inline constexpr bool nativePrograms = runner == Runner::native;

// text times times over.
std::string repeated(const std::string& text, int times);

// A file's text as the tests compare it: CR LF folded to LF under Wine.
std::string asCompared(std::string text);

// text converted between two charsets (iconv names); nothing when it does not convert.
std::optional<std::string> recode(const std::string& text, const char* from, const char* to);

// A fresh working folder, removed with everything in it afterwards.
class Scratch {
public:
    Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& dir() const { return work_; }
    // Where the file system keeps the name (GBK, as the programs spell it).
    std::filesystem::path pathOf(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool has(const std::string& name) const;
    // Names of everything left in the folder, sorted.
    std::vector<std::string> files() const;
    // Where the runner keeps its captured streams, outside the folder.
    std::filesystem::path ioPath(const std::string& name) const { return root_.path() / name; }

private:
    ScratchFolder root_;
    std::filesystem::path work_;
};

// When the tests run as root: path now belongs to the user that unprivileged
// runs use (the link itself, for a link). Under Wine nothing changes hands.
void handToUnprivileged(const std::filesystem::path& path);

struct RunResult {
    std::string out;
    std::string err;
    int exitCode = -1;  // exit status, or minus the signal number
    bool timedOut = false;
};

struct RunOptions {
    // "NAME=value" settings added to the environment. The program runs under
    // LANG=zh_CN.GBK (LC_ALL and LC_CTYPE unset) unless they say otherwise,
    // so its files get GBK names.
    std::vector<std::string> environment = {};
    // Bytes a file may grow to (a full disk, portably); SIGXFSZ is ignored,
    // so a write past it fails instead of killing the program, unless
    // sizeSignalAtDefault leaves it as a shell's ulimit -f does.
    std::optional<size_t> fileSizeLimit = std::nullopt;
    bool sizeSignalAtDefault = false;
    // Run as an ordinary user (nobody) when the tests run as root, so that
    // permission bits count; see handToUnprivileged. Not under Wine.
    bool unprivileged = false;
    // A signal to the program this long after its start (SIGINT, as Ctrl-C
    // would send, unless signal says otherwise).
    std::optional<std::chrono::milliseconds> signalAfter = std::nullopt;
    int signal = SIGINT;
    std::chrono::milliseconds timeLimit = std::chrono::seconds(20);
    // Standard output to this file instead (a device such as /dev/full);
    // the result's out is then empty.
    std::optional<std::filesystem::path> outputTo = std::nullopt;
    // Both streams into one file, as a person sees them on one screen: the
    // result's out holds it. std::cerr is tied to std::cout, so the order is
    // the program's own.
    bool oneScreen = false;
};

RunResult runProgram(const std::string& exe, const Scratch& scratch, const std::string& input,
                     const RunOptions& options = {});

// An expected screen marks what the program writes to its error stream with
// onErr; transcript splits it into what each stream alone holds and the
// screen that shows both in their order.
std::string onErr(const std::string& text);
struct Transcript {
    std::string out, err, screen;
};
Transcript transcript(const std::string& marked);

// Long texts: names the first differing byte and shows the text around it.
void expectSameText(const std::string& actual, const std::string& expected);

// One step of a scenario: what the user types, then what the screen shows
// in answer (error lines marked with onErr). The first step of a run types
// nothing and shows what comes before the first prompt is answered.
struct Step {
    std::string typed;
    std::string shown;
};

// Runs the program in the folder setUp has laid out and checks each stream
// against the marked screen. When the error stream should hold anything, the
// program runs again in a fresh folder laid out the same way with both
// streams in one file, and that screen must match too. Gives the first run.
RunResult expectTranscript(const std::string& exe, const std::function<void(const Scratch&)>& setUp,
                           const Scratch& scratch, const std::string& input, const std::string& marked,
                           RunOptions options = {});

// The same for a scenario told in steps: a difference is reported with the
// step in which it first shows.
RunResult expectSteps(const std::string& exe, const std::function<void(const Scratch&)>& setUp, const Scratch& scratch,
                      const std::vector<Step>& steps, RunOptions options = {});

}  // namespace testing_support
