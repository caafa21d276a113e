#pragma once
// Files and folders. Folder paths returned here end with '/'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::string ProgramPath();          // the running executable (/proc/self/exe)
std::string ProgramFolder();        // its folder
// Tests run the program from another folder (an absolute folder with '/'; "" ends it).
void SetProgramFolderForTesting(const std::string& folder);
std::string TempFolder();           // $TMPDIR or /tmp
std::string DocumentsFolder();      // XDG documents folder, else ~/Documents (created when missing)
std::string ConfigFolder();         // $XDG_CONFIG_HOME or ~/.config
std::string HomeFolder();

std::string JoinPath(std::string_view folder, std::string_view name);
std::string FolderOf(std::string_view path);     // with trailing '/'
std::string FileNameOf(std::string_view path);
std::string ExtensionOf(std::string_view path);  // with the dot, "" when none
bool IsAbsolutePath(std::string_view path);

bool FileExists(const std::string& path);
// Both name one existing file (same device and inode: hard links and
// symbolic links included).
bool IsSameFile(const std::string& a, const std::string& b);
bool FolderExists(const std::string& path);
bool MakeFolders(const std::string& path);       // like mkdir -p
std::optional<std::uint64_t> FileSize(const std::string& path);
std::optional<std::uint64_t> FreeDiskSpace(const std::string& path);
bool RemoveFile(const std::string& path);
std::vector<std::string> ListFolder(const std::string& folder);   // names, without . and ..

// Reads a whole file; nullopt when it cannot be read or exceeds maxSize.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                      std::uint64_t maxSize = UINT64_MAX);
std::optional<std::string> ReadFileText(const std::string& path, std::uint64_t maxSize = UINT64_MAX);

// Writes to a temporary name in the same folder, syncs and renames over path.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size);
bool WriteFileAtomic(const std::string& path, std::string_view text);
// Renames tempPath over path (same file system).
bool AtomicReplace(const std::string& tempPath, const std::string& path);
// Appends (creating the file); false when the folder cannot be written.
bool AppendToFile(const std::string& path, std::string_view text);

// Building blocks of the atomic writes above, for writers that stream.
// Creates a new empty file with a unique temporary name in the folder of
// path; it takes the permissions of an existing file at path, else
// newFileMode less the umask. Returns the descriptor (close-on-exec) and
// sets *tempPath, or returns -1 (errno set).
int CreateTempBeside(const std::string& path, std::string* tempPath, unsigned newFileMode = 0666);
// Makes the open file fd share the blocks of the file at source (a
// reflink: no data is copied); false (errno set) where the file system
// cannot (then copy the bytes).
bool CloneFileInto(const std::string& source, int fd);
// Writes all bytes to a descriptor, retrying short writes; false on failure.
bool WriteAll(int fd, const void* data, std::size_t size);
// Writes data to a temporary file beside path, syncs and renames it over
// path (as WriteFileAtomic), with the given mode for a new file.
bool WriteFileAtomicMode(const std::string& path, const void* data, std::size_t size,
                         unsigned newFileMode);

} // namespace plat
