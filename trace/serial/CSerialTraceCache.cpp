#include "trace/serial/CSerialTraceCache.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/CTracePageCache.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

// The cache's life and what every part of it uses; the upload, the opening
// of a file, the packets, the lanes, the columns, the bookmarks and the run
// information have files of their own (CSerialTraceCache*.cpp).

CSerialTraceCache::CSerialTraceCache() : CTraceCacheWorker("qb-serial-cache")
{
    SetProgress(0, 511);
}

CSerialTraceCache::~CSerialTraceCache()
{
    Shutdown();
}

bool CSerialTraceCache::Refuse(std::string text)
{
    SetErrorText(std::move(text));
    return false;
}

CSerialTraceFileHeader CSerialTraceCache::GetHeader()
{
    const auto guard = LockForView();
    return reader_.GetHeader();
}

std::string CSerialTraceCache::GetPath()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return path_;
}

std::uint32_t CSerialTraceCache::GetBlockCount()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    return static_cast<std::uint32_t>(reader_.GetBlocks().size());
}

void CSerialTraceCache::ReleaseTrace()
{
    std::lock_guard<std::recursive_mutex> guard(fileLock_);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    blocks_.reset();
    laneView_.Reset();
    const std::string path = path_;
    reader_.Close();
    cacheFile_.reset();
    for (auto& set : reader_.GetTail().columns)
        set.Clear();
    model_ = nullptr;
    RemoveTemporaryFile(path);
}
