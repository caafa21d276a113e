#pragma once
// Notifications of the trace objects, their cache workers and their jobs.
// They travel on the program's message bus; the numbers are fixed.
//
// Texts (error texts of a failed load, save or search) travel as the
// message's text, result lists as its data; both belong to the receiver.
// Messages meant for a trace's view carry a CTraceMessageTag in their data,
// so that each view takes only its own trace's messages.

#include "platform/MessageBus.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr std::uint32_t WM_TRACE_READY = plat::WM_APP + 0x1F4;          // 33268, to the view
constexpr std::uint32_t WM_TRACE_BLOCK_CACHED = plat::WM_APP + 0x1F5;   // 33269, to the view
constexpr std::uint32_t WM_TRACE_LOAD_PROGRESS = plat::WM_APP + 0x1F6;  // 33270, wParam percent
constexpr std::uint32_t WM_TRACE_LOADED = plat::WM_APP + 0x1F7;         // 33271
constexpr std::uint32_t WM_TRACE_EMPTY = plat::WM_APP + 0x1F8;          // 33272
constexpr std::uint32_t WM_TRACE_LOAD_FAILED = plat::WM_APP + 0x1F9;    // 33273, lParam 1 opening a file
constexpr std::uint32_t WM_TRACE_LOAD_ABORTED = plat::WM_APP + 0x1FA;   // 33274
constexpr std::uint32_t WM_TRACE_SAVE_DONE = plat::WM_APP + 0x1FB;      // 33275
constexpr std::uint32_t WM_TRACE_SAVE_FAILED = plat::WM_APP + 0x1FC;    // 33276
constexpr std::uint32_t WM_TRACE_SAVE_ABORTED = plat::WM_APP + 0x1FD;   // 33277
constexpr std::uint32_t WM_TRACE_SAVE_PROGRESS = plat::WM_APP + 0x1FE;  // 33278
constexpr std::uint32_t WM_TRACE_SEARCH_RESULT = plat::WM_APP + 0x1FF;  // 33279, data: the result list
constexpr std::uint32_t WM_TRACE_SEARCH_DONE = plat::WM_APP + 0x200;    // 33280
constexpr std::uint32_t WM_TRACE_EDGE_RESULT = plat::WM_APP + 0x201;    // 33281
constexpr std::uint32_t WM_TRACE_COMPARE_RESULT = plat::WM_APP + 0x202; // 33282
constexpr std::uint32_t WM_TRACE_SEARCH_FAILED = plat::WM_APP + 0x203;  // 33283
constexpr std::uint32_t WM_TRACE_SEARCH_ABORTED = plat::WM_APP + 0x204; // 33284
constexpr std::uint32_t WM_TRACE_SEARCH_PROGRESS = plat::WM_APP + 0x205;// 33285

// The data of a message for one trace's view (or search window): the
// trace's program-wide number and the receiver that asked (a search window;
// null for the document's current view).
struct CTraceMessageTag {
    virtual ~CTraceMessageTag() = default;
    std::uint64_t traceId = 0;
    const void* receiver = nullptr;
};

// The data of WM_TRACE_SEARCH_RESULT: the results, the wrap index last.
struct CTraceSearchResults : CTraceMessageTag {
    std::vector<std::uint32_t> results;
};

namespace tracemessage_detail {
// Owns the tag of a trace message's data. Only data made by
// MakeTraceMessageData has this owner, so a receiver tells a tag from any
// other data a bus message may carry under the same number.
struct TagOwner {
    std::shared_ptr<const CTraceMessageTag> tag;
    void operator()(const void*) { tag.reset(); }
};
} // namespace tracemessage_detail

// The data of a trace message (posters convert through this).
template <class T>
std::shared_ptr<void> MakeTraceMessageData(std::shared_ptr<T> data)
{
    std::shared_ptr<const CTraceMessageTag> tag = std::move(data);
    if (!tag)
        return nullptr;
    void* at = const_cast<CTraceMessageTag*>(tag.get());
    return std::shared_ptr<void>(at, tracemessage_detail::TagOwner{std::move(tag)});
}

// The tag of a bus message; null when its data is none or is no tag.
inline const CTraceMessageTag* TraceMessageTagOf(const plat::BusMessage& message)
{
    const auto* owner = std::get_deleter<tracemessage_detail::TagOwner>(message.data);
    return owner ? owner->tag.get() : nullptr;
}

// The result list of a WM_TRACE_SEARCH_RESULT; null when its data is none.
inline const CTraceSearchResults* TraceSearchResultsOf(const plat::BusMessage& message)
{
    return dynamic_cast<const CTraceSearchResults*>(TraceMessageTagOf(message));
}
