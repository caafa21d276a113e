#pragma once
// The packet details pane's payload dump, without widgets: one text row per
// line (address, elements, text column) of a TLP payload under the pane's
// seven options, the automatic row length and the options' stored values.
//
// Bytes are never read past the ones given: the payload length in double
// words is limited to the bytes handed over, and a final 8-byte element of
// which only four bytes lie in the payload prints its missing half as
// blanks (hexadecimal and binary) or the whole element as blanks (decimal
// and floating forms).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace serialpayload {

// Data widths: 0 no data, 1/2/4/8-byte integers, 5 4-byte float, 6 8-byte float.
enum DataWidth : int { kNoData = 0, kInt1 = 1, kInt2 = 2, kInt4 = 3, kInt8 = 4, kFloat4 = 5, kFloat8 = 6 };
// Integer forms.
enum IntFormat : int { kHex = 0, kBinary = 1, kSigned = 2, kUnsigned = 3 };

struct Options {
    bool headerDataDecoded = true;   // "HeaderDataDecoded"
    int dataWidth = kInt4;           // "DataWidth", 0 to 6
    int intFormat = kHex;            // "IntFormat", 0 to 3
    int dataPerRow = 4;              // "NoOfDataPerRow": 0 automatic, else 1, 2, 4, ..., 64
    bool bigEndian = false;          // "BigEndian"
    bool showText = true;            // "ShowText"
    bool moveToTop = false;          // "MoveToTop"
    bool operator==(const Options&) const = default;
};

// The settings' names and defaults.
inline constexpr const char* kSection = "PacketDetails";
inline constexpr const char* kHeaderDataDecoded = "HeaderDataDecoded";
inline constexpr const char* kDataWidth = "DataWidth";
inline constexpr const char* kIntFormat = "IntFormat";
inline constexpr const char* kDataPerRow = "NoOfDataPerRow";
inline constexpr const char* kBigEndian = "BigEndian";
inline constexpr const char* kShowText = "ShowText";
inline constexpr const char* kMoveToTop = "MoveToTop";

// The fixed row lengths of the "&Payload Columns" items after "&Auto" (0).
inline constexpr int kRowLengths[] = {1, 2, 4, 8, 16, 32, 64};

// A stored value read as the option: out of its range, the default.
bool ReadBoolean(std::uint32_t stored, bool fallback);
int ReadDataWidth(std::uint32_t stored);
int ReadIntFormat(std::uint32_t stored);
int ReadDataPerRow(std::uint32_t stored);

// Bytes of one element (0 for "No Data").
int ElementBytes(int dataWidth);
// Bytes of one element for counting rows ("No Data" counts 1).
int RowElementBytes(int dataWidth);
// Width of an element's digits in characters (the automatic row length).
int DigitWidth(int dataWidth, int intFormat);

// Elements per row: the option, or for 0 (automatic) what fits a list of
// clientWidth pixels at charWidth pixels a character; at least 1 ("No Data"
// counts with the text column on).
int ElementsPerRow(const Options& options, std::uint64_t address, int clientWidth, int charWidth);

struct Dump {
    bool heading = false;              // "TLP Payload" comes first
    std::vector<std::string> rows;     // one per line, without the heading
};
inline constexpr const char* kHeading = "TLP Payload";

// The dump of lengthDwords double words from bytes (limited to bytes.size() / 4)
// at address, with the first- and last-DW byte enables (bit k: byte k of that
// DW). "No Data" always shows the text column (showText is not changed).
Dump BuildDump(std::uint64_t address, std::span<const std::uint8_t> bytes, int lengthDwords, int firstByteEnables,
               int lastByteEnables, const Options& options, int elementsPerRow);

} // namespace serialpayload
