#include "trace/serial/SerialSaveNames.h"

#include <algorithm>
#include <cctype>

namespace {

// Where the extension of the file name starts (npos without one).
std::size_t SerialSaveExtensionAt(const std::string& name)
{
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

} // namespace

std::string SerialSaveNameForType(const std::string& typed, int fileType)
{
    if (fileType != kSerialBinaryFileType && fileType != kSerialTextFileType)
        return typed;
    const std::size_t dot = SerialSaveExtensionAt(typed);
    const std::string base = dot == std::string::npos ? typed : typed.substr(0, dot);
    return base + (fileType == kSerialBinaryFileType ? ".str" : ".tra");
}

std::string SerialSaveChosenName(const std::string& chosen, int fileType)
{
    if (fileType != kSerialBinaryFileType)
        return chosen;
    const std::size_t dot = SerialSaveExtensionAt(chosen);
    std::string ext = dot == std::string::npos ? std::string() : chosen.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".str" ? chosen : chosen + ".str";
}
