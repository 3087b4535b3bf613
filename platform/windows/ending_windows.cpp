// The ending signals held back while a save changes the disk and its words
// are said, on Windows: Ctrl-C, Ctrl-Break and closing the console end the
// program from another thread, which waits here first.
#include <windows.h>

#include <atomic>
#include <functional>

#include "file_system.h"
#include "files.h"

namespace platform {

namespace {

SRWLOCK saving = SRWLOCK_INIT;
thread_local int held = 0;  // holds, one inside another, on this thread
std::atomic<bool> ending{false};

BOOL WINAPI waitForTheSave(DWORD) {
    ending = true;
    AcquireSRWLockExclusive(&saving);  // kept until the program has ended
    return FALSE;                      // on to the system's handler, which ends it
}

}  // namespace

// No save starts once the program is ending: the lock is the handler's turn.
EndingHeld::EndingHeld() {
    [[maybe_unused]] static const bool watching = SetConsoleCtrlHandler(waitForTheSave, TRUE);
    if (held++ > 0) return;
    while (ending) Sleep(INFINITE);
    AcquireSRWLockExclusive(&saving);
}

EndingHeld::~EndingHeld() {
    if (--held == 0) ReleaseSRWLockExclusive(&saving);
}

void waitingAllowsEnding(const std::function<void()>& wait) {
    if (held == 0) return wait();
    ReleaseSRWLockExclusive(&saving);
    wait();
    AcquireSRWLockExclusive(&saving);
}

}  // namespace platform
