#pragma once
// The parser's view of the file system: whether a named file exists (load
// commands, command lists and scripts refuse a missing file). The document
// checks again when it opens the file. Tests pass a fake.

#include <string>

class IExerciserFileSystem {
public:
    virtual ~IExerciserFileSystem() = default;
    virtual bool FileExists(const std::string& path) const = 0;
};

// The real file system (a regular file at the path).
const IExerciserFileSystem& PlatformExerciserFileSystem();
