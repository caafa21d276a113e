// The serial trace cache's run information, file names and mnemonics (kept
// for the tail).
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

// The three words are copied out, but the setup is handed back as a pointer into the reader's
// tail. The caller does not own it, and a later SetRunInfo with a setup changes what it points to.
CSetup* CSerialTraceCache::GetRunInfo(std::uint32_t& subSetup, std::uint32_t& sequencer, std::uint32_t& eventsValue)
{
    // The mutex is recursive, so a caller that already holds viewLock_ can call in here without
    // blocking itself.
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CSerialTraceTail& tail = reader_.GetTail();
    subSetup = tail.runWord1;
    sequencer = tail.runWord2;
    eventsValue = tail.runWord3;
    return &tail.setup;
}

void CSerialTraceCache::SetRunInfo(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer,
                                   std::uint32_t eventsValue)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CSerialTraceTail& tail = reader_.GetTail();
    // A null setup keeps the one already in the tail; the three words below are replaced either
    // way.
    if (setup)
        tail.setup = *setup;
    tail.runWord1 = subSetup;
    tail.runWord2 = sequencer;
    tail.runWord3 = eventsValue;
}

void CSerialTraceCache::GetFileNames(std::string& first, std::string& second)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    // Both names are copied under one lock, so they come from the same SetFileNames call and are
    // never half of an old pair.
    first = reader_.GetTail().fileName1;
    second = reader_.GetTail().fileName2;
}

void CSerialTraceCache::SetFileNames(const std::string& first, const std::string& second)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    reader_.GetTail().fileName1 = first;
    reader_.GetTail().fileName2 = second;
}

std::vector<CAddrMnemonic> CSerialTraceCache::GetFileMnemonics()
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    // The copy is made while the lock is held, so the caller can walk its own list without it.
    return reader_.GetTail().mnemonics;
}
