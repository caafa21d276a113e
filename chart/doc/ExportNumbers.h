#pragma once
// The numbers of the text exports, written straight into the writer's
// buffer with the digits printf gives in the C locale: "%*g" (six
// significant digits; width 0 for "%g") and "%*lld".
#include <cstddef>
#include <string>

namespace chartdoc {

// Writes "%g" of value into text (room for 32 characters); the length.
std::size_t FormatGeneral(char* text, double value);
void AppendGeneral(std::string& out, double value, int width);
void AppendInteger(std::string& out, long long value, int width);
// The same written at p, which has room for max(width, kGeneralRoom)
// (max(width, kIntegerRoom)) characters; the end of what was written.
constexpr int kGeneralRoom = 32;
constexpr int kIntegerRoom = 24;
char* PutGeneral(char* p, double value, int width);
char* PutInteger(char* p, long long value, int width);

} // namespace chartdoc
