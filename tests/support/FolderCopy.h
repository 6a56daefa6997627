#pragma once

// A test's own copy of a data folder, which it may change or break without touching the sources.

#include <QString>

namespace tkwtest {

/// Copies every file below from to the same relative path below to, making the folders; false as
/// soon as a folder or a file cannot be made (an existing target file counts as a failure).
bool copyFolder(const QString &from, const QString &to);

} // namespace tkwtest
