#include "trace/CTraceSave.h"

#include "trace/CQBTrace.h"
#include "trace/CTraceCache.h"
#include "trace/TraceMessages.h"

#include <sys/stat.h>

CTraceSave::CTraceSave(CTraceCache& cache, const CTraceSaveRequest& request, std::vector<CAddrMnemonic> mnemonics)
    : cache_(cache), destination_(request.destination), sourcePath_(request.source), saveAs_(request.saveAs),
      first_(request.first), last_(request.last), binary_(request.binary), collapseMode_(request.collapseMode),
      groupMap_(request.groupMap), hasGroupMap_(!request.groupMap.empty()), mnemonics_(std::move(mnemonics))
{
}

CTraceSave::~CTraceSave() = default;

void CTraceSave::SetFreeSpaceProbe(FreeSpaceProbe) {}

bool CTraceSave::IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void CTraceSave::Run()
{
    if (ClaimEnd())
        cache_.PostTraceMessage(WM_TRACE_SAVE_FAILED);
}
