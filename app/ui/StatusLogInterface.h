#pragma once
// What the main frame needs of the status log pane.

#include "comm/WdSystemMemory.h"

#include <string>

class IStatusLog {
public:
    virtual ~IStatusLog() = default;
    // A time-stamped line: kind 1 information (blue), 2 error (red), else default.
    virtual void AddMessage(int kind, const std::string& text) = 0;
    virtual void SetCurrentStatus(int line, int kind, const std::string& text) = 0;
    virtual void SetModuleIndicator(int index, unsigned bitmapId) = 0;
    virtual bool GetMoveToTop() const = 0;
    // The host memory window of the exerciser's PC memory target.
    virtual void SetPcMemoryTarget(WdSystemMemory_T memory) = 0;
};
