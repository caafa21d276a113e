#pragma once
// Menu resources as trees: an item is a command (id non-zero), a separator
// (empty text, id 0) or a pop-up (children). Texts keep their '&' mnemonics
// and the accelerator after a tab.

#include "resources/ResourceIds.h"

#include <span>
#include <string_view>

namespace res {

struct MenuItem {
    std::string_view text;
    Id id = 0;
    std::span<const MenuItem> children = {};

    bool IsSeparator() const { return text.empty() && id == 0 && children.empty(); }
    bool IsPopup() const { return !children.empty(); }
};

// The main menu (resource 128), shared by every document type.
std::span<const MenuItem> MainMenu();
// A context menu resource: its pop-ups, in order (empty for an unknown id).
// 176: the trace windows; pop-up 0 "BusTrace" is the parallel-bus trace's.
// Pop-up 1 "SerialTracePacket" is the serial trace's packet display's, 2
// "SerialTraceData" its data display's and 3 "SerialTraceLane" its lane
// display's.
// 179: the analyzer setup window; "PopupEvent" (the events pane),
// "PopupSequencer" (the sequencer text editor, its statement commands in
// the "Statement &Edit" pop-up) and "PopupSequencerDiagram" (the diagram).
// 180: the workspace bar; its pop-up "PopupWorkSpace".
// 398: the packet distribution bar; its pop-up "PacketTime" holds "&Pan" and "&Zoom".
std::span<const MenuItem> ContextMenu(Id id);

} // namespace res
