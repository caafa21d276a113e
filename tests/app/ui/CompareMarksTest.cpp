// The frame's registered compare views: clearing the search and compare
// marks cancels the searches of the registered views' traces only, and
// forgets the views; a registered view that closes is forgotten.
#include "app/ui/AppFixture.h"

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceJob.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A search that runs until it is cancelled (or a deadline passes), and
// tells whose it was.
class HeldSearch : public CTraceJob {
public:
    // The job keeps references, so the mutex and the map must outlive it. The trace pointer serves
    // only as a key for the count and is not dereferenced here.
    HeldSearch(std::mutex& lock, std::map<const void*, int>& aborted, const void* trace)
        : lock_(lock), aborted_(aborted), trace_(trace) {}
    void Run() override {
        // The deadline keeps a search that nobody cancels from holding its thread for more than
        // about 20 seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsAborted() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> guard(lock_);
        // Only a cancelled run is counted; one that reaches the deadline leaves the map untouched.
        // The first cancel of a trace creates its entry at 0 and raises it to 1.
        if (IsAborted()) ++aborted_[trace_];
    }

private:
    std::mutex& lock_;
    std::map<const void*, int>& aborted_;
    const void* trace_;
};

// Fixture whose searches are HeldSearch jobs, so a search stays active until something cancels it.
// StartSearch brings a job into being, the test clears the marks, and Aborted then tells how many
// jobs of that trace ended by a cancel.
class CompareMarks : public qbtest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        // The makers are set on the trace classes, not on one trace, so searches started by later
        // documents get held jobs too. The key is the address of the trace, the one Aborted looks
        // up through GetTrace().
        CQBTrace::SetSearchJobMaker([this](CQBTrace& t, const CTraceSearchRequest&) {
            return std::make_unique<HeldSearch>(lock, aborted, &t);
        });
        CSerialTrace::SetSearchJobMaker([this](CSerialTrace& t, const CSerialTraceSearchRequest&) {
            return std::make_unique<HeldSearch>(lock, aborted, &t);
        });
    }
    // Ends the searches and closes the documents while the frame still exists. Each search is
    // cancelled before its document closes, since a held job would otherwise run on towards its
    // deadline.
    void TearDown() override {
        if (app)
            for (CTraceDoc* doc : Docs()) {
                doc->GetTrace().CancelSearch();
                doc->OnCloseDocument();
            }
        if (app) {
            // The documents are collected first and closed in a second loop, so that the
            // template's own list is not walked while they close.
            std::vector<CSerialTraceDoc*> serial;
            for (const auto& d : app->GetDocTemplate(res::IDR_SERIAL_TRACE)->Documents())
                if (auto* doc = dynamic_cast<CSerialTraceDoc*>(d.get())) serial.push_back(doc);
            for (CSerialTraceDoc* doc : serial) {
                doc->GetTrace().CancelSearch();
                doc->OnCloseDocument();
            }
        }
        // Qt does not deliver deferred deletes from a plain processEvents() call at this level, so
        // they are sent explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // The makers capture this fixture, so they have to be gone before it is destroyed; a later
        // search would otherwise call into a dead object.
        CQBTrace::SetSearchJobMaker(nullptr);
        CSerialTrace::SetSearchJobMaker(nullptr);
        AppFixture::TearDown();
    }
    // Writes a generated trace to the test folder, opens it and waits until it is complete. It
    // returns a value, so it can only use EXPECT; callers must check the pointer themselves before
    // they use it.
    CTraceDoc* Open(const std::string& name) {
        qbtest::RegisterBusModels();
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(qbtest::MakeGoldenTrace(0, 300))));
        auto* doc = dynamic_cast<CTraceDoc*>(app->GetDocTemplate(res::IDR_TRACE)->OpenDocumentFile(path, true));
        EXPECT_NE(doc, nullptr);
        if (doc) {
            EXPECT_TRUE(WaitFor([doc] { return doc->GetTrace().IsComplete(); }));
        }
        return doc;
    }
    std::vector<CTraceDoc*> Docs() const {
        std::vector<CTraceDoc*> docs;
        for (const auto& d : app->GetDocTemplate(res::IDR_TRACE)->Documents())
            if (auto* doc = dynamic_cast<CTraceDoc*>(d.get())) docs.push_back(doc);
        return docs;
    }
    static CTraceView* ViewOf(CTraceDoc* doc) {
        // Takes the first view only; the result is null when there is no view or when the first
        // one is of another type.
        return doc->Views().empty() ? nullptr : dynamic_cast<CTraceView*>(doc->Views()[0]);
    }
    // Returns true only once the cache reports the job. Without this wait a test could clear the
    // marks before there is a search to cancel.
    bool StartSearch(CTraceDoc* doc) {
        CTraceSearchRequest request;
        request.kind = 4;
        request.receiver = ViewOf(doc);
        if (!doc->GetTrace().StartSearch(request)) return false;
        return WaitFor([doc] { return doc->GetTrace().GetCache().HasSearchJob(); });
    }
    int Aborted(CSerialTraceDoc* doc) {
        // The jobs write the map from their own threads, so reading needs the same lock. A trace
        // without an entry has had no cancelled search and gives 0.
        std::lock_guard<std::mutex> guard(lock);
        auto it = aborted.find(static_cast<const void*>(&doc->GetTrace()));
        return it == aborted.end() ? 0 : it->second;
    }
    CSerialTraceDoc* OpenSerial(const std::string& name) {
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(qbtest::MakeGoldenSerialTrace(30))));
        auto* doc =
            dynamic_cast<CSerialTraceDoc*>(app->GetDocTemplate(res::IDR_SERIAL_TRACE)->OpenDocumentFile(path, true));
        EXPECT_NE(doc, nullptr);
        if (doc) {
            EXPECT_TRUE(WaitFor([doc] { return doc->GetTrace().IsComplete(); }));
        }
        return doc;
    }
    bool StartSearch(CSerialTraceDoc* doc) {
        CSerialTraceSearchRequest request;
        request.kind = 4;
        // The serial document hands out its view directly, so no lookup through the view list is
        // needed.
        request.receiver = doc->GetSerialTraceView();
        if (!doc->GetTrace().StartSearch(request)) return false;
        return WaitFor([doc] { return doc->GetTrace().GetCache().HasSearchJob(); });
    }
    int Aborted(CTraceDoc* doc) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = aborted.find(static_cast<const void*>(&doc->GetTrace()));
        return it == aborted.end() ? 0 : it->second;
    }

    // Guards the map below, which the running jobs and the test's thread share.
    std::mutex lock;
    std::map<const void*, int> aborted;
};

