// The ending signals held back while a save changes the disk and its words
// are said, on POSIX (and in the web build, which has them too).
#include <csignal>
#include <functional>

#include "file_system.h"
#include "files.h"
#include "posix.h"

namespace platform {

namespace {

thread_local int held = 0;  // holds, one inside another, on this thread
thread_local sigset_t maskBefore;
thread_local struct sigaction sizeActionBefore;

}  // namespace

// A write past the file-size limit fails rather than ends the program.
EndingHeld::EndingHeld() {
    if (held++ > 0) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : endingSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &maskBefore);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &sizeActionBefore);
}

EndingHeld::~EndingHeld() {
    if (--held > 0) return;
    sigaction(SIGXFSZ, &sizeActionBefore, nullptr);
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);  // one that came takes effect here
}

void waitingAllowsEnding(const std::function<void()>& wait) {
    if (held == 0) return wait();
    sigset_t holding;
    sigprocmask(SIG_SETMASK, &maskBefore, &holding);
    wait();
    sigprocmask(SIG_SETMASK, &holding, nullptr);
}

}  // namespace platform
