#pragma once
// The thread that builds the trace index of the XMC trace memory.

#include "plugins/framework/AbstractThread.h"

namespace sim {

class CXmcTraceMemory;

class CXmcAnalyzerGenerateTables : public CAbstractThread {
public:
    explicit CXmcAnalyzerGenerateTables(CXmcTraceMemory* memory) : memory_(memory) {}
    ~CXmcAnalyzerGenerateTables() override;

    const char* GetName() const override { return "XmcAnalyzerGenerateTables"; }
    int Run() override;
    // The build polls this request, so the thread ends at once.
    void RequestStop() override;

private:
    CXmcTraceMemory* memory_;
};

} // namespace sim
