#pragma once
// One master command page of the VME exerciser (Display, Modify, Write,
// Fill, DMA, Test, Compare, Cycle Sequence, Exercise, Load Memory, Save
// Memory): controls 1873-1900, the address modifier that fixes the address
// width, block transfers and 64-bit data, the rules, the shortest line on
// Execute and the interactive answers.

#include "exerciser/pages/MemoryFileHeader.h"
#include "exerciser/pages/PageModel.h"

#include <array>
#include <cstdint>

namespace exer::pages {

struct VmeAddressModifier {
    std::uint32_t code;
    std::uint32_t bits;
    bool data64;
    const char* mnemonic;
};

// Table 0 (all 30 rows), 1 (without the broadcast rows) or 2 (single cycles).
std::size_t VmeModifierCount(int table);
const VmeAddressModifier& VmeModifierAt(int table, std::size_t index);
// A row as its list shows it: "A32sD - 0Dxx", "A32D64_2eSST - 2011".
std::string VmeModifierText(const VmeAddressModifier& row);

struct VmeLookup {
    std::uint32_t code = 0;
    const char* mnemonic = "";
    std::uint32_t bits = 0;
    bool data64 = false;
    bool block = false;   // the result: block transfers allowed
};
// With code -1 the row at index (past the end: A32sD, and index set to it);
// otherwise the row of the code (unknown: A32sD) with index set to it.
VmeLookup LookupAddressModifier(std::int64_t code, int& index, int table);

enum VmeKind : std::uint32_t {
    kVmeDisplay = 0, kVmeModify, kVmeWrite, kVmeFill, kVmeDma, kVmeTest, kVmeCompare, kVmeCycleSequence,
    kVmeExercise, kVmeLoadMemory, kVmeSaveMemory, kVmeKindCount
};
inline constexpr int kVmeFirstControl = 1873, kVmeLastControl = 1900;

struct VmeMasterPageDescriptor {
    std::uint32_t kind;
    const char* title;
    std::array<std::uint32_t, 28> states;
    std::array<const char*, 3> labels;   // 1875, 1879, 1883
    int table;
    const char* direction;               // 1878
    const char* startDma;                // 1882
    const char* sizes;                   // 1889
    const char* outputs;                 // 1891
    std::uint32_t State(int id) const { return states[static_cast<std::size_t>(id - kVmeFirstControl)]; }
};

struct VmeMasterPageDefaults {
    std::uint32_t modifier = 0x0D;
    std::uint64_t start = 0;
    std::uint32_t direction = 0;
    std::uint64_t end = 0;
    std::uint32_t startDma = 0;
    std::uint64_t local = 0;
    std::uint32_t block = 1;
    std::uint32_t dataSize = 4;
    std::uint32_t output = 0;
    std::uint64_t value = 0;
    std::uint32_t repeat = 1;
    std::uint32_t slave = 0x3FFFFE;
    const char* file = "";
};

const std::array<VmeMasterPageDescriptor, kVmeKindCount>& VmeMasterDescriptors();
const std::array<VmeMasterPageDefaults, kVmeKindCount>& VmeMasterDefaults();

class VmeMasterPage : public PageModel {
public:
    VmeMasterPage(const VmeMasterPageDescriptor& descriptor, const VmeMasterPageDefaults& defaults);

    void SetFileReader(FileHeadReader reader) { reader_ = std::move(reader); }
    const VmeMasterPageDescriptor& GetDescriptor() const { return descriptor_; }
    std::uint32_t Kind() const { return descriptor_.kind; }

    void OnInitDialog();
    void SetInteractiveState(bool addressPrompt, bool valuePrompt, const std::string& addressText,
                             const std::string& valueText, bool interactive);
    void OnExecute();

    void OnKillFocus(int id) override;
    void OnSelChange(int id) override;
    void OnTextChanged(int id) override;
    void OnCommand(int command) override;
    void OnReturnKey(int id) override;

private:
    struct Values {
        int modifier = 0, direction = 0, startDma = 0, size = 0, output = 0;
        std::string start, end, local, value, slave, file;
        std::uint32_t block = 1, repeat = 1;
    };
    bool Hidden(int id) const { return descriptor_.State(id) == 1; }
    bool Read();
    void Write();
    void ApplyStates();
    VmeLookup Row() const;
    bool Sst() const { return Row().code > 0x1FFF; }
    bool Broadcast() const { return Row().code >= 0x2021; }
    int SizeBytes() const;
    int Width() const { return static_cast<int>(Row().bits / 4); }
    std::uint64_t Align(std::uint64_t a) const;
    std::uint64_t AlignEnd(std::uint64_t a) const;
    void Cut(int id, std::string& text);

    void ModifierRule();
    void DirectionRule();
    void DataSizeRule();
    void BlockRule();
    void StartRule();
    void EndRule();
    void LocalRule();
    void OutputRule();
    void FileRule();
    std::string BuildLine();

    VmeMasterPageDescriptor descriptor_;
    const VmeMasterPageDefaults& defaults_;
    Values v_;
    std::uint64_t startNum_ = 0, valueNum_ = 0;
    bool interactive_ = false;
    std::string lastFile_;
    std::uint32_t localSize_ = 0x800000;
    FileHeadReader reader_ = ReadFileHead;
};

} // namespace exer::pages
