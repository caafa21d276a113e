#pragma once
// The rules of the dialogs that edit the field values that do not fit in a
// cell: the condition word of a mnemonic conditions field (64 bits, two
// 32-bit words) and the payload rows (at most 64 DWORDs, each edited with
// a mask built from its text).

#include <array>
#include <cstdint>
#include <string>

namespace setup {

inline constexpr int kMaxConditions = 64;
inline constexpr int kMaxPayloadDwords = 64;

// Low word [0] for bits 0 to 31, high word [1] for 32 to 63; bits past 63 do nothing.
void SetConditionBit(std::array<std::uint32_t, 2>& word, int bit, bool on);
bool GetConditionBit(const std::array<std::uint32_t, 2>& word, int bit);
std::uint64_t ConditionWordValue(const std::array<std::uint32_t, 2>& word);
std::array<std::uint32_t, 2> ConditionWordFromValue(std::uint64_t value);

// The payload rows a dialog shows for a field of that many DWORDs (0 to 64).
int PayloadRowCount(int dwords);
// The edit mask of a payload cell's text: every "(" begins a nibble group
// "(BBBB)", every other character an "X".
std::string PayloadEditMask(const std::string& text);
// The settings section of a dialog named after a field: "%", "\\" and "/"
// are written %25, %5C and %2F, so that no name reaches another section.
std::string FieldDialogSection(const std::string& fieldName);
// The text of a row cleared with the Delete key.
inline constexpr const char* kPayloadClearedText = "xxxxxxxx";

} // namespace setup
