#pragma once
// The file names of the serial trace's Save As: the typed name rewritten
// when the dialog's file type changes, and the chosen name completed for
// the binary type.

#include <string>

inline constexpr int kSerialBinaryFileType = 1;   // "Trace Binary Files (.str)"
inline constexpr int kSerialTextFileType = 2;     // "Trace Ascii Files (.tra)"

// The typed name after a switch to type 1 or 2: its base name (up to the
// last "." of the file name) plus ".str" or ".tra"; other types leave it.
std::string SerialSaveNameForType(const std::string& typed, int fileType);
// The chosen name: for the binary type ".str" is appended unless the name
// already ends in it (without regard to case).
std::string SerialSaveChosenName(const std::string& chosen, int fileType);
