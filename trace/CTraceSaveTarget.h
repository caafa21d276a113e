#pragma once
// The new file of a save: written under a temporary name beside the
// destination (beside a symbolic link's target, so the link stays a link)
// and renamed over it only once complete, so a failed or cancelled save
// leaves an existing destination as it was. Shared by the save jobs of
// both trace kinds.

#include <string>

class CTraceFile;

class CTraceSaveTarget {
public:
    CTraceSaveTarget() = default;
    CTraceSaveTarget(const CTraceSaveTarget&) = delete;
    CTraceSaveTarget& operator=(const CTraceSaveTarget&) = delete;
    ~CTraceSaveTarget() { Drop(); }

    // Creates the temporary file and attaches it to file (read and write,
    // compressed). With cloneFrom, the new file first tries to share that
    // file's blocks (a reflink); *cloned tells whether it did. False with
    // the text in error.
    bool Create(const std::string& destination, CTraceFile& file, std::string& error,
                const std::string* cloneFrom = nullptr, bool* cloned = nullptr);
    // Flushes and closes the file; false with its text.
    static bool Close(CTraceFile& file, std::string& error);
    // Renames the closed file over the destination (the folder synced).
    bool Commit(std::string& error);
    // Removes a temporary file not committed.
    void Drop();
    bool IsCreated() const { return !temp_.empty(); }

private:
    std::string destination_;
    std::string temp_;     // the new file until it is renamed
    std::string target_;   // what it replaces
};
