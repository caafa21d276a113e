// File > Save and File > Save As of a serial trace window: Save As writes
// the whole trace as a ".str" file (which then opens in a window of its
// own) or as ".tra" text, with the status bar's progress while it runs;
// Save rewrites the window's own file; Save As onto the file itself is
// refused with its box.

#include "app/ui/AppFixture.h"

#include "panes/logs/ui/CStatusLog.h"
#include "platform/Files.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/TraceSaveFiles.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DocTemplate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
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
    // Answers the next file dialog with path and the file type (1 .str, 2
    // .tra), and the Save Trace Packets dialog with OK on what it shows.
    void AnswerFileDialog(const std::string& path, int filter)
    {
        modalAnswer = [this](QDialog& d) -> std::optional<int> {
            auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
            if (!range)
                return QDialog::Rejected;
            rangeDialogs.push_back({range->windowTitle().toStdString(), range->from, range->to,
                                    range->PayloadEdit()->isVisibleTo(range)});
            if (rangeAnswer)
                rangeAnswer(*range);
            range->accept();
            return range->result();
        };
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
        auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
        return log ? log->toPlainText().toStdString() : std::string();
    }
    std::vector<uikit::FileDialogRequest> requests;
    struct RangeDialogSeen {
        std::string title;
        int from, to;
        bool payloadOptions;
    };
    std::vector<RangeDialogSeen> rangeDialogs;
    std::function<void(CSaveTraceLinesDlg&)> rangeAnswer;   // sets the controls before OK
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
        // The text export is of the display in use: here the packet
        // display's (Save As goes to the active window: after the first
        // case the copy's).
        if (c.filter == 2) {
            ASSERT_TRUE(WaitFor([&] { return SerialDocs().size() == 2; }));
        }
        for (CSerialTraceDoc* d : SerialDocs()) {
            CSerialTraceView* view = d->GetSerialTraceView();
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(WaitFor([view] { return view->AreDisplaysReady(); }));
            view->SwitchDisplay(CSerialTraceView::kPacketView);
        }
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
    EXPECT_EQ(lines, 3u * 3600) << text.substr(0, 400);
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

// Save As asks for the range in lines from the trigger packet (the last
// range comes back the next time), offers the payload options only for a
// text export of the data display, saves the chosen packets, and a switch
// of the dialog's file type puts that type's extension on the typed name.
TEST_F(SerialTraceDocumentSave, SaveAsSavesTheChosenRangeOfPackets)
{
    qbtest::RegisterBusModels();
    ASSERT_TRUE(Start({}));
    qbtest::GoldenSerialTrace t = BigTrace();
    t.triggerPosition = 100;
    CSerialTraceDoc* doc = OpenTrace("range.str", t);
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->AreDisplaysReady(); }));
    // The trace opens in the display it was stored in: this case is the data display's.
    view->SwitchDisplay(CSerialTraceView::kDataView);
    ASSERT_EQ(view->GetViewType(), CSerialTraceView::kDataView);

    // From line -10 to line 20 as a trace file: 31 packets.
    rangeAnswer = [](CSaveTraceLinesDlg& d) {
        d.FromButton()->setChecked(true);
        d.FromEdit()->setText(QStringLiteral("-10"));
        d.ToEdit()->setText(QStringLiteral("20"));
    };
    AnswerFileDialog(env.Path("part.str"), 1);
    ASSERT_TRUE(Trigger(res::ID_FILE_SAVE_AS));
    ASSERT_EQ(rangeDialogs.size(), 1u);
    EXPECT_EQ(rangeDialogs[0].title, CSerialTraceDoc::kSaveRangeCaption);
    EXPECT_EQ(rangeDialogs[0].from, -100);   // the whole trace at first
    EXPECT_EQ(rangeDialogs[0].to, 3600 - 100 - 1);
    EXPECT_FALSE(rangeDialogs[0].payloadOptions);   // (a trace file)
    ASSERT_TRUE(WaitFor([&] { return Log().find("Trace saved to " + env.Path("part.str")) != std::string::npos; }))
        << Log();
    // (the saved trace file opens in a window of its own)
    CSerialTraceDoc* part = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (CSerialTraceDoc* d : SerialDocs())
            if (d->GetPathName() == env.Path("part.str"))
                part = d;
        return part && part->GetTrace().IsComplete();
    }));
    EXPECT_EQ(part->GetTrace().GetTraceInfo().packetCount, 31u);
    EXPECT_EQ(part->GetTrace().GetTraceInfo().triggerIndex, 10u);
    part->OnCloseDocument();

    // As text of the data display: the range of last time, the payload
    // options; Cancel saves nothing.
    modalAnswer = [this](QDialog& d) -> std::optional<int> {
        auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (range)
            rangeDialogs.push_back({range->windowTitle().toStdString(), range->from, range->to,
                                    range->PayloadEdit()->isVisibleTo(range)});
        return QDialog::Rejected;
    };
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
        requests.push_back(r);
        uikit::FileDialogResult result;
        result.accepted = true;
        result.path = env.Path("part.tra");
        result.filterIndex = 2;
        return result;
    });
    ASSERT_TRUE(Trigger(res::ID_FILE_SAVE_AS));
    ASSERT_EQ(rangeDialogs.size(), 2u);
    EXPECT_EQ(rangeDialogs[1].from, -10);
    EXPECT_EQ(rangeDialogs[1].to, 20);
    EXPECT_TRUE(rangeDialogs[1].payloadOptions);
    EXPECT_FALSE(plat::FileExists(env.Path("part.tra")));

    // The file type switch rewrites the typed name through the document.
    ASSERT_FALSE(requests.empty());
    const uikit::FileDialogRequest& request = requests.back();
    ASSERT_TRUE(request.filterChanged);
    struct Switch {
        int type;
        const char* typed;
        const char* name;
        const char* extension;
    };
    // "All Files" keeps the name and the dialog's extension ("").
    for (const Switch& sw : {Switch{2, "copy.str", "copy.tra", "tra"}, Switch{1, "dir.x/copy.tra", "dir.x/copy.str", "str"},
                             Switch{1, "copy", "copy.str", "str"}, Switch{3, "copy.tra", "copy.tra", ""}}) {
        const uikit::FileDialogFilterChange change = request.filterChanged(sw.type, sw.typed);
        EXPECT_EQ(change.fileName, sw.name) << sw.typed;
        EXPECT_EQ(change.defaultExtension, sw.extension) << sw.typed;
    }
}

} // namespace
