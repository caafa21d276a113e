#pragma once
// The archive tail of a serial trace file: the packet column sets (one per
// view type 0-4 and packet type 0-40), the run setup, the run words, the
// address mnemonics, five bookmark sets with the bookmark comments, the
// two file names of the run and the third run word. Which items a file
// holds depends on its version:
//  - 0.0: the columns, the setup and run words 1 and 2 only;
//  - any other: the mnemonics, bookmarks and file names as well;
//  - major version 4 and above: run word 3 (otherwise it is 1).
// Bookmarks and comments are kept relative to the file's first saved
// packet; stored ones below it are dropped on reading.

#include "model/CAddrMnemonic.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceColumnSet.h"
#include "trace/serial/SerialTraceFormat.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CTraceFile;
class CSerialTraceFileHeader;

namespace plat {
class Archive;
}

class CSerialTraceTail {
public:
    CSerialTraceTail();

    // Column set of view type view (0-4) and packet type type (0-40).
    CTraceColumnSet& Columns(std::uint32_t view, std::uint32_t type) { return columns[view * serialfile::kPacketTypeCount + type]; }
    const CTraceColumnSet& Columns(std::uint32_t view, std::uint32_t type) const
    {
        return columns[view * serialfile::kPacketTypeCount + type];
    }

    std::vector<CTraceColumnSet> columns;   // kViewTypeCount x kPacketTypeCount
    CSetup setup;
    std::uint32_t runWord1 = 0;   // sub-setup (sampling mode) that ran
    std::uint32_t runWord2 = 0;   // sequencer that ran
    std::uint32_t runWord3 = 1;   // the setup view's events pane value
    std::vector<CAddrMnemonic> mnemonics;
    // Five bookmark sets of relative packet indexes, in file order.
    std::array<std::vector<std::uint32_t>, serialfile::kBookmarkSets> bookmarks;
    std::map<std::uint32_t, std::string> bookmarkComments;   // by relative packet index
    std::string fileName1;
    std::string fileName2;

    // The items of the header's version in the file's order. Loading raises
    // plat::ArchiveError (setup::SetupFileError for a setup that cannot be
    // taken) and leaves this tail unchanged; loaded columns are unbound.
    void Serialize(plat::Archive& ar, const CSerialTraceFileHeader& header);

    // Reads the tail at the header's tail offset up to fileSize under the
    // file's lock. False with the text; the tail is then unchanged.
    bool Read(CTraceFile& file, const CSerialTraceFileHeader& header, std::uint64_t fileSize, std::string& error);
    // Writes the tail at the header's tail offset and cuts the file after it.
    bool Write(CTraceFile& file, const CSerialTraceFileHeader& header, std::string& error);

private:
    void TakeFrom(CSerialTraceTail& loaded);
};
