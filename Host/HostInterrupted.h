#pragma once

#include <exception>

/// The user stopped the host (Ctrl-C, or a termination request): unwinding removes what the host
/// made for itself, and the program ends with 128 + the signal's number, as a shell reports it.
class HostInterrupted : public std::exception
{
public:
    explicit HostInterrupted(int signalNumber) : m_signalNumber(signalNumber) {}
    int signalNumber() const { return m_signalNumber; }
    int exitCode() const { return 128 + m_signalNumber; }

private:
    int m_signalNumber;
};
