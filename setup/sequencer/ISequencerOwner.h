#pragma once
// What a sequencer needs of the sub-setup that owns it.

#include <vector>

class CEventPattern;

class ISequencerOwner {
public:
    virtual ~ISequencerOwner() = default;
    // 0 PCI, 1 PCI-X, 3 VME, 100 PCI Express.
    virtual int GetBusType() const = 0;
    virtual int GetSamplingMode() const = 0;
    // The sub-setup's event patterns in their order (names are looked up
    // here); null when it has none.
    virtual const std::vector<CEventPattern*>* GetEventPatterns() const = 0;
};
