/*
 * Declares the tables and the page model behind the local memory commands. A page is built from
 * one descriptor and one set of defaults, then OnInitDialog fills its controls before any events
 * or prompts are handled. The memory size bounds the addresses through Mask and can change while
 * the page exists.
 */
#pragma once
// One local memory command page (Display, Modify, Fill, Copy, Load Memory,
// Save Memory): controls 1645-1658, the address and file rules, the "ld",
// "lm", "lf", "lc", "ll" and "ls" lines and the interactive answers.

#include "exerciser/pages/MemoryFileHeader.h"
#include "exerciser/pages/PageModel.h"

#include <array>

namespace exer::pages {

// kLocalKindCount stays last, as it sizes the descriptor and defaults tables.
enum LocalKind : std::uint32_t {
    kLocalDisplay = 0, kLocalModify, kLocalFill, kLocalCopy, kLocalLoadMemory, kLocalSaveMemory, kLocalKindCount
};

inline constexpr int kLocalFirstControl = 1645, kLocalLastControl = 1658;

struct LocalPageDescriptor {
    std::uint32_t kind;
    const char* title;
    std::array<std::uint32_t, 14> states;   // 1645-1658: 0 shown, 1 hidden, 2 shown but disabled
    const char* sizes;                      // data size list, or null
    const char* outputs;                    // output type list, or null
    const char* command;
};

struct LocalPageDefaults {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t destination = 0;
    // Counted in bytes, whereas output below is an index into the output list.
    std::uint32_t dataSize = 4;
    std::uint32_t output = 0;
    std::uint64_t value = 0;
    const char* file = "";
};

const std::array<LocalPageDescriptor, kLocalKindCount>& LocalDescriptors();
const std::array<LocalPageDefaults, kLocalKindCount>& LocalDefaults();

// Both are powers of two, which Mask relies on.
inline constexpr std::uint32_t kBoardLocalMemory = 0x800000, kSmallLocalMemory = 8192;

class LocalPage : public PageModel {
public:
    LocalPage(const LocalPageDescriptor& descriptor, const LocalPageDefaults& defaults, bool smallMemory);

    // An empty reader switches off the range lookup in FileRule.
    void SetFileReader(FileHeadReader reader) { reader_ = std::move(reader); }
    std::uint32_t Kind() const { return descriptor_.kind; }
    const LocalPageDescriptor& GetDescriptor() const { return descriptor_; }

    void OnInitDialog();
    void SetBoardMemory(bool small) { SetMemorySize(small ? kSmallLocalMemory : kBoardLocalMemory); }
    void SetMemorySize(std::uint32_t bytes);
    std::uint32_t MemorySize() const { return size_; }

    void SetInteractive(bool addressShown, bool valueShown, const std::string& addressText,
                        const std::string& valueText, bool interactive);
    bool Interactive() const { return interactive_; }
    void OnExecute();

    // PageModel
    void OnKillFocus(int id) override;
    void OnSelChange(int id) override;
    void OnTextChanged(int id) override;
    void OnCommand(int command) override;
    void OnReturnKey(int id) override;

private:
    // Asks the descriptor, not the control, so a field shown for a prompt still counts as hidden.
    bool Hidden(int id) const { return descriptor_.states[static_cast<std::size_t>(id - kLocalFirstControl)] == 1; }
    void ApplyStates();
    void ApplyAddressLimits();
    int SizeBytes() const;
    void DataSizeRule();
    void OutputTypeRule();
    void StartRule();
    void EndRule();
    void FileRule();
    // 0x2000 bytes give 0x1FFF. A size of 0 gives 0, since subtracting 1 would wrap to FFFFFFFF
    // and admit any 32-bit address.
    std::uint64_t Mask() const { return size_ ? size_ - 1 : 0; }

    LocalPageDescriptor descriptor_;
    // Held by reference, so the defaults must outlive the page; the descriptor is copied.
    const LocalPageDefaults& defaults_;
    std::uint32_t size_;
    bool interactive_ = false;
    std::string lastFile_;
    FileHeadReader reader_ = ReadFileHead;
};

} // namespace exer::pages
