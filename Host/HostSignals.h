#pragma once

/// SIGINT and SIGTERM as requests to stop. The handler only notes the signal; the host looks at the
/// note where it can stop cleanly (between the demo's steps, between files of a copy) and unwinds
/// from there, so that a temporary work folder is removed on the way out. A second signal of the
/// same kind ends the program at once, as the user asked twice. SIGPIPE and SIGXFSZ are ignored: a
/// write to a closed pipe or past the file size limit fails like any other failed write.
class HostSignals
{
public:
    static void install();
    /// The number of the signal received, 0 while none came.
    static int received();
    /// Throws HostInterrupted once a signal came.
    static void throwIfReceived();
};
