/*
 * Opens a template file, wraps it in an archive and lets the caller's serializer do the reading or
 * writing, turning its answer and any thrown std::exception into one outcome. Opening and
 * serializing sit in separate try blocks, so on save a bad name and a failed write get different
 * texts. A refusal carries no text.
 */
#include "trace/TraceTemplateFile.h"

#include "platform/Archive.h"
#include "platform/Files.h"

#include <memory>

namespace {

CTraceTemplateOutcome Outcome(CTraceTemplateOutcome::Result result, const char* error = "")
{
    CTraceTemplateOutcome o;
    o.result = result;
    o.error = error;
    return o;
}

} // namespace

CTraceTemplateOutcome LoadTraceTemplateFile(const std::string& path, const TraceTemplateSerializer& serialize)
{
    std::unique_ptr<plat::FileStream> stream;
    try {
        stream = std::make_unique<plat::FileStream>(path, plat::FileStream::Mode::Read);
    } catch (const std::exception&) {
        return Outcome(CTraceTemplateOutcome::kFailed, kTemplateOpenFailedText);
    }
    if (stream->Remaining() == 0)
        return Outcome(CTraceTemplateOutcome::kEmpty);
    try {
        plat::Archive archive(*stream, plat::Archive::Mode::Load);
        // An unset serializer counts as a refusal; calling an empty std::function would throw and
        // be reported as a failed open.
        return Outcome(serialize && serialize(archive) ? CTraceTemplateOutcome::kDone : CTraceTemplateOutcome::kRefused);
    } catch (const std::exception&) {
        return Outcome(CTraceTemplateOutcome::kFailed, kTemplateOpenFailedText);
    }
}

CTraceTemplateOutcome SaveTraceTemplateFile(const std::string& path, const TraceTemplateSerializer& serialize)
{
    std::unique_ptr<plat::FileStream> stream;
    try {
        stream = std::make_unique<plat::FileStream>(path, plat::FileStream::Mode::Write);
    } catch (const std::exception&) {
        return Outcome(CTraceTemplateOutcome::kFailed, kTemplateBadNameText);
    }
    try {
        plat::Archive archive(*stream, plat::Archive::Mode::Store);
        if (!serialize || !serialize(archive))
            return Outcome(CTraceTemplateOutcome::kRefused);
        // A serializer that refuses or throws never gets here, so an existing file of that name
        // stays in place.
        if (!stream->Commit())
            return Outcome(CTraceTemplateOutcome::kFailed, kTemplateSaveFailedText);
    } catch (const std::exception&) {
        return Outcome(CTraceTemplateOutcome::kFailed, kTemplateSaveFailedText);
    }
    return Outcome(CTraceTemplateOutcome::kDone);
}

std::string TraceDefaultTemplatePath(const std::string& templatesFolder, const std::string& busName,
                                     const std::string& samplingModeName)
{
    // The sampling mode is not tested; bus PCI with mode State gives
    // "$DefaultAnalyzerTrace$PCI_State.tpl" in the folder.
    if (templatesFolder.empty() || busName.empty())
        return {};
    return plat::JoinPath(templatesFolder, "$DefaultAnalyzerTrace$" + busName + "_" + samplingModeName + ".tpl");
}
