#include "trace/CTraceJob.h"

#include "trace/CTraceCacheWorker.h"
#include "trace/TraceMessages.h"

#include <memory>

void CTraceJob::PostSearchEnd(CTraceCacheWorker& worker, std::uint32_t message, bool failed, const std::string& error,
                              std::size_t count) const
{
    if (IsAborted())
        worker.PostTraceMessage(WM_TRACE_SEARCH_ABORTED);
    else if (failed)
        worker.PostTraceMessage(WM_TRACE_SEARCH_FAILED, 0, 0,
                                error.empty() ? nullptr : std::make_unique<std::string>(error));
    else
        worker.PostTraceMessage(message, 0, static_cast<std::intptr_t>(count));
}
