/*
 * Saves a statistics chart under a chosen name, either as a binary chart file or as a text export.
 * ChooseSaveTarget settles path and kind first, and a refusal ends the save before anything is
 * written. Failures reported by either route come back in a SaveOutcome with a message and caption
 * for the user.
 */
#include "chart/doc/ChartSaveAs.h"

#include "chart/doc/CStatisticsExportJob.h"
#include "chart/doc/StatisticsChartFile.h"
#include "platform/Archive.h"

namespace chartdoc {

SaveOutcome SaveChartFile(const std::string& path, const std::vector<ChartViewRecord>& views,
                          const CStatisticsSamples& doc)
{
    SaveOutcome r;
    r.path = path;
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Write);
        {
            // The inner block destroys the archive before Commit is called on the stream it writes
            // to.
            plat::Archive ar(stream, plat::Archive::Mode::Store);
            StoreChartFile(ar, views, doc);
        }
        // Thrown into the handler below, so a failed commit gets the same message form as a failed
        // store.
        if (!stream.Commit())
            throw plat::ArchiveError("The file could not be written.");
    } catch (const std::exception& e) {
        r.message = "Cannot save chart file as " + path + "\n" + e.what();
        r.caption = kChartSaveErrorCaption;
        return r;
    }
    r.ok = true;
    return r;
}

SaveOutcome SaveChartAs(const std::string& documentPath, const std::string& chosen, int filter,
                        const std::vector<ChartViewRecord>& views, const CStatisticsSamples& doc,
                        const FreeSpaceProvider& provider)
{
    const SaveTarget target = ChooseSaveTarget(documentPath, chosen, filter);
    const int kind = target.kind;
    const std::string& path = target.path;
    if (target.refusal) {
        SaveOutcome r;
        r.kind = kind;
        r.path = path;
        r.message = *target.refusal;
        r.caption = kSaveErrorCaption;
        return r;
    }
    if (kind == kExportBinary) {
        SaveOutcome r = SaveChartFile(path, views, doc);
        r.kind = kind;
        return r;
    }
    CStatisticsExportJob job(path, kind, TakeExportSnapshot(doc), provider);
    // Run works on the calling thread, so the result is complete when it returns and no Join is
    // needed.
    const ExportResult e = job.Run();
    SaveOutcome r;
    r.ok = e.ok;
    r.kind = kind;
    r.path = path;
    r.message = e.message;
    // Set on success too; callers go by ok.
    r.caption = kChartSaveErrorCaption;
    return r;
}

} // namespace chartdoc
