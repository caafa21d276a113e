#pragma once
// One master command page of the PCI, PCI-X and host exerciser (Display,
// Modify, Write, Fill, DMA, Test, Compare, Cycle Sequence, Exercise,
// Special, Intack, Load Memory, Save Memory): the controls 1601-1644, the
// rules that keep them consistent, the shortest command line on Execute and
// the answers while an interactive command runs.

#include "exerciser/pages/MasterPageTables.h"
#include "exerciser/pages/MemoryFileHeader.h"
#include "exerciser/pages/PageModel.h"

#include <functional>

namespace exer::pages {

// The bus the rules read: bus type of the hardware record and host mode.
struct MasterBus {
    int busType = 0;
    bool host = false;
};

class MasterPage : public PageModel {
public:
    MasterPage(const MasterPageDescriptor& descriptor, const MasterPageDefaults& defaults, bool allow8, bool addr64,
               bool smallMemory);

    // Where the rules read the bus from (the hardware record); without one
    // the bus given here.
    void SetBusSource(std::function<MasterBus()> source) { bus_ = std::move(source); }
    void SetFileReader(FileHeadReader reader) { reader_ = std::move(reader); }

    const MasterPageDescriptor& GetDescriptor() const { return descriptor_; }
    std::uint32_t Kind() const { return descriptor_.kind; }
    std::uint32_t LocalMemorySize() const { return localSize_; }

    // Builds the page (the dialog's first showing): lists, defaults, rules.
    void OnInitDialog();
    bool Initialised() const { return initialised_; }

    void SelectDmaChannel(int channel);
    void SetInteractiveState(bool addressPrompt, bool valuePrompt, const std::string& addressText,
                             const std::string& valueText, bool interactive);
    bool Interactive() const { return interactive_; }

    void OnExecute();
    void OnQuit();
    void OnNext() { Step(525, " "); }
    void OnSame() { Step(524, " "); }
    void OnPrev() { Step(526, " "); }

    // PageModel
    void OnKillFocus(int id) override;
    void OnSelChange(int id) override;
    void OnTextChanged(int id) override;
    void OnCommand(int command) override;
    void OnReturnKey(int id) override;

    // The rules, each reading the controls first and writing them back.
    void OnSelAddressSpace();
    void OnSelReadCommand();
    void OnSelDataSize();
    void OnSelOutputType();
    void OnKillFocusBurstLength();
    void OnKillFocusStartAddress();
    void OnKillFocusEndAddress();
    void OnKillFocusLocalAddress();
    void OnKillFocusDeviceNo();
    void OnKillFocusFunctionNo();
    void OnKillFocusRegisterNo();
    void OnKillFocusEndRegisterNo();
    void OnChangeFileName();

private:
    // The values the page keeps (the controls hold what the window shows).
    struct Values {
        int space = 0, read = 0, write = 0, channel = 0, srcInc = 0, startDma = 0, dstInc = 0, size = 0, output = 0;
        std::string start, end, local, value, file, bus, device, function, reg, endReg;
        std::uint32_t burst = 0, repeat = 0;
    };

    MasterBus Bus() const;
    bool Host() const { return Bus().host; }
    bool Hidden(int id) const { return descriptor_.State(id) == kStateHidden; }
    bool IsCaseA() const;
    bool ConfigByNumber() const;
    int SizeBytes() const;                  // D
    int SizeIndexOf(int bytes) const;       // the list index of a size
    int AddressDigits() const { return addr64_ ? 16 : 8; }
    const char* List(MasterList slot) const { return descriptor_.lists[slot]; }

    bool Read();     // UpdateData(TRUE); false when a decimal edit stopped it
    void Write();    // UpdateData(FALSE)
    void Limit(int id, int limit);
    void CutText(std::string& text, int id);
    void ApplyDescriptorStates(bool keepDisabled);
    void RefillSizeList(const char* list);

    // The rules on the values, without reading or writing the controls.
    void AddressSpaceRule();
    void ReadCommandRule();
    void DataSizeRule();
    void OutputTypeRule();
    void BurstRule();
    void StartRule();
    void EndRule();
    void LocalRule();
    void RegisterRule(bool endRegister);
    void AfterDataSize(int bytes);

    std::string BuildLine();

    MasterPageDescriptor descriptor_;
    const MasterPageDefaults& defaults_;
    bool allow8_;
    bool addr64_;
    std::uint32_t localSize_;
    Values v_;
    std::uint64_t startNum_ = 0, valueNum_ = 0;
    std::uint32_t regNum_ = 0;
    bool interactive_ = false;
    bool initialised_ = false;
    std::string lastFile_;
    std::function<MasterBus()> bus_;
    FileHeadReader reader_ = ReadFileHead;
};

} // namespace exer::pages
