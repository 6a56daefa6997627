#include "HostSignals.h"

#include "HostInterrupted.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t s_received = 0;

// runs in the signal's context: nothing but the store is safe here
extern "C" void noteSignal(int signalNumber)
{
    s_received = signalNumber;
}

} // namespace

void HostSignals::install()
{
    struct sigaction action = {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    // back to the default after the first: a second Ctrl-C does not wait for the clean stop
    action.sa_flags = SA_RESETHAND;
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        // a signal ignored when the host starts stays ignored (a shell does so for a background job)
        struct sigaction previous = {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signalNumber, &action, nullptr);
    }
    // a reader that went away (the demo piped into head) makes the write fail, which the host
    // reports and cleans up after, instead of ending the process where it stands
    std::signal(SIGPIPE, SIG_IGN);
    // likewise a file that outgrows the size limit (ulimit -f): the write fails with EFBIG, and the
    // half-written copy is removed, instead of the process ending in the middle of the write
    std::signal(SIGXFSZ, SIG_IGN);
}

int HostSignals::received()
{
    return s_received;
}

void HostSignals::throwIfReceived()
{
    if (const int signalNumber = s_received)
        throw HostInterrupted(signalNumber);
}
