#pragma once
// The sub-setup stand-in of the sequencer fuzz targets: the four bus models
// registered as at program start, and eight event patterns.

#include "setup/CEventPattern.h"
#include "setup/sequencer/ISequencerOwner.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "tests/support/BusModels.h"

#include <memory>
#include <string>
#include <vector>

namespace qbfuzz {

inline const int kBusTypes[] = {0, 1, 3, 100};

// The conversions' warnings are expected for most inputs: dropped.
class SilentPrompt : public ISequencerPrompt {
public:
    void Warning(const std::string&, const std::string&) override {}
};

class SequencerOwner : public ISequencerOwner {
public:
    explicit SequencerOwner(int bus) : bus_(bus)
    {
        qbtest::RegisterBusModels();
        static SilentPrompt silent;
        ISequencerPrompt::Install(&silent);
        for (const char* name : {"Anything", "A", "B", "C", "D", "E", "F", "G"}) {
            owned_.push_back(std::make_unique<CEventPattern>());
            owned_.back()->SetName(name);
            events_.push_back(owned_.back().get());
        }
    }
    int GetBusType() const override { return bus_; }
    int GetSamplingMode() const override { return 0; }
    const std::vector<CEventPattern*>* GetEventPatterns() const override { return &events_; }

private:
    int bus_;
    std::vector<std::unique_ptr<CEventPattern>> owned_;
    std::vector<CEventPattern*> events_;
};

} // namespace qbfuzz
