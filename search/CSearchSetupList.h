#pragma once
// The main frame's search setups: one per bus type, sampling mode and view
// type, created on demand for a trace view or by a pattern file, kept for
// the program's lifetime, and filed as a count and keyed setup records.

#include "model/FieldTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSearchSetup;

namespace plat {
class Archive;
}

class CSearchSetupList {
public:
    // External inputs named for a parallel-bus trace view and a serial one.
    static constexpr int kParallelExtInputs = 16;
    static constexpr int kSerialExtInputs = 6;

    CSearchSetupList();
    CSearchSetupList(const CSearchSetupList&) = delete;
    CSearchSetupList& operator=(const CSearchSetupList&) = delete;
    ~CSearchSetupList();

    // The board capability word new setups are made with.
    void SetCapabilities(std::uint32_t capabilities) { capabilities_ = capabilities; }

    // The first setup that matches; none and create set: a new one made
    // with the view's search fields (see CSearchSetup::Init) and appended.
    // Found or new, the setup takes the external input names: 16 for a
    // parallel-bus view, 6 for a serial one (missing names empty).
    CSearchSetup* GetSearchSetup(int busType, int samplingMode, bool waveform, bool serial, bool create,
                                 const std::vector<CFieldDefinitionArray>& fields,
                                 const std::vector<std::string>& extInputNames);
    CSearchSetup* Find(int busType, int samplingMode, bool waveform) const;
    int GetSearchSetupCount() const { return static_cast<int>(setups_.size()); }
    CSearchSetup* GetSetupAt(int index) const;

    // Storing: the count, then per setup its bus type, sampling mode, view
    // type and record; only `one` (n = 1) when given. Loading reads and
    // parses every record before it merges any: a bad record (unknown
    // version, short archive, counts past the end) throws
    // plat::ArchiveError with nothing merged. A record refused for its bus
    // or sampling mode is skipped and its message appended to messages.
    void SerializeSearchSetups(plat::Archive& ar, std::vector<std::string>* messages = nullptr,
                               const CSearchSetup* one = nullptr);

private:
    std::uint32_t capabilities_ = 0;
    std::vector<std::unique_ptr<CSearchSetup>> setups_;
};
