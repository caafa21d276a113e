// Closing a serial trace window while the search sheet is bound to it: the
// view tells the frame while it is still whole, so the sheet lets it go
// ("No Trace Window Active") without reading a half-destroyed view.

#include "app/ui/AppFixture.h"

#include "app/ui/MainFrame.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPropSheet.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"

#include <QApplication>
#include <QPointer>

namespace {

class SerialSearchSheetClose : public qbtest::AppFixture {
protected:
    std::vector<CSerialTraceDoc*> SerialDocs() const
    {
        return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
    }
};

TEST_F(SerialSearchSheetClose, ClosingTheBoundWindowUnbindsTheSheetFirst)
{
    qbtest::RegisterBusModels();
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
    qbtest::GiveBlockLineCounts(golden);
    const std::string path = env.Path("closing.str");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(SerialDocs().size(), 1u);
    CSerialTraceView* view = SerialDocs()[0]->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->AreDisplaysReady(); }));

    CMainFrame* frame = Frame();
    ASSERT_TRUE(frame->ExecuteCommand(res::Id(34035)));
    QPointer<CSearchPropSheet> sheet = frame->GetSearchSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->FieldPage()->TitleText().find("No Trace Window Active"), std::string::npos);

    bool toldWhileWhole = false;
    QObject::connect(view, &QObject::destroyed, [&] {
        // By the time the QObject goes the sheet has already let the view go.
        toldWhileWhole = sheet && sheet->FieldPage()->TitleText().find("No Trace Window Active") != std::string::npos;
    });
    SerialDocs()[0]->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(SerialDocs().empty());
    ASSERT_TRUE(sheet) << "the sheet stays open";
    EXPECT_TRUE(toldWhileWhole);
    EXPECT_NE(sheet->FieldPage()->TitleText().find("No Trace Window Active"), std::string::npos)
        << sheet->FieldPage()->TitleText();
    sheet->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
