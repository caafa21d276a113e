#include "trace/CTraceSearch.h"

#include "trace/CQBTrace.h"
#include "trace/CTraceCache.h"
#include "trace/TraceMessages.h"

CTraceSearch::CTraceSearch(CTraceCache& cache, const CTraceSearchRequest& request,
                           std::vector<CAddrMnemonic> mnemonics)
    : cache_(cache), kind_(request.kind), block_(request.patterns), other_(request.other), offset_(request.offset),
      mnemonics_(std::move(mnemonics))
{
}

CTraceSearch::~CTraceSearch() = default;

void CTraceSearch::Run()
{
    cache_.PostTraceMessage(WM_TRACE_SEARCH_FAILED);
}
