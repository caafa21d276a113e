#pragma once
// The search setup of one bus type, sampling mode and view type: named
// search patterns, the search options, the packet-class selection sets and
// the external inputs' names. It encodes its enabled patterns into the
// search block that the trace's search worker or the instrument walks.
//
// Search block (u32 little-endian words): start position at 0, wrap at 4,
// direction (1 backward) at 8, stream direction at 12, the four selection
// words at 16 (selection search), the block's pattern count n at 32, eight
// header words at 36 (pattern i's packet type; PCI Express host search:
// | (second code word & 0xF8) << 22 | direction << 30), then per pattern
// (instrument on PCI Express: the first and second code word) planes x
// words u32 pattern words.

#include "model/FieldTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CModelDefinition;
class CSearchEventPattern;
class CSearchField;

namespace plat {
class Archive;
}

class CSearchSetup {
public:
    // What loading a setup record did.
    enum LoadResult : int { kLoaded = 0, kWrongBus = 1, kWrongSamplingMode = 2 };
    static constexpr const char* kWrongBusText = "Search pattern not for current bus!";
    static constexpr const char* kWrongSamplingModeText = "Search pattern not for current sampling mode!";
    static constexpr std::uint32_t kVersion = 4;
    static constexpr std::size_t kHeadSize = 68;
    static constexpr int kMaxBlockPatterns = 8;
    static constexpr int kPacketTypeSlots = 41;

    CSearchSetup();
    CSearchSetup(const CSearchSetup&) = delete;
    CSearchSetup& operator=(const CSearchSetup&) = delete;
    virtual ~CSearchSetup();

    // Binds the registered model of the bus type and makes the default
    // patterns. columns: one list for a parallel bus (element 0), or one
    // list per PCI Express packet type (index = packet type, up to 41).
    void Init(int busType, int samplingMode, const std::vector<CFieldDefinitionArray>& columns, bool waveform,
              std::uint32_t capabilities);
    bool Matches(int busType, int samplingMode, bool waveform) const;

    // The setup record. Storing never fails. Loading parses the whole record
    // first: an unknown version at any level or a short archive throws
    // plat::ArchiveError; a record for another bus or sampling mode is read
    // to its end and refused; either way the setup is unchanged.
    LoadResult Serialize(plat::Archive& ar);
    // The contents a loaded setup took, moved over this one (the frame's
    // merge); the external input names stay.
    void TakeContents(CSearchSetup& other);

    int GetPatternCount() const { return static_cast<int>(patterns_.size()); }
    CSearchEventPattern* GetPattern(int index) const;
    CSearchField* GetField(int pattern, int field) const;
    // These three throw std::out_of_range for a bad index.
    const std::string& GetPatternName(int index) const;
    bool IsPatternEnabled(int index) const;
    void SetPatternEnabled(int index, bool enabled);
    bool InsertPattern(int index, const std::string& name, int packetType);
    bool RenamePattern(int index, const std::string& name);
    bool RemovePattern(int index);
    void RemoveAllPatterns();

    bool InsertFieldInAll(int index, CFieldDefinition* column);
    bool RemoveFieldFromAll(int index);
    bool MoveFieldInAll(int from, int to);

    bool IsPatternSelected(int set, int bit) const;
    void SetPatternSelected(int set, int bit, bool selected);
    const std::vector<std::uint32_t>& GetSelectionSets() const { return selectionSets_; }

    int GetSearchDirection() const { return searchDirection_; }
    void SetSearchDirection(int v) { searchDirection_ = v; }
    int GetStreamDirection() const { return streamDirection_; }
    void SetStreamDirection(int v) { streamDirection_ = v; }
    int GetStartFrom() const { return startFrom_; }
    void SetStartFrom(int v) { startFrom_ = v; }
    int GetWrapAround() const { return wrapAround_; }
    void SetWrapAround(int v) { wrapAround_ = v; }
    int GetUsePatterns() const { return usePatterns_; }
    void SetUsePatterns(int v) { usePatterns_ = v; }
    std::uint32_t GetCapabilities() const { return capabilities_; }
    CModelDefinition* GetModelDefinition() const { return model_; }
    // The model's bus type, -1 without a model.
    int GetBusType() const;
    int GetSamplingMode() const { return samplingMode_; }
    int GetViewType() const { return viewType_; }
    const std::string& GetName() const { return name_; }

    void SetExtInputName(int index, const std::string& name);
    const std::vector<std::string>& GetExtInputNames() const { return extInputNames_; }
    std::string ExpandExtFieldName(const std::string& name) const;

    // The search block of the first (at most 8) enabled patterns, head
    // included; the caller fills start, wrap and direction.
    std::vector<std::uint8_t> BuildSearchPatterns(bool hostSearch) const;

private:
    bool NameTaken(const std::string& name, int except) const;
    void BindAll();

    std::uint32_t capabilities_ = 0;
    std::vector<std::uint32_t> selectionSets_ = std::vector<std::uint32_t>(4, 0);
    int searchDirection_ = 0;
    int streamDirection_ = 2;
    int startFrom_ = 0;
    int wrapAround_ = 0;
    int usePatterns_ = 1;
    std::vector<std::string> extInputNames_;
    std::vector<std::unique_ptr<CSearchEventPattern>> patterns_;
    CModelDefinition* model_ = nullptr;   // borrowed from the model registry
    int samplingMode_ = 0;
    int viewType_ = 2;
    std::string name_ = "SearchSubSetup";
};
