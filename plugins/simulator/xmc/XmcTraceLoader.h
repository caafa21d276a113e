#pragma once
// Loading a trace file into the two link trace memories of the XMC
// simulator: the file part of the trace memory's load (open, header, both
// memories, their registers and the FPGAs' usable trace sizes).

#include "plugins/simulator/xmc/XmcTraceFile.h"

#include <array>
#include <cstdint>
#include <string>

class CXmcLinkTrace;

struct XmcLoadResult {
    bool ok = false;
    bool raw = false;             // a raw trace memory file
    int version = 0;              // its header version
    int width = 0;                // the file's link width (the board's link width)
    std::uint32_t triggerPacket = 0;   // recorded packet trace: trigger packet
    // The header image for the trace header record: a recorded packet
    // trace's 304 bytes (first word 4), zero for a raw file.
    // Played at a depth, its word 4 is the bytes of the packet records played.
    std::array<std::uint8_t, CXmcTraceFile::kTraceHeaderImageSize> headerImage{};
    std::string error;
};

// Loads path into link1 (FPGA id 1) and link0 (FPGA id 0):
// - a file that cannot be opened: both memories empty, widths 0, registers
//   from the (empty) blocks, result not ok;
// - a header that cannot be read: the memories are left as they were;
// - else both memories sized (link 1 first) and filled, widths, pointers,
//   trigger bits and newest time stamps taken from the file (a raw file of
//   version 1 and up: its register blocks, registersFromFile set), the
//   FPGAs' usable trace sizes set, and both links refreshed.
// A recorded packet trace plays at depth bytes with post of them after
// the trigger (CXmcTraceFile::SetPlayDepth; 0: as recorded).
XmcLoadResult XmcLoadTraceFile(const std::string& path, CXmcLinkTrace& link1, CXmcLinkTrace& link0,
                               std::uint32_t depth = 0, std::uint32_t post = 0);
