// A live trace (uploaded by a scripted instrument) writes the default field
// template of its bus and sampling mode when its window closes, and the next
// live trace of that kind shows its fields from it.

#include "app/ui/TraceWindowFixture.h"

#include "platform/Files.h"
#include "trace/TraceDownloadSupport.h"

#include <set>

namespace {

using namespace tracetest;

class TraceLiveTemplate : public qbtest::TraceWindowFixture {
protected:
    // A document uploaded from the scripted instrument; its view once initialised.
    CTraceView* Upload(RecordingSender& sender)
    {
        ScriptedTrace script;
        script.length = 40;
        script.trigger = 20;
        script.samplingMode = 1;   // PCI "STANDARD"
        return UploadScripted(sender, script, {{0, 1}, {10, 2}});
    }
};

TEST_F(TraceLiveTemplate, WrittenOnCloseAndReadByTheNextLiveTrace)
{
    ASSERT_TRUE(Start({}));
    const std::string folder = env.Path("templates") + "/";
    ASSERT_TRUE(plat::MakeFolders(folder));
    app->SetTemplatesFolder(folder);
    const std::string path = folder + "$DefaultAnalyzerTrace$PCI_STANDARD.tpl";
    RecordingSender sender;

    CTraceView* first = Upload(sender);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(dynamic_cast<CTraceDoc*>(first->GetDocument())->GetTrace().GetCacheState(), 0);
    EXPECT_EQ(first->DefaultTemplatePath(), path);
    CTraceGrid* g = first->GetGrid();
    const std::size_t columns = g->FieldSet(0).GetCount();
    ASSERT_GT(columns, 3u);
    ASSERT_FALSE(plat::FileExists(path));
    // Two fields fewer, then the window closes.
    ASSERT_TRUE(g->RemoveField(1, 0));
    ASSERT_TRUE(g->RemoveField(1, 0));
    dynamic_cast<CTraceDoc*>(first->GetDocument())->OnCloseDocument();
    QApplication::processEvents();
    ASSERT_TRUE(plat::FileExists(path));
    EXPECT_GT(plat::FileSize(path).value_or(0), 36u);

    CTraceView* second = Upload(sender);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetGrid()->FieldSet(0).GetCount(), columns - 2);
    EXPECT_EQ(second->GetGrid()->GetNumberCols(), static_cast<int>(columns) - 1);
    // A trace opened from a file neither reads nor writes it.
    dynamic_cast<CTraceDoc*>(second->GetDocument())->OnCloseDocument();
    QApplication::processEvents();
    ASSERT_TRUE(plat::RemoveFile(path));
    CTraceView* fromFile = OpenTrace(Trace(0, 40, 1, 0), "file.trc");
    ASSERT_NE(fromFile, nullptr);
    dynamic_cast<CTraceDoc*>(fromFile->GetDocument())->OnCloseDocument();
    QApplication::processEvents();
    EXPECT_FALSE(plat::FileExists(path));
}

} // namespace
