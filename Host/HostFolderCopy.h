#pragma once

#include <QString>

/// Copies a folder tree into a work folder, file by file, so that a failure names the file and the
/// operating system's reason. The copies are the user's to edit: they are writable whatever the
/// originals were (an installed tree's samples may be read-only).
class HostFolderCopy
{
public:
    /// Makes the folder and the folders above it that are missing; throws HostException naming the
    /// folder that cannot be made and why.
    static void makeFolder(const QString &path);
    /// Copies every file below from into to, keeping the relative paths. Throws HostException on the
    /// first file that cannot be copied, and HostInterrupted when the user stops the host meanwhile.
    static void copy(const QString &from, const QString &to);
    /// Whether path is folder or lies below it (onlyItself: is folder), symbolic links resolved; path
    /// need not exist yet.
    static bool isWithin(const QString &path, const QString &folder, bool onlyItself);
};
