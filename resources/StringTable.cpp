/*
 * Looks up fixed interface texts by numeric identifier and cuts them into newline-separated
 * pieces. The data is one compile-time table, and Find is the one place that searches it.
 * LoadString and HasString wrap that search, StringField splits what LoadString returns, and the
 * document type, prompt and tooltip helpers just pick a field number. An unknown identifier
 * travels through the whole chain as empty text, not as an error. Nothing has to be set up
 * beforehand, because the only state besides the table is a flag computed during the first search.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <array>

namespace res {

namespace {

// One table row. The meaning of a text depends on its row: command rows mostly hold a prompt, a
// newline and a tooltip, while document type rows 129 to 138 hold seven pieces, the first of them
// empty because the text begins with a newline.
struct Entry {
    // The search key, compared as a plain number. If two rows shared an id, both search paths in
    // Find would return the earlier one.
    Id id;
    // A view of a string literal, so the row owns nothing and the characters last as long as the
    // program. Adding or removing a newline inside a text shifts the field numbers that
    // StringField counts.
    std::string_view text;
};

// Sorted by identifier (checked once on first use).
constexpr Entry kStrings[] = {
    {117, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {122, "Windows sockets initialization failed."},
    {129, "\nNotepad\nNotepad\nText Files (*.tra;*.sca;*.csv;*.scr;*.drd;*.tvf;*.log;*.txt)\n.tra\nQuorbit.TextDocument\nText Document"},
    {130, "\nAnalyzerSetup\nAnalyzer Setup\nAnalyzer Setup Files (*.stp)\n.stp\nQuorbit.SetupDocument\nQuorbit Analyzer Setup Document"},
    {131, "\nExerciser\nExerciser\nExerciser Files (*.xrc)\n.xrc\nQuorbit.ExerciserDocument\nQuorbit Exerciser Document"},
    {132, "\nProtocolChecker\nProtocol Checker\nProtocol Checker Files (*.pck)\n.pck\nQuorbit.ProtocolCheckerDocument\nQuorbit Protocol Checker Document"},
    {133, "\nAnalyzerTrace\nAnalyzer Trace\nAnalyzer Bus Trace Files (*.trc)\n.trc\nQuorbit.TraceDocument\nQuorbit Analyzer Trace Document"},
    {134, "\nAnalyzerSerialTrace\nAnalyzer Serial Trace\nAnalyzer Serial Trace Files (*.str)\n.str\nQuorbit.SerialTraceDocument\nQuorbit Analyzer Serial Trace Document"},
    {135, "\nStatisticsSetup\nStatistics Setup\nStatistics Setup Files (*.ssp)\n.ssp\nQuorbit.StatisticsSetupDocument\nQuorbit Statistics Setup Document"},
    {136, "\nChart\nStatistics Chart\nStatistics Chart Files (*.sch)\n.sch\nQuorbit.StatisticsDocument\nQuorbit Statistics Chart Document"},
    {137, "\nExerciser Debug\nExerciser  Debug\nExerciser Debug Files (*.xrc)\n.xrc\nQuorbit.ExerciserDebugDocument\nQuorbit Exerciser  DebugDocument"},
    {138, "\nWorkspace\nWorkspace\nWorkspace Files (*.wsp)\n.wsp\nQuorbit.WorkspaceDocument\nQuorbit Workspace Document"},
    {25000, "Device Select"},
    {25001, "Type"},
    {25002, "Serial Number"},
    {25003, "Status"},
    {25008, "Wait while searching for devices!"},
    {25009, "Name"},
    {25023, "Port"},
    {34001, "Create a new document or workspace\nNew"},
    {34006, "Save all modified documents and the workspace\nSave All"},
    {34009, "Delete the selection\nDelete"},
    {34010, "Insert fields\nInsert"},
    {34011, "Select all lines and fields\nSelect All"},
    {34013, "Show or hide the toolbars\nToolbars"},
    {34014, "Show or hide the workspace\nWorkspace"},
    {34015, "Show or hide the status log\nStatus Log"},
    {34016, "Show or hide the bus/link utilization meter\nBus/Link Utilization Meter"},
    {34017, "Show or hide the bus devices\nBus Devices"},
    {34018, "Show or hide the packet details\nPacket Details"},
    {34019, "Switch full screen mode on or off\nFull Screen"},
    {34007, "Load the fields of the trace window from a template\nLoad Template"},
    {34008, "Save the fields of the trace window as a template\nSave Template"},
    {34020, "Zoom in\nZoom In"},
    {34021, "Zoom out\nZoom Out"},
    {34022, "Zoom the waveforms between markers X and Y\nZoom X-Y"},
    {34023, "Zoom the waveforms between markers X and Z\nZoom X-Z"},
    {34024, "Zoom the waveforms between markers Y and Z\nZoom Y-Z"},
    {34026, "Set the decoding and formatting of the fields\nDecoding & Formatting"},
    {34028, "Jump to the first line\nJump to first line"},
    {34029, "Jump to the last line\nJump to last line"},
    {34030, "Jump to the trigger\nJump to trigger"},
    {34031, "Jump to a line or a time\nJump to line/time"},
    {34032, "Jump to marker X\nMarker-X"},
    {34033, "Jump to marker Y\nMarker-Y"},
    {34034, "Jump to marker Z\nMarker-Z"},
    {34035, "Edit the search and filter patterns\nSearch & Filter Patterns"},
    {34037, "Find the next match\nNext Match"},
    {34038, "Find the previous match\nPrevious Match"},
    {34039, "Jump to the previous edge\nPrevious Edge"},
    {34040, "Jump to the next edge\nNext Edge"},
    {34041, "Jump to the next difference\nNext Difference"},
    {34042, "Jump to the previous difference\nPrevious Difference"},
    {34043, "Jump to the split completion\nSplit Completion"},
    {34044, "Jump to the split request\nSplit Request"},
    {34045, "Run the analyzer, statistics, protocol checker and exerciser script\nRun All"},
    {34046, "Run the analyzer\nRun Analyzer"},
    {34047, "Run the exerciser script\nRun Exerciser Script"},
    {34048, "Run the statistics\nRun Statistics"},
    {34049, "Run the protocol checker\nRun Protocol Checker"},
    {34050, "Halt everything that runs\nHalt All"},
    {34051, "Halt the analyzer\nHalt Analyzer"},
    {34052, "Halt the exerciser script\nHalt Exerciser Script"},
    {34053, "Halt the statistics\nHalt Statistics"},
    {34054, "Halt the protocol checker\nHalt Protocol Checker"},
    {34055, "Show the trace and the statistics charts\nShow All"},
    {34056, "Show the analyzer trace\nShow Analyzer Trace"},
    {34057, "Show the exerciser script\nShow Exerciser Script"},
    {34058, "Show the exerciser master window\nMaster"},
    {34059, "Show the exerciser target\nTarget"},
    {34060, "Show the exerciser local memory window\nLocal"},
    {34061, "Show the exerciser interrupts\nInterrupt(s)"},
    {34062, "Scan the configuration space\nConfiguration Scan"},
    {34063, "Start recording an exerciser script\nStart Recording"},
    {34064, "Insert a loop\nInsert Loop"},
    {34065, "Insert the end of a loop\nInsert End of Loop"},
    {34066, "Insert a comment\nInsert Comment"},
    {34067, "Insert a wait\nInsert Wait"},
    {34068, "Insert a pause\nInsert Pause"},
    {34069, "Stop recording\nStop Recording"},
    {34071, "Compare two traces\nTrace Compare"},
    {34072, "Count trace events\nTrace Count"},
    {34073, "Run the compliance test\nCompliance Test"},
    {34074, "Allocate host system memory\nSystem Memory Allocation"},
    {34380, "Allow or refuse the host exerciser's bus writes\nHost Exerciser Settings"},
    {34077, "Connect a device\nHardware Connection"},
    {34078, "Upgrade the firmware of the connected device\nUpload Firmware"},
    {34079, "Change the options\nOptions"},
    {34080, "Change the trace options\nTrace Options"},
    {34083, "Customize the toolbars, commands and options\nCustomize"},
    {34085, "Reset the customization at the next start\nReset Customize"},
    {34086, "Search the help\nSearch"},
    {34088, "Show the tip of the day\nTip of the Day"},
    {34097, "Open another window for the active document\nNew Window"},
    {34098, "Arrange the windows so they overlap\nCascade"},
    {34099, "Arrange the windows as non-overlapping tiles\nTile Horizontally"},
    {34100, "Arrange the windows side by side\nTile Vertically"},
    {34101, "Arrange the icons at the bottom of the window\nArrange Icons"},
    {34121, "Show the help index\nIndex"},
    {34122, "Hide the wait states\nFilter Wait States"},
    {34123, "Hide the idle lines\nFilter Idle"},
    {34124, "Hide the wait states and the idle lines\nFilter Wait and Idle"},
    {34125, "Insert fields into the trace\nInsert Field(s)"},
    {34126, "Delete the selected fields\nDelete Field(s)"},
    {34127, "Collapse all groups\nCollapse All"},
    {34128, "Edit the bookmarks\nBookmarks"},
    {34129, "Toggle a bookmark\nToggle Bookmark"},
    {34130, "Clear all bookmarks\nClear Bookmarks"},
    {34131, "Jump to the next bookmark\nNext Bookmark"},
    {34132, "Jump to the previous bookmark\nPrevious Bookmark"},
    {34133, "Switch between the list and the waveform view\nWaveform View"},
    {34134, "Set marker X as the active marker\nSet marker-X active"},
    {34135, "Set marker Y as the active marker\nSet marker-Y active"},
    {34136, "Set marker Z as the active marker\nSet marker-Z active"},
    {34137, "Customize the analyzer trace view\nCustomize Analyzer Trace View"},
    {34140, "Show only the split cycles\nFilter None Split Cycles"},
    {34154, "Listen for devices that ask for emergency firmware\nEnable Firmware Watchdog"},
    {34155, "Ignore devices that ask for emergency firmware\nDisable Firmware Watchdog"},
    {34156, "Show the statistics charts\nShow Statistics Chart(s)"},
    {34161, "Show or hide the voltage and temperature meter\nVoltage and Temperature"},
    {34190, "Show the command executer\nCommand Executer"},
    {34195, "Switch word wrap on or off\nWrap"},
    {34196, "Open the printable manuals\nPrintable Manuals"},
    {34197, "Open the TRELAX WEB Home page"},
    {34201, "Disconnect the device\nHardware Disconnect"},
    {34204, "Expand all groups\nExpand All"},
    {34205, "Load the default fields of the trace\nLoad Default Template"},
    {34213, "Show the trace information\nTrace Info"},
    {34218, "Show the data display\nData"},
    {34219, "Show the lane display\nLane"},
    {34246, "Synchronize scrolling in all views of the same trace\nSynchronize Views"},
    {34248, "Show the packet transactions\nPacket Transactions"},
    {34249, "Show the link transactions\nLink Transactions"},
    {34250, "Show the split transactions\nSplit Transactions"},
    {34253, "Fit the columns to their contents\nBest Fit"},
    {34254, "Fit the columns into the window\nFit to Window"},
    {34255, "Description of time consuming exerciser operation"},
    {34256, "Exerciser progress bar for time consuming operations"},
    {34257, "Description of time consuming operation"},
    {34258, "Progress Bar for time consuming operations"},
    {34259, "LED light green when connected, else dark green"},
    {34260, "Bus Type"},
    {34261, "Bus Speed"},
    {34263, "Protocol Checker Status"},
    {34285, "Show or hide the packet distribution\nPacket Distribution"},
    {34318, "Hide the TLP packets\nHide TLP Packets"},
    {34319, "Hide the DLLP packets\nHide DLLP Packets"},
    {34320, "Hide the PLP packets\nHide PLP Packets"},
    {34330, "Show or hide the IPMI log\nIPMI Log"},
    {34333, "Retrain the link\nRetrain"},
    {34349, "Collect and send problem report data to TRELAX"},
    {35000, "Manages the currently open windows.\nWindows List"},
    {57344, "Quorbit5"},
    {57600, "Create a new document\nNew"},
    {57601, "Open an existing document\nOpen"},
    {57602, "Close the active document\nClose"},
    {57603, "Save the active document\nSave"},
    {57604, "Save the active document with a new name\nSave As"},
    {57606, "Change the printer and printing options\nPrinter Setup"},
    {57607, "Print the active document\nPrint"},
    {57616, "Open this document"},
    {57632, "Erase the selection\nErase"},
    {57634, "Copy the selection to the clipboard\nCopy"},
    {57635, "Cut the selection to the clipboard\nCut"},
    {57637, "Insert the clipboard contents\nPaste"},
    {57653, "Split the active window into panes\nSplit"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {57666, "List the help topics\nHelp Topics"},
    {57669, "Display help for clicked buttons, menus and windows\nHelp"},
    {59140, "OVR"},
    {59393, "Show or hide the status bar\nStatus Bar"},
    {61440, "Open"},
    {61441, "Save As"},
    {61442, "All Files (*.*)"},
    {61444, "Save Copy As"},
};

// Returns a pointer into the static table, or nullptr when no row has the id; callers test for
// null before using it. The order of the rows decides between a binary search and a plain scan,
// and both give the same answer for the same table.
const Entry* Find(Id id) {
    // A function-local static is initialized once, even with several threads calling, so the pass
    // over the whole table is paid for by the first lookup only. The comparison is a strict
    // less-than, so equal neighbouring ids would still count as sorted.
    static const bool sorted = std::is_sorted(std::begin(kStrings), std::end(kStrings),
                                              [](const Entry& a, const Entry& b) { return a.id < b.id; });
    // One row out of place is enough to select the scan. In the table as it stands 34007 follows
    // 34019 and 34380 comes before 34077, so the flag is false and lookups go through this branch.
    if (!sorted) {
        // Compares row by row from the top, so the cost grows with the table but the order of the
        // rows doesn't matter.
        for (const Entry& e : kStrings)
            if (e.id == id) return &e;
        // The scan has already seen the whole table, so the answer is final. Going on to the
        // binary search would break its precondition, as it needs ordered ids.
        return nullptr;
    }
    // Finds the first row whose id is not less than the wanted one. The comparison takes a row on
    // the left and a bare id on the right, which is the argument order lower_bound uses.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, Id v) { return e.id < v; });
    // Landing on a row doesn't mean a match: with 34035 and 34037 as neighbours, a search for
    // 34036 stops at 34037 and has to be rejected. The end test comes first because an id above
    // the last row yields the end position, which must not be dereferenced.
    return (it != std::end(kStrings) && it->id == id) ? &*it : nullptr;
}

} // namespace

// Gives the whole text with its newlines, as a view that stays valid for the life of the program
// and needs no copy.
std::string_view LoadString(Id id) {
    const Entry* e = Find(id);
    // For an unknown id the view is default constructed, so its data pointer is null as well as
    // its length zero. Code that hands data() to a C-style function has to allow for that.
    return e ? e->text : std::string_view();
}

// Tells a missing row from a row with empty text, which LoadString's result alone can't do.
bool HasString(Id id) { return Find(id) != nullptr; }

// Fields count from 0 and are separated by single newlines. For id 129, index 0 gives an empty
// string, 1 gives "Notepad", 4 gives ".tra", and 7 is past the last field and gives an empty
// string. The result is a copy that the caller owns.
std::string StringField(Id id, int index) {
    std::string_view text = LoadString(id);
    // Each pass drops one leading field from the local view; the table itself is untouched. With
    // index 0 or a negative index the loop doesn't run, and the first field is returned.
    for (int i = 0; i < index; ++i) {
        std::size_t lf = text.find('\n');
        // Fewer fields than asked for, as with index 1 of 57344, whose text has no newline.
        // Stopping here also matters for the next step, since npos + 1 wraps to 0 and the same
        // field would be kept.
        if (lf == std::string_view::npos) return {};
        // Skips the newline too. If it was the last character, the view becomes empty, which is a
        // valid empty field.
        text.remove_prefix(lf + 1);
    }
    // The last field has no newline after it; find then returns npos, and substr takes that as
    // everything up to the end.
    return std::string(text.substr(0, text.find('\n')));
}

// The enumerator's numeric value is used directly as the field index, so the order of DocString
// must match the order of the pieces in the rows. A value of 4 with id 135 gives ".ssp".
std::string DocTypeString(Id docType, DocString field) { return StringField(docType, static_cast<int>(field)); }

// Field 0 is the text before the first newline, or the whole text if there is none. For a document
// type id it is empty, as those rows start with a newline.
std::string CommandPrompt(Id command) { return StringField(command, 0); }

// Prefers the short second field: 34019 gives "Full Screen". A row without one falls back to its
// prompt, so 34260 gives "Bus Type".
std::string CommandTooltip(Id command) {
    std::string tip = StringField(command, 1);
    // An empty tip can mean a missing field, an empty field or an unknown id. In the last case the
    // prompt is empty too, so the caller still gets an empty string.
    return tip.empty() ? CommandPrompt(command) : tip;
}

} // namespace res
