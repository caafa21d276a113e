#include "trace/CTraceSaveTarget.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "trace/CTraceFile.h"
#include "trace/TraceSaveFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool CTraceSaveTarget::Create(const std::string& destination, CTraceFile& file, std::string& error,
                              const std::string* cloneFrom, bool* cloned)
{
    Drop();
    if (cloned)
        *cloned = false;
    if (destination.empty())
        return false;
    const std::string target = tracesave::SaveTargetOf(destination);
    std::string temp;
    const int fd = plat::CreateTempBeside(target, &temp, 0666);
    if (fd < 0) {
        error = plat::Format("Cannot create %s: %s", destination.c_str(), std::strerror(errno));
        return false;
    }
    destination_ = destination;
    temp_ = temp;
    target_ = target;
    if (cloneFrom && plat::CloneFileInto(*cloneFrom, fd) && cloned)
        *cloned = true;
    if (!file.Attach(fd, temp, CTraceFile::kReadWrite)) {
        error = file.GetErrorText();
        return false;
    }
    file.Compress();
    return true;
}

bool CTraceSaveTarget::Close(CTraceFile& file, std::string& error)
{
    if (!file.Flush()) {
        error = file.GetErrorText();
        return false;
    }
    file.Close();
    return true;
}

bool CTraceSaveTarget::Commit(std::string& error)
{
    if (temp_.empty())
        return false;
    if (!plat::AtomicReplace(temp_, target_)) {
        error = plat::Format("Cannot replace %s: %s", destination_.c_str(), std::strerror(errno));
        return false;
    }
    temp_.clear();
    return true;
}

void CTraceSaveTarget::Drop()
{
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}
