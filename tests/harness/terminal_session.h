// Runs a built program on a pseudo-terminal, the way a user at a terminal
// would: type, wait for a text to show, look at the terminal's mode, and
// collect everything the terminal showed with the program's exit status.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A terminal's view of text written with "\n": the line discipline sends "\r\n".
std::string onTerminal(const std::string& text);
// GBK text (as the tests' literals are) in UTF-8, as a UTF-8 terminal shows or sends it.
std::string asUtf8(const std::string& gbk);
// GBK text as a UTF-8 terminal shows it: in UTF-8, with each em dash drawn
// twice so that it fills the two columns of its GBK bytes.
std::string asUtf8Screen(const std::string& gbk);

class TerminalSession {
public:
    // Starts exe with its arguments in dir with LANG=locale (LC_ALL and LC_CTYPE unset).
    TerminalSession(const std::string& exe, const std::filesystem::path& dir, const std::string& locale = "C.UTF-8",
                    const std::vector<std::string>& arguments = {});
    // The same program reading a pipe and writing both streams to one, as a
    // script that answers its prompts would run it: the terminal's modes and
    // signals do not apply.
    static TerminalSession throughPipes(const std::string& exe, const std::filesystem::path& dir,
                                        const std::string& locale);
    ~TerminalSession();  // kills the program if it still runs
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession(TerminalSession&& other) noexcept;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Keys typed at the terminal, sent as they are.
    void type(const std::string& bytes);
    void signal(int number);

    // Reads the terminal until text shows after what the previous wait found;
    // false when the time runs out or the program has closed the terminal first.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Waits until the terminal's local mode flags in mask are exactly set.
    bool waitForMode(tcflag_t mask, tcflag_t set, std::chrono::milliseconds limit = std::chrono::seconds(5));
    tcflag_t localModes() const;

    // Reads to the end and reaps the program: its exit status, minus the
    // signal number that ended it, or -SIGKILL after the time ran out.
    int finish(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Whether the program has ended (it is reaped by finish all the same).
    bool hasEnded() const;
    // Everything the terminal showed so far.
    const std::string& output() const { return output_; }

private:
    // One read, waiting until the deadline; false at the terminal's end or the deadline.
    bool readMore(std::chrono::steady_clock::time_point deadline);

    TerminalSession() = default;

    int master_ = -1;  // what the program writes is read here
    int input_ = -1;   // and what it reads is written here
    pid_t pid_ = -1;
    bool closed_ = false;
    std::string output_;
    size_t found_ = 0;  // where the next wait starts looking
};

}  // namespace testing_support
