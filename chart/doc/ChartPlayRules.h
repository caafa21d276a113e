#pragma once
// The replay rules of the chart play control: where each step button moves
// the play position, the periods the interval choice offers, the slider's
// tick frequency and the dialog caption. No GUI here.
#include <cstdint>
#include <string>

namespace chartdoc {

enum class PlayStep { First, BackPage, Back, Forward, ForwardPage, Last };

// The play position after a step from P with N samples, step interval S
// and V visible samples ("<<"/">>" move by V, "<.."/"..>" by S); with no
// samples 0.
std::uint32_t PlayStepTarget(PlayStep step, std::uint32_t position, std::uint32_t samples, std::uint32_t stepInterval,
                             std::uint32_t visible);

// The 21 replay periods (100 ms to 30 s) and their combo texts; an index
// out of range takes the nearest end.
inline constexpr int kPlayIntervalCount = 21;
std::uint32_t PlayIntervalMs(int index);
std::string PlayIntervalText(int index);

// The slider's tick frequency for a sample count.
inline std::uint32_t PlayTickFrequency(std::uint32_t samples) { return samples / 10; }

// "Chart Play Control for <title> : <n> samples"; without a document
// "Chart Play Control".
std::string PlayCaption(const std::string* documentTitle, std::uint32_t samples);

} // namespace chartdoc
