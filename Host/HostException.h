#pragma once

#include <QString>

#include <exception>

/// A failure of the host itself (a plug-in that cannot be loaded, a missing sample), with the message
/// for the user.
class HostException : public std::exception
{
public:
    explicit HostException(const QString &message) : m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
