/*
 * Works out what trace grid cells show, what a copied selection carries and which marker a line
 * move picks. The functions keep no state: the caller passes the group's position, size and texts
 * and gets back a text, a flag word or a choice. Two pairs belong together: TraceFieldNamesLine
 * supplies the heading for MakeTraceClipboardData, and PickTraceMarker's result goes to
 * IsTraceMarkerActivated.
 */
#include "trace/parallel/TraceCellTexts.h"

#include "platform/Text.h"

// Writes text only when it returns true. With size 64, a closed data field reads "Size = 64", or
// the field text followed by "[    64]" in sampling mode 2. Other closed fields go blank unless
// keepsText is set.
bool TraceClosedGroupText(std::string& text, const std::string& fieldText, bool dataField, bool open,
                          bool keepsText, std::uint32_t samplingMode, std::uint32_t size)
{
    if (dataField && !open) {
        // A group cut by a range save has lost its size: its data shows as it is.
        if (size == kTraceCutGroupSize)
            return false;
        text = samplingMode == 2 ? plat::Format("%s [%6d]", fieldText.c_str(), int(size))
                                 : plat::Format("Size = %d", int(size));
        return true;
    }
    if (!keepsText && !open) {
        text.clear();
        return true;
    }
    return false;
}

std::uint32_t TraceLineNumberGroupFlags(bool groupStart, std::uint32_t groupCount, bool nextHidden,
                                        bool nextStartsGroup, bool lastLine)
{
    // A group start draws its line downwards only if a visible line of the same group follows.
    // Later lines always connect upwards and end at the last line or before the next group.
    if (groupStart)
        return groupCount <= 1 || nextHidden || nextStartsGroup ? kDrawTickOnly : kDrawTickDown;
    return lastLine || nextStartsGroup ? kDrawTickFromTop : kDrawTickThrough;
}

std::uint32_t TraceGroupButtonFlags(std::int64_t row, bool groupStart, std::uint32_t groupCount,
                                    std::int64_t firstGroupLine, std::int64_t lastGroupLine, bool* clearText)
{
    if (clearText)
        *clearText = false;
    // The single-group test comes first, since such a row is both first and last. A start with
    // groupCount 1 keeps its box shape but adds kDrawStartNoBox and loses its text. Other rows get
    // the tree line only strictly between the first and last group lines.
    if (groupStart) {
        const std::uint32_t box = firstGroupLine == lastGroupLine ? kDrawBoxSingle
                                  : row == firstGroupLine         ? kDrawBoxDown
                                  : row == lastGroupLine          ? kDrawBoxUp
                                                                  : kDrawBoxBoth;
        if (groupCount != 1)
            return box;
        if (clearText)
            *clearText = true;
        return box | kDrawStartNoBox;
    }
    return row > firstGroupLine && row < lastGroupLine ? kDrawTreeThrough : 0u;
}

std::uint32_t TraceSignalFlags(bool singleBit, bool unchanged, const std::string& rawText)
{
    // Only the exact text "0" counts as low; any other text, even an empty one, is drawn as high
    // or rising.
    if (singleBit) {
        if (unchanged)
            return rawText == "0" ? kDrawLow : kDrawHigh;
        return rawText == "0" ? kDrawFalling : kDrawRising;
    }
    return unchanged ? kDrawBusSteady : kDrawBusChange;
}

bool IsTraceDataValueText(const std::string& text)
{
    return text.find_first_of("0123456789ABCSDEF") != std::string::npos;
}

std::string TraceGroupDataHint(const std::vector<std::string>& values, std::uint32_t size)
{
    if (values.empty() || size == 0)
        return "NO DATA";
    constexpr std::size_t kMaxValues = 51;
    std::string hint = "<table border=1><tr>";
    std::size_t cells = 0;
    for (const std::string& v : values) {
        // Reached only if a 52nd value exists. The dots then take the fourth cell of the 13th row,
        // so 52 cells fill the table evenly.
        if (cells == kMaxValues) {
            if (cells % 4 == 0)
                hint += "</tr><tr>";
            hint += "<td> ..... </td>";
            ++cells;
            break;
        }
        if (cells != 0 && cells % 4 == 0)
            hint += "</tr><tr>";
        hint += "<td> " + v + " </td>";
        ++cells;
    }
    // Pads the last row once there is more than one: 5 values get 3 empty cells, while 3 values
    // stay a short single row.
    if (cells > 4)
        while (cells % 4 != 0) {
            hint += "<td></td>";
            ++cells;
        }
    hint += "</tr></table>";
    return hint;
}

CTraceClipboardData MakeTraceClipboardData(int kind, const std::string& fieldNamesLine,
                                           const std::string& sideHeadingText, const std::string& selectionText)
{
    switch (kind) {
    case 1:
        return {"TVCT_QUORBIT_TRACE_CELL", fieldNamesLine + sideHeadingText + "\n" + selectionText};
    case 4:
    case 5:
        return {"TVCT_QUORBIT_TRACE_COLUMN", fieldNamesLine + selectionText};
    case 2:
    case 3:
    case 6:
        return {"TVCT_QUORBIT_TRACE_ROW", fieldNamesLine + selectionText};
    default:
        return {};
    }
}

std::string TraceFieldNamesLine(bool waveformView, const std::vector<std::string>& names)
{
    if (waveformView)
        return {};
    std::string line;
    for (const std::string& n : names)
        line += n + "\t";
    return line + "\n";
}

std::string TraceDroppedFieldName(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

CTraceMarkerPick PickTraceMarker(std::int64_t line, const std::int64_t lines[3], const int ranks[3],
                                 bool vmeWaveform)
{
    CTraceMarkerPick best;
    for (int i = 0; i < 3; ++i) {
        if (lines[i] < 0)
            continue;
        std::int64_t d = lines[i] >= line ? lines[i] - line : line - lines[i];
        if (vmeWaveform && lines[i] > line)
            d = lines[i] - line - 1;
        if (best.marker < 0 || d < best.distance || (d == best.distance && ranks[i] > ranks[best.marker])) {
            best.marker = i;
            best.distance = d;
        }
    }
    return best;
}

bool IsTraceMarkerActivated(const CTraceMarkerPick& pick, bool waveformView, int cellWidth)
{
    if (pick.marker < 0)
        return false;
    if (pick.distance == 0)
        return true;
    // The list view needs an exact hit. In the waveform view nearness depends on cell width: at
    // width 5, distance 3 still activates (15) and distance 4 does not (20).
    return waveformView && pick.distance * cellWidth <= 15;
}
