#pragma once
// Files and folders. Folder paths returned here end with '/'.

#include <cstdint>
#include <cstdio>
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
// The folder a user-dirs.dirs text gives for key ("XDG_DOCUMENTS_DIR"):
// a quoted absolute path or "$HOME/..." with home put in; "" when the key
// is absent or its value is not of these forms.
std::string ParseUserDir(const std::string& text, std::string_view key, const std::string& home);
std::string HomeFolder();

std::string JoinPath(std::string_view folder, std::string_view name);
std::string FolderOf(std::string_view path);     // with trailing '/'
std::string FileNameOf(std::string_view path);
std::string ExtensionOf(std::string_view path);  // with the dot, "" when none
bool IsAbsolutePath(std::string_view path);

bool FileExists(const std::string& path);       // a regular file
bool PathExists(const std::string& path);       // of any kind (a FIFO, a folder, ...), links followed
// Both name one existing file (same device and inode: hard links and
// symbolic links included).
bool IsSameFile(const std::string& a, const std::string& b);
bool FolderExists(const std::string& path);
bool MakeFolders(const std::string& path);       // like mkdir -p
std::optional<std::uint64_t> FileSize(const std::string& path);
std::optional<std::uint64_t> FreeDiskSpace(const std::string& path);
bool RemoveFile(const std::string& path);
std::vector<std::string> ListFolder(const std::string& folder);   // names, without . and ..

// Opens a file that must be a regular file: the open never waits on a FIFO
// or a device (O_NONBLOCK, cleared again once open), and anything that is
// not a regular file is refused. flags as for open(2) (close-on-exec is
// added; mode is for O_CREAT). Returns the descriptor, or -1 with errno set
// and *error the cause: "<path> is not a regular file" (errno EISDIR for a
// folder, else EINVAL) or "<path>: <system text>".
int OpenRegularFile(const std::string& path, int flags, std::string* error = nullptr, unsigned mode = 0666);
// The same as a stdio stream ("rb"); null with *error set when refused.
std::FILE* OpenRegularFileStream(const std::string& path, std::string* error = nullptr);
// The text OpenRegularFile gives for a path that is not a regular file.
std::string NotRegularFileText(const std::string& path);

// Reads a whole file; nullopt when it cannot be read, is not a regular file
// or exceeds maxSize (*error then says which).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                      std::uint64_t maxSize = UINT64_MAX,
                                                      std::string* error = nullptr);
std::optional<std::string> ReadFileText(const std::string& path, std::uint64_t maxSize = UINT64_MAX,
                                        std::string* error = nullptr);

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
// The same, but the caller does not wait for the disk: the new contents are
// in place when it returns, and a thread of their own syncs them
// (SyncLater). For small files written often from the user's thread.
bool WriteFileAtomicSyncLater(const std::string& path, const void* data, std::size_t size,
                              unsigned newFileMode);
// Where an atomic write of path renames its temporary file: path itself, or
// the file a symbolic link at path leads to (followed to the end), so a
// linked file stays a link and its target is replaced.
std::string ReplaceTargetOf(const std::string& path);

// The program's private folders of this user, made mode 0700 when missing.
// An existing one is used only when it is a real folder (not a symbolic
// link) owned by this user with mode 0700; otherwise the result is "" and
// *error names the folder and the cause. Paths end with '/'.
//   RuntimeFolder: $XDG_RUNTIME_DIR/quorbit5/ when that folder is this
//     user's, else /tmp/quorbit5-<uid>/ (locks and other small files).
//   PrivateTempFolder: <TempFolder()>QuorbitTemp-<uid>/ (trace caches).
std::string RuntimeFolder(std::string* error = nullptr);
std::string PrivateTempFolder(std::string* error = nullptr);
// The private folder name under parent, made and checked as above.
std::string PrivateFolderIn(const std::string& parent, const std::string& name, std::string* error = nullptr);
// Tests put the /tmp of RuntimeFolder elsewhere ("" restores it).
void SetRuntimeBaseForTesting(const std::string& folder);

} // namespace plat
