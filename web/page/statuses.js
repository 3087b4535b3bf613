// The statuses a host gives a run that did not end by itself
// (platform/web/host_interface.md), as a shell reports the same ends.
export const stoppedStatus = 129;  // its console closed (SIGHUP)
export const trapStatus = 134;     // aborted (SIGABRT)