TEST_F(CompareMarks, ClearingCancelsTheRegisteredViewsSearchesOnlyAndForgetsThem) {
    CTraceDoc* compared = Open("compared.trc");
    CTraceDoc* other = Open("other.trc");
    ASSERT_TRUE(compared && other);
    ASSERT_TRUE(ViewOf(compared) && ViewOf(other));
    // A trace compared with itself: both registered views show it.
    Frame()->RegisterComparedViews(ViewOf(compared), ViewOf(compared));
    EXPECT_EQ(Frame()->GetComparedView(0), ViewOf(compared));
    EXPECT_EQ(Frame()->GetComparedView(1), ViewOf(compared));
    // Both traces must be searching before the clear, otherwise the test could not tell a
    // selective cancel from a general one.
    ASSERT_TRUE(StartSearch(compared));
    ASSERT_TRUE(StartSearch(other));

    Frame()->ClearSearchMarks();
    // The job sees the cancel at its next poll, up to about 2 ms later, so the test waits before
    // it reads the count.
    EXPECT_TRUE(WaitFor([&] { return !compared->GetTrace().GetCache().HasSearchJob(); }));
    // The view fills both slots but its trace has one job, so the count is 1 and not 2.
    EXPECT_EQ(Aborted(compared), 1);
    EXPECT_EQ(Frame()->GetComparedView(0), nullptr);
    EXPECT_EQ(Frame()->GetComparedView(1), nullptr);
    // The unregistered trace searches on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pause of 50 ms spans many 2 ms polls, so a search cancelled by mistake would have had
    // time to end and be counted.
    EXPECT_TRUE(other->GetTrace().GetCache().HasSearchJob());
    EXPECT_EQ(Aborted(other), 0);

    // Cleared again with nothing registered: nothing is cancelled.
    Frame()->ClearSearchMarks();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(other->GetTrace().GetCache().HasSearchJob());
    // The clear no longer reaches this search, so the test ends it through the trace itself.
    other->GetTrace().CancelSearch();
    EXPECT_TRUE(WaitFor([&] { return !other->GetTrace().GetCache().HasSearchJob(); }));
}

TEST_F(CompareMarks, ARegisteredViewThatClosesIsForgotten) {
    CTraceDoc* reference = Open("reference.trc");
    CTraceDoc* compare = Open("compare.trc");
    ASSERT_TRUE(reference && compare);
    Frame()->RegisterComparedViews(ViewOf(reference), ViewOf(compare));
    // The search runs on the view that stays open, to show later that closing the other one has
    // not broken its registration.
    ASSERT_TRUE(StartSearch(compare));
    reference->OnCloseDocument();
    // Delivers pending deferred deletes, so the slots are read after the closed document's
    // clean-up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(Frame()->GetComparedView(0), nullptr);
    // The remaining view keeps its slot 1; it does not move up into the empty slot 0.
    EXPECT_EQ(Frame()->GetComparedView(1), ViewOf(compare));
    Frame()->ClearSearchMarks();
    EXPECT_TRUE(WaitFor([&] { return !compare->GetTrace().GetCache().HasSearchJob(); }));
    EXPECT_EQ(Aborted(compare), 1);
    EXPECT_EQ(Frame()->GetComparedView(1), nullptr);
}

TEST_F(CompareMarks, ClearingCancelsTheRegisteredSerialViewsSearches) {
    CSerialTraceDoc* serial = OpenSerial("link.str");
    CTraceDoc* analyzer = Open("bus.trc");
    ASSERT_TRUE(serial && analyzer);
    ASSERT_NE(serial->GetSerialTraceView(), nullptr);
    // One view goes into both slots, as in the analyzer test. The analyzer trace is left
    // unregistered and serves as the control.
    Frame()->RegisterComparedSerialViews(serial->GetSerialTraceView(), serial->GetSerialTraceView());
    EXPECT_EQ(Frame()->GetComparedSerialView(0), serial->GetSerialTraceView());
    ASSERT_TRUE(StartSearch(serial));
    ASSERT_TRUE(StartSearch(analyzer));
    Frame()->ClearSearchMarks();
    EXPECT_TRUE(WaitFor([&] { return !serial->GetTrace().GetCache().HasSearchJob(); }));
    EXPECT_EQ(Aborted(serial), 1);
    EXPECT_EQ(Frame()->GetComparedSerialView(0), nullptr);
    EXPECT_EQ(Frame()->GetComparedSerialView(1), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(analyzer->GetTrace().GetCache().HasSearchJob());
    // The map holds both kinds of trace, but the keys are addresses, so the serial cancel counted
    // above does not show up here.
    EXPECT_EQ(Aborted(analyzer), 0);
}

} // namespace
