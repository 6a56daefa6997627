#pragma once

// The JSON model text, for templates and fixtures kept in the repository; docs/model-files.md
// describes it.

#include "core/KDSData_p.h"

#include <QByteArray>

namespace kdsp {

class JsonModelFormat
{
public:
    static constexpr int c_nFormatVersion = 1;

    /// True when the first character that is not white space (after a UTF-8 byte order mark) is "{".
    static bool detect(const QByteArray &bytes);
    /// Indented text. Throws KDSException (without a file name) when the model cannot be written.
    static QByteArray write(const ModelData &model);
    /// Throws KDSException naming source and what is wrong.
    static QSharedPointer<ModelData> read(const QByteArray &bytes, const QString &source);
};

} // namespace kdsp
