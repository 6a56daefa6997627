#pragma once

#include "kds_export.h"

#include <QString>

#include <exception>

/// Base of every exception the platform and the product throw. Thrown by value, caught by reference.
/// The message is read with getMessage(); what() is the standard library's own and never gives it,
/// because the message is user-facing text that must not end up in a generic std::exception handler.
class KDS_EXPORT VNOException : public std::exception
{
public:
    explicit VNOException(const QString &message = QString(), int code = 0)
        : m_message(message)
        , m_code(code)
    {
    }

    QString getMessage() const { return m_message; }
    int getCode() const { return m_code; }

private:
    QString m_message;
    int m_code;
};
