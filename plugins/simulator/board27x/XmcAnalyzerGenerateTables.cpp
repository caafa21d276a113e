#include "plugins/simulator/board27x/XmcAnalyzerGenerateTables.h"

#include "plugins/simulator/board27x/XmcTraceMemory.h"

namespace sim {

CXmcAnalyzerGenerateTables::~CXmcAnalyzerGenerateTables() = default;

int CXmcAnalyzerGenerateTables::Run()
{
    memory_->BuildIndex();
    return 0;
}

void CXmcAnalyzerGenerateTables::RequestStop() { memory_->RequestStop(); }

} // namespace sim
