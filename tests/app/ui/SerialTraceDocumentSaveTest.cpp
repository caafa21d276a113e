// File > Save and File > Save As of a serial trace window: Save As writes
// the whole trace as a ".str" file (which then opens in a window of its
// own) or as ".tra" text, with the status bar's progress while it runs;
// Save rewrites the window's own file; Save As onto the file itself is
// refused with its box.

#include "app/ui/AppFixture.h"

#include "app/ui/BasicStatusLog.h"
#include "platform/Files.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/TraceSaveFiles.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"

#include <QAction>
#include <QApplication>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SerialTraceDocumentSave : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        tracesave::SetStepProbe(nullptr);
        if (app)
            for (CSerialTraceDoc* doc : SerialDocs())
                doc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> SerialDocs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    CSerialTraceDoc* OpenTrace(const std::string& name, const qbtest::GoldenSerialTrace& t)
    {
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        EXPECT_TRUE(OpenByFileMenu(path));
        for (CSerialTraceDoc* doc : SerialDocs())
            if (doc->GetPathName() == path) {
                EXPECT_TRUE(WaitFor([doc] { return doc->GetTrace().IsComplete(); }));
                return doc;
            }
        return nullptr;
    }
    // Answers the next file dialog with path and the file type (1 .str, 2 .tra).
    void AnswerFileDialog(const std::string& path, int filter)
    {
        uikit::SetFileDialogResponder([this, path, filter](const uikit::FileDialogRequest& r) {
            requests.push_back(r);
            uikit::FileDialogResult result;
            result.accepted = true;
            result.path = path;
            result.filterIndex = filter;
            return result;
        });
    }
    bool Trigger(res::Id command)
    {
        QAction* action = Frame() ? Frame()->CommandAction(command) : nullptr;
        // (enabled once the frame's command update saw the trace complete)
        if (!action || !WaitFor([action] { return action->isEnabled(); }))
            return false;
        action->trigger();
        return true;
    }
    std::string Log() const
    {
        auto* log = dynamic_cast<CBasicStatusLog*>(Frame()->GetStatusLog());
        return log ? log->toPlainText().toStdString() : std::string();
    }
    std::vector<uikit::FileDialogRequest> requests;
};

qbtest::GoldenSerialTrace BigTrace()
{
    qbtest::GoldenSerialTrace one = qbtest::MakeGoldenSerialTrace();
    qbtest::GoldenSerialTrace t = one;
    t.packets.clear();
    t.blocks.clear();
    for (int c = 0; c < 400; ++c) {
        for (qbtest::GoldenSerialPacket p : one.packets) {
            p.time += 200ull * c;
            t.packets.push_back(p);
        }
        t.blocks.push_back({static_cast<std::uint32_t>(t.packets.size()) - 1});
    }
    t.origTracePackets = static_cast<std::uint32_t>(t.packets.size());
    t.viewType = 1;
    return t;
}

TEST_F(SerialTraceDocumentSave, SaveAsWritesTheWholeTraceAsAFileOrTextWithProgress)
{
    qbtest::RegisterBusModels();
    ASSERT_TRUE(Start({}));
    CSerialTraceDoc* doc = OpenTrace("link.str", BigTrace());
    ASSERT_NE(doc, nullptr);
    // The job waits half-way until the status bar showed its progress.
    std::atomic<bool> held{false}, release{false};
    std::atomic<int> steps{0};
    // (held at its second step: the first one's percent has gone out)
    tracesave::SetStepProbe([&](std::uint64_t done, std::uint64_t total) {
        if (held || ++steps < 2 || done >= total)
            return;
        held = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    const struct {
        const char* name;
        int filter;
        const char* written;
    } cases[] = {{"copy", 1, "copy.str"}, {"copy.tra", 2, "copy.tra"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        held = false;
        release = false;
        steps = 0;
        const std::string path = env.Path(c.written);
        AnswerFileDialog(env.Path(c.name), c.filter);
        ASSERT_TRUE(Trigger(res::ID_FILE_SAVE_AS));
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().filters.size(), 3u);
        EXPECT_EQ(requests.back().filters[0].pattern, "*.str");
        EXPECT_EQ(requests.back().filters[1].pattern, "*.tra");
        ASSERT_TRUE(WaitFor([&] { return held.load(); }));
        EXPECT_TRUE(WaitFor([&] { return Frame()->IsStatusProgressShown(); }));
        release = true;
        ASSERT_TRUE(WaitFor([&] { return Log().find("Trace saved to " + path) != std::string::npos; })) << Log();
        EXPECT_TRUE(WaitFor([&] { return !Frame()->IsStatusProgressShown(); }));
    }
    // The trace file opened in a window of its own, with every packet.
    CSerialTraceDoc* copy = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (CSerialTraceDoc* d : SerialDocs())
            if (d->GetPathName() == env.Path("copy.str"))
                copy = d;
        return copy && copy->GetTrace().IsComplete();
    }));
    EXPECT_EQ(copy->GetTrace().GetTraceInfo().packetCount, 3600u);
    // The text: the packet view, a heading and a value line a packet, CR LF.
    const std::string text = plat::ReadFileText(env.Path("copy.tra")).value_or("");
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 3u * 3600);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SerialTraceDocumentSave, SaveRewritesTheOwnFileAndSaveAsOntoItIsRefused)
{
    qbtest::RegisterBusModels();
    ASSERT_TRUE(Start({}));
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
    t.fileName1 = std::string(2000, 'x');   // a longer tail than the one the save writes
    CSerialTraceDoc* doc = OpenTrace("own.str", t);
    ASSERT_NE(doc, nullptr);
    const std::string path = doc->GetPathName();
    const std::uint64_t before = plat::FileSize(path).value_or(0);
    doc->GetTrace().SetFileNames("a", "b");
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(Trigger(res::ID_FILE_SAVE));
    ASSERT_TRUE(WaitFor([&] { return Log().find("Trace saved") != std::string::npos; })) << Log();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_LT(plat::FileSize(path).value_or(0), before - 1900);
    // Save As onto the window's own file: the box, nothing saved.
    AnswerFileDialog(path, 1);
    ASSERT_TRUE(Trigger(res::ID_FILE_SAVE_AS));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text,
              "Cannot save trace file as " + path + "\nDestination and source file names are equal!");
    EXPECT_EQ(boxes.back().caption, "Trace Save As Error");
    doc->OnCloseDocument();
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
    EXPECT_EQ(reader.GetTail().fileName1, "a");
}

} // namespace
