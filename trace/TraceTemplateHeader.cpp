/*
 * Writes and checks the kind text and version that open a template file, reading them back in the
 * order they were written.
 */
#include "trace/TraceTemplateHeader.h"

#include "platform/Archive.h"

#include <cstdint>

namespace {

constexpr std::int32_t kTraceTemplateMajor = 1;
constexpr std::int32_t kTraceTemplateMinor = 0;

} // namespace

void StoreTraceTemplateHeader(plat::Archive& ar)
{
    // One length byte, 27 characters and two 4-byte numbers make the 36 bytes.
    ar << std::string(kTraceTemplateFileKind) << kTraceTemplateMajor << kTraceTemplateMinor;
}

std::string LoadTraceTemplateHeader(plat::Archive& ar)
{
    try {
        if (ar.ReadString() != kTraceTemplateFileKind)
            return kNotTraceTemplateFileText;
        std::int32_t major = 0;
        std::int32_t minor = 0;
        ar >> major >> minor;
        // Major and minor are compared separately: 1.1 and 2.0 are refused, 0.0 passes.
        if (major > kTraceTemplateMajor || minor > kTraceTemplateMinor)
            return kUnknownTraceTemplateVersionText;
    } catch (const plat::ArchiveError&) {
        return kNotTraceTemplateFileText;
    }
    return {};
}
