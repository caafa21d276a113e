// The serial trace cache's five bookmark sets and their comments.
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

bool CSerialTraceCache::GetBookmarks(std::uint32_t set, std::vector<std::uint32_t>& list,
                                     std::map<std::uint32_t, std::string>& texts)
{
    // Copies are made under the view lock, so the caller can use them after it is released. An
    // unknown set returns false and leaves both outputs as they were.
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return false;
    const CSerialTraceTail& tail = reader_.GetTail();
    list = tail.bookmarks[set];
    texts.clear();
    for (std::uint32_t index : list) {
        // Comments are keyed by packet index alone, one map for all sets. Only those of packets in
        // this set are copied, and a bookmark without a comment gets no entry in texts.
        auto it = tail.bookmarkComments.find(index);
        if (it != tail.bookmarkComments.end())
            texts[index] = it->second;
    }
    return true;
}

void CSerialTraceCache::AddBookmark(std::uint32_t set, std::uint32_t index, const std::string* text)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    CSerialTraceTail& tail = reader_.GetTail();
    auto& list = tail.bookmarks[set];
    // Finds the first entry above index, which keeps the list ascending and shows a duplicate just
    // before it. With {3, 7, 9}, adding 7 lands on 9, sees 7 before it and inserts nothing; adding
    // 8 goes in before 9. The begin test covers an empty list or a new smallest index.
    auto it = std::upper_bound(list.begin(), list.end(), index);
    if (it == list.begin() || *(it - 1) != index)
        list.insert(it, index);
    // Null keeps a comment already there, also when the bookmark itself existed.
    if (text)
        tail.bookmarkComments[index] = *text;
}

void CSerialTraceCache::RemoveBookmark(std::uint32_t set, std::uint32_t index)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    CSerialTraceTail& tail = reader_.GetTail();
    auto& list = tail.bookmarks[set];
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    tail.bookmarkComments.erase(index);
}

// Returns 1 when the bookmark was added, 0 when it was removed or the set is unknown; text matters
// only for adding.
int CSerialTraceCache::ToggleBookmark(std::uint32_t set, std::uint32_t index, const std::string* text)
{
    // Held over both the test and the change, so no other thread gets in between. The nested calls
    // lock it again, which needs the recursive mutex.
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return 0;
    const auto& list = reader_.GetTail().bookmarks[set];
    if (std::find(list.begin(), list.end(), index) != list.end()) {
        RemoveBookmark(set, index);
        return 0;
    }
    AddBookmark(set, index, text);
    return 1;
}

void CSerialTraceCache::SetBookmarks(std::uint32_t set, const std::vector<std::uint32_t>& list,
                                     const std::map<std::uint32_t, std::string>& texts)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    // Must come before the new entries go in, since it finds the comments to erase through the old
    // list.
    ClearBookmarks(set);
    CSerialTraceTail& tail = reader_.GetTail();
    for (std::uint32_t index : list) {
        // Appended in the order given, without sorting: callers must pass ascending indexes
        // without repeats, as AddBookmark's binary search relies on that.
        tail.bookmarks[set].push_back(index);
        auto it = texts.find(index);
        if (it != texts.end())
            tail.bookmarkComments[index] = it->second;
    }
}

void CSerialTraceCache::ClearBookmarks(std::uint32_t set)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    if (set >= serialfile::kBookmarkSets)
        return;
    CSerialTraceTail& tail = reader_.GetTail();
    // The list names the comments to erase, so it is emptied last.
    for (std::uint32_t index : tail.bookmarks[set])
        tail.bookmarkComments.erase(index);
    tail.bookmarks[set].clear();
}
