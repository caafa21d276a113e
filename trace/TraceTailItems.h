#pragma once
// The items both trace file tails store alike: the address mnemonics, the
// bookmark lists and their texts (kept relative to the file's first saved
// line or packet, stored absolute), and the read and write of a whole tail
// through the file's archive stream.

#include "model/CAddrMnemonic.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CTraceFile;

namespace plat {
class Archive;
}

namespace tracetail {

// Least stored sizes, checked against the bytes left before a count is used.
inline constexpr std::uint64_t kMinStoredMnemonic = 1 + 6 * 4;
inline constexpr std::uint64_t kMinStoredText = 4 + 1;

// A tail that reads but cannot be taken; its text is the message shown.
class TailRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void StoreMnemonics(plat::Archive& ar, const std::vector<CAddrMnemonic>& mnemonics);
void LoadMnemonics(plat::Archive& ar, std::vector<CAddrMnemonic>& mnemonics);

// A count, then each mark plus firstSaved.
void StoreMarks(plat::Archive& ar, const std::vector<std::uint32_t>& marks, std::uint32_t firstSaved);
// Marks stored below firstSaved are dropped; the others are made relative.
void LoadMarks(plat::Archive& ar, std::uint32_t firstSaved, std::vector<std::uint32_t>& marks);

// A count, then each text's mark plus firstSaved and the text.
void StoreTexts(plat::Archive& ar, const std::map<std::uint32_t, std::string>& texts, std::uint32_t firstSaved);
void LoadTexts(plat::Archive& ar, std::uint32_t firstSaved, std::map<std::uint32_t, std::string>& texts);

// Loads the bytes [start, end) of file under its lock through load. False
// with the text of a refused setup or tail, the stream's error, or
// truncatedText for a tail cut short.
bool LoadTail(CTraceFile& file, std::uint64_t start, std::uint64_t end, const std::function<void(plat::Archive&)>& load,
              std::string_view truncatedText, std::string& error);
// Stores through store at start under the file's lock and cuts the file
// after it. False with the stream's or the file's error text.
bool StoreTail(CTraceFile& file, std::uint64_t start, const std::function<void(plat::Archive&)>& store,
               std::string& error);

} // namespace tracetail
