// Tools and galleries run in a temporary platform root of their own, never
// the user's: the widgets and the service's stand-in write their log, port
// files and registry there. It must be chosen before anything reads the root.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace kdtool {

// Points the process's platform root at `root`; false, with a message on the
// standard error, when the folder could not be made.
inline bool useOwnRoot(const QTemporaryDir &root, const char *tool)
{
    if (!root.isValid()) {
        std::fprintf(stderr, "%s: cannot make a temporary folder\n", tool);
        return false;
    }
    qputenv("KD_PLATFORM_ROOT", QFile::encodeName(root.path()));
    return true;
}

} // namespace kdtool
