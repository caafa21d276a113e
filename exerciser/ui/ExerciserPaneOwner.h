#pragma once
// What the command input pane tells the window around it after every
// status change: the status record for the command windows, the execute
// LED and the bus, target and DMA indicators. The exerciser frame is the
// owner; tests pass a double.

#include "exerciser/ExerciserStateBlock.h"

#include <cstdint>
#include <string>

struct ExerciserPaneStatus {
    std::uint32_t currentCommand = 0;
    bool previous = false, same = false, next = false, quit = false;
    bool ready = false;
    std::uint32_t dma1 = 0, dma2 = 0;   // state words at 8 and 40
    bool newAddress = false, newValue = false;
    std::string addressText, valueText;
    bool refresh = false;               // the configuration changed
};

class IExerciserPaneOwner {
public:
    virtual ~IExerciserPaneOwner() = default;
    virtual void SetExerciserStatus(const ExerciserPaneStatus& status) = 0;
    // 0 executing, 1 idle, 2 no exerciser.
    virtual void SetActivityIndicator(int state) = 0;
    // The interrupt, target and DMA panes from the status record.
    virtual void UpdateIndicators(const ExerciserStatus_T& status) = 0;
};
