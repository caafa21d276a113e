#pragma once
// The time or sample ruler of the waveform view: which line columns carry a
// label (every line, or every 2nd, 5th, 10th, 20th, 50th or 100th counted
// from the trigger line, by how many columns one label needs) and the text.

#include <cstdint>
#include <string>

// The label step for a label of `labelWidth` pixels over columns of `zoom` pixels.
int TraceRulerStep(int labelWidth, int zoom);
// Whether the line's column is labelled.
bool IsTraceRulerLabelled(std::int64_t line, std::int64_t triggerLine, int labelWidth, int zoom);
// The label: with the time ruler "%.3f" of the time (ps) in microseconds;
// with the sample ruler the line's number from the trigger, "TRIG" or "HALT"
// at the trigger line.
std::string TraceRulerText(bool timeRuler, std::int64_t line, std::int64_t triggerLine, std::int64_t timePs,
                           bool triggered);
// The number shown for a line: from the trigger, "TRIG" or "HALT" there.
std::string TraceLineNumberText(std::int64_t line, std::int64_t triggerLine, bool triggered);
