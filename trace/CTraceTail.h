#pragma once
// The archive tail of a trace file: both column sets, the setup the trace
// was taken with, the run values, the address mnemonics, the bookmarks with
// their texts and the hardware information. Which items a file holds
// depends on its revision (the main and sub version words of its header):
//  - revision 0.0: the columns, the setup and run values 1 and 2 only;
//  - the mnemonics and the first hardware text whenever the revision is not 0.0;
//  - the bookmarks and their texts from revision 0.3 (or any main version 1+);
//  - the second hardware text from sub version 2;
//  - run value 3 from revision 0.5 (or main 1+); otherwise it is 1.
// Bookmarks are kept relative to the file's first saved line; stored ones
// below it are dropped on reading.

#include "model/CAddrMnemonic.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceColumnSet.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CModelDefinition;
class CTraceFile;
class CTraceFileHeader;

namespace plat {
class Archive;
}

class CTraceTail {
public:
    CTraceColumnSet primary;     // list columns (model table 1)
    CTraceColumnSet secondary;   // waveform rows (model table 2)
    CSetup setup;
    std::uint32_t runValue1 = 0;   // sampling mode (sub-setup) of the run
    std::uint32_t runValue2 = 0;   // sequencer index
    std::uint32_t runValue3 = 1;   // the setup view's event pane value
    std::vector<CAddrMnemonic> mnemonics;
    std::vector<std::uint32_t> bookmarks;                  // relative sample numbers, in file order
    std::map<std::uint32_t, std::string> bookmarkTexts;    // by relative sample number
    std::string hardwareInfo1;
    std::string hardwareInfo2;

    // The items of the header's revision, in the file's order. Loading
    // raises plat::ArchiveError (setup::SetupFileError for a setup that
    // reads but cannot be taken) and leaves this tail unchanged; loaded
    // columns are unbound.
    void Serialize(plat::Archive& ar, const CTraceFileHeader& header);

    // Reads the tail at the header's tail offset up to fileSize under the
    // file's lock and binds the columns to model (table 1 and 2, the
    // header's sampling mode; unknown names to "EXT0"; model may be null).
    // False with the error text; this tail is then unchanged.
    bool Read(CTraceFile& file, const CTraceFileHeader& header, std::uint64_t fileSize,
              const CModelDefinition* model, std::string& error);
    // Writes the tail at the header's tail offset and cuts the file after
    // it. False with the file's error text.
    bool Write(CTraceFile& file, const CTraceFileHeader& header, std::string& error);

private:
    void TakeFrom(CTraceTail& loaded);
};
