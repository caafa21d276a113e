// The statistics setup document in the program: File New offers it and
// opens a new setup for the board's bus; File > Save As and File > Open
// write and read .ssp files (the window's layout with them); refused files
// open nothing; a new setup reads the default template of its bus; the run
// state replies 601 reach the frame's status through the document.
#include "app/ui/AppFixture.h"

#include "app/DeviceReplies.h"
#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "support/BoardRecord.h"
#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "model/CModelDefinition.h"
#include "setup/ui/SetupDocHost.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/model/StatisticsRunState.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsControlGrid.h"
#include "statistics/ui/CStatisticsControlView.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "setup/ui/CEventGrid.h"
#include <QSplitter>
#include <QTabBar>
#include "statistics/ui/CStatisticsSetupOptionSheet.h"
#include "statistics/ui/CStatisticsSetupOptionsArbiterPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsGeneralPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsPCITransferRatePropPg.h"
#include "statistics/ui/CStatisticsSetupOptionsPCIXTransferRatePropPg.h"
#include "setup/ui/CSetupOptionCyclesPropPg.h"
#include "setup/ui/CSetupOptionNotePropPg.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "grid/ui/CHexEdit.h"
#include "uikit/PropertyPage.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <functional>
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstring>

namespace {

using qbtest::AppFixture;

// Runs the program with a simulated board and works on statistics setup documents through frame
// commands, menus and direct calls, then checks the documents, their views, the written files and
// the message boxes. Dialogs are answered by callbacks: modalAnswer handles modal dialogs, and the
// file dialog responder logs each request and returns whatever chosen holds at that moment, so
// both must be set before the command that shows the dialog. Boxes pile up in boxes across steps,
// which is why tests clear it before counting again. The run state test uses no application: it
// installs a recording host in place of the frame and hands device replies straight to a document.
class StatisticsSetupDocumentTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A fatal assertion in SetUp keeps the test body from running, so no test has to check for
        // itself that the program started.
        ASSERT_TRUE(Start({}));
        AnswerFileDialogs();
    }
    // The file dialog answers with chosen (File > Open answers on its own).
    void AnswerFileDialogs() {
        // The lambda reads chosen when a dialog asks, not when it is installed, so a test can
        // point it at a new path before each command. An empty chosen answers as a cancelled
        // dialog.
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            requests.push_back(r);
            return uikit::FileDialogResult{!chosen.empty(), chosen, 1};
        });
    }
    // The argument is the board's number, which is not always the bus number of the setups made
    // for it: board 2 gives setups of bus 3 and board 4 gives bus 100, while 0 and 1 keep their
    // value.
    void Board(int busType) {
        SendBoardRecord(qbtest::SimulatorBoardRecord(busType));
    }
    uikit::DocTemplate* Statistics() const { return app->GetDocTemplate(res::IDR_STATISTICS_SETUP); }
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    // An empty path asks the template for a new document instead of reading a file. The
    // dynamic_cast turns a failed open into null, so callers assert on the result before using it.
    CStatisticsSetupDoc* NewDoc() { return dynamic_cast<CStatisticsSetupDoc*>(Statistics()->OpenDocumentFile({})); }
    // A file that cannot be read comes back as an empty vector, so callers check the size before
    // they rely on the contents.
    static std::vector<std::uint8_t> Bytes(const std::string& path) {
        return plat::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
    }
    std::vector<uikit::FileDialogRequest> requests;
    std::string chosen;
};

TEST_F(StatisticsSetupDocumentTest, FileNewOffersItAndOpensANewPciSetup) {
    Board(0);
    std::vector<std::string> listed;
    // Runs while the command below is still inside the dialog's modal loop. It notes each entry in
    // list order and selects the statistics entry on the way, so one pass gives both the offered
    // list and the choice.
    modalAnswer = [&listed](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        QListWidget* list = sheet->FilesPage().List();
        for (int i = 0; i < list->count(); ++i) {
            listed.push_back(list->item(i)->text().toStdString());
            if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
        }
        // Clicking the real button lets the sheet run its own OK handling, and the result returned
        // afterwards is the one the sheet set itself. Returning Accepted directly would skip that
        // handling.
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    EXPECT_EQ(listed, (std::vector<std::string>{"Analyzer Setup", "Exerciser", "Notepad", "Protocol Checker", "Statistics Setup"}));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsSetupDoc* doc = Docs()[0];
    EXPECT_EQ(doc->GetSetup().GetBusType(), 0);
    CStatisticsSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTabbed());
    ASSERT_EQ(view->GetTabCount(), 3);
    EXPECT_EQ(view->GetTabs()->tabText(0), "TRANSFER");
    EXPECT_EQ(view->GetTabs()->tabText(1), "STANDARD");
    EXPECT_EQ(view->GetTabs()->tabText(2), "CLOCK");
    // Each tab lists its events, its two counter pages and its charts.
    for (int tab = 0; tab < 3; ++tab) {
        ASSERT_NE(view->GetEventView(tab), nullptr);
        // The view and its grid must both agree with the pattern interface, so an event missing
        // from either shows up here for each of the three tabs.
        EXPECT_EQ(view->GetEventView(tab)->GetEventCount(), doc->GetEventPatternInterface()->GetEventCount(tab));
        ASSERT_NE(view->GetEventView(tab)->GetGrid(), nullptr);
        EXPECT_EQ(view->GetEventView(tab)->GetGrid()->GetNumberRows(), doc->GetEventPatternInterface()->GetEventCount(tab));
        ASSERT_EQ(view->GetCounterPageView(tab)->GetTabBar()->count(), 2);
        EXPECT_EQ(view->GetCounterPageView(tab)->GetTabBar()->tabText(0), "One To One");
        EXPECT_GT(view->GetControlView(tab)->GetGrid()->GetNumberRows(), 0);
    }
    // Index 3 is one past the last tab: the lookup answers null for it.
    EXPECT_EQ(view->GetEventView(3), nullptr);
    EXPECT_FALSE(doc->IsModified());
    // The streamed text is evaluated only when the expectation fails, that is when boxes has an
    // entry, so front() is not called on an empty list. The same pattern is used throughout.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupDocumentTest, SavedOpenedAndSavedAgainByteForByte) {
    Board(0);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    // Leaves a layout whose values can be told apart in the file: tab 1 is on its second page
    // while the current tab is 2, so neither the tab nor the page list is all zeros.
    view->GetTabs()->setCurrentIndex(1);
    view->GetCounterPageView(1)->GetTabBar()->setCurrentIndex(1);
    view->GetTabs()->setCurrentIndex(2);
    // Start at -1, which is no valid index, so an output that is never filled in cannot pass as
    // tab or page 0.
    int tab = -1, page = -1;
    view->GetCurrentPage(tab, page);
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(page, 0);

    chosen = env.Path("first.ssp");
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().filters.at(0).name, "Statistics Setup Files (*.ssp)");
    const std::vector<std::uint8_t> first = Bytes(chosen);
    // The header text, version 1.0 and the window's layout: tab 2, three tabs on pages 0, 1, 0.
    std::vector<std::uint8_t> start = {0x1D};
    // The first byte, 0x1D, is 29, the length of the text that follows it. The text therefore
    // fills offsets 1 to 29 and the words begin at offset 0x1E.
    for (char c : std::string("Quorbit Statistics Setup File")) start.push_back(static_cast<std::uint8_t>(c));
    // Each word is written low byte first, so 2 becomes 02 00 00 00. Eight words make 32 bytes,
    // which brings the expected start to 1 + 29 + 32 = 62 bytes.
    for (std::uint32_t w : {1u, 0u, 1u, 2u, 3u, 0u, 1u, 0u})
        for (int b = 0; b < 4; ++b) start.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    // Must stay fatal and come before the comparison, because first.begin() + start.size() would
    // run past the end of a shorter file.
    ASSERT_GE(first.size(), start.size());
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.begin() + static_cast<long>(start.size())), start);
    EXPECT_EQ(doc->GetPathName(), chosen);

    // Closing first means that the document found after reopening was built from the file and is
    // not the one still in memory.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    ASSERT_TRUE(Docs().empty());
    ASSERT_TRUE(OpenByFileMenu(env.Path("first.ssp")));
    ASSERT_EQ(Docs().size(), 1u) << (boxes.empty() ? std::string() : boxes.back().text);
    doc = Docs()[0];
    view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    view->GetCurrentPage(tab, page);
    EXPECT_EQ(tab, 2);
    // Page 1 of tab 1 was set while another tab was current at saving time, so this shows that the
    // pages of hidden tabs are stored too.
    EXPECT_EQ(view->GetCounterPageView(1)->GetSelectedPage(), 1);
    EXPECT_FALSE(doc->IsModified());

    // Save As of the active window, once the reopened one is active.
    ASSERT_TRUE(WaitFor([this, doc] {
        // Save As acts on the active window, and activation of the reopened window may come after
        // the open command has returned.
        uikit::MdiChildFrame* child = Frame()->ActiveChildFrame();
        return child && child->GetDocument() == doc;
    }));
    // The File > Open helper gives its own answer to the file dialog, so the responder that uses
    // chosen is installed again before the next Save As.
    AnswerFileDialogs();
    chosen = env.Path("second.ssp");
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    // Equal bytes mean that reading and writing lose nothing, the window layout included, since
    // the second file was written from the document read from the first.
    EXPECT_EQ(Bytes(chosen), first);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupDocumentTest, RefusedFilesOpenNoDocument) {
    Board(0);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    chosen = env.Path("good.ssp");
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    const std::vector<std::uint8_t> good = Bytes(chosen);
    // The edits below touch offset 0x22 and cut at 120, so the good file has to be longer than
    // both. It also proves that the save wrote real content.
    ASSERT_GT(good.size(), 200u);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));

    std::vector<std::uint8_t> otherHeader = good;
    // Offset 1 is the first letter of the header text. The length byte before it stays as it was,
    // so it is the text that no longer matches.
    otherHeader[1] = 'X';
    std::vector<std::uint8_t> minor1 = good;
    // The words start at 0x1E and the major version takes four bytes, so this is the low byte of
    // the second word. Version 1.0 becomes 1.1, which must be refused although the major number
    // still matches.
    minor1[0x1E + 4] = 1;   // the minor version word
    // 120 bytes keep the whole 62-byte start with its valid header and version, so reading passes
    // those checks and fails later, where the data ends.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 120);
    struct Case { const char* name; std::vector<std::uint8_t> bytes; const char* text; };
    const Case cases[] = {
        {"other.ssp", otherHeader, "This is not a Statistics Setup file!"},
        {"minor.ssp", minor1, "Unknown version of the Statistics Setup file!"},
        {"cut.ssp", cut, "Failed to open document "},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const std::string path = env.Path(c.name);
        ASSERT_TRUE(plat::WriteFileAtomic(path, std::string(c.bytes.begin(), c.bytes.end())));
        // True here says that the menu command ran, not that a document was opened. The refusal
        // shows in the empty document list and the message box.
        ASSERT_TRUE(OpenByFileMenu(path));
        EXPECT_TRUE(Docs().empty()) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        // rfind with position 0 tests whether the text starts with c.text, so a message may go on
        // after it, as the third one does after its trailing blank.
        EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u) << c.name << ": " << boxes[0].text;
    }
}

TEST_F(StatisticsSetupDocumentTest, NewSetupReadsTheDefaultTemplateOfItsBus) {
    Board(0);
    const std::string path = stats::DefaultTemplatePath(app->GetTemplatesFolder(true), "PCI");
    // The test depends on starting without a template: a file left at this path would change the
    // column order of the first setup.
    ASSERT_FALSE(plat::FileExists(path));
    // Without the file a new setup keeps the model's layout, silently.
    CStatisticsSetupDoc* plain = NewDoc();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(boxes.empty());
    CStatisticsEventPatternInterface* ev = plain->GetEventPatternInterface();
    // Columns 0 and 1 are swapped below, so both have to exist before their names are read.
    ASSERT_GT(ev->GetFieldCount(0, 0), 2);
    const std::string firstField = ev->GetFieldDisplayName(0, 0, 0);
    const std::string secondField = ev->GetFieldDisplayName(0, 0, 1);

    // A moved column written as the default template reaches the next new setup.
    ASSERT_TRUE(ev->MoveFieldColumn(0, 0, 1));
    ASSERT_EQ(ev->GetFieldDisplayName(0, 0, 0), secondField);
    // Returns 1 on success. It writes straight to the default template's path, so no file dialog
    // takes part.
    ASSERT_EQ(plain->GetSetupView()->SaveSetupFile(path), 1);
    CStatisticsSetupDoc* next = NewDoc();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetEventPatternInterface()->GetFieldDisplayName(0, 0, 0), secondField);
    // Checking the second column as well shows that the two changed places, rather than one name
    // appearing twice.
    EXPECT_EQ(next->GetEventPatternInterface()->GetFieldDisplayName(0, 0, 1), firstField);
    EXPECT_FALSE(next->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupDocumentTest, RunStatisticsTakesOnlyASetupOfTheBoardsBus) {
    Board(0);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    const std::string path = stats::DefaultTemplatePath(app->GetTemplatesFolder(true), "PCI");
    // A VME board: the PCI setup is refused with its box, nothing is registered or written.
    Board(2);
    // The document was made for the PCI board and keeps its bus after the board changes, so the
    // bus comparison fails and the run returns 0.
    EXPECT_EQ(Frame()->RunStatistics(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The selected statistics setup is not compatible with the current bus!");
    EXPECT_EQ(boxes[0].caption, "Run Statistics");
    EXPECT_EQ(Frame()->GetDataConsumer(CStatisticsSetupDoc::kConsumerSlot), nullptr);
    // The bus check must come before the run writes the default template. The successful run
    // further down does create this file.
    EXPECT_FALSE(plat::FileExists(path));
    // The PCI board again: the setup runs (its messages go nowhere unconnected).
    Board(0);
    boxes.clear();
    EXPECT_EQ(Frame()->RunStatistics(), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // The frame holds the document as its consumer interface. The cast makes both sides the same
    // pointer type, with the address of that base part, before they are compared.
    EXPECT_EQ(Frame()->GetDataConsumer(CStatisticsSetupDoc::kConsumerSlot), static_cast<IDeviceMessageConsumer*>(doc));
    EXPECT_TRUE(plat::FileExists(path));
}

TEST_F(StatisticsSetupDocumentTest, CounterPageRenameAndDelete) {
    Board(0);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    QTabBar* chooser = view->GetCounterPageView(0)->GetTabBar();
    ASSERT_EQ(chooser->count(), 2);
    // Kept now because the rename below replaces the tab text, and the first showing of the dialog
    // is expected to offer this old name.
    const std::string pageName = chooser->tabText(1).toStdString();
    // The names typed into the rename dialog, one per showing; then it is cancelled.
    std::vector<std::string> typed;
    std::vector<std::string> shownWith;
    modalAnswer = [&typed, &shownWith](QDialog& dialog) -> std::optional<int> {
        auto* rename = qobject_cast<CRenameEventDlg*>(&dialog);
        // Once the prepared names are used up the dialog is cancelled. Without this, a name
        // refused once more than expected would bring the dialog back without end.
        if (!rename || typed.empty()) return QDialog::Rejected;
        // Recorded before the new name is typed, so the entry holds what the dialog itself
        // offered.
        shownWith.push_back(rename->windowTitle().toStdString() + "|" + rename->NameEdit()->text().toStdString());
        rename->NameEdit()->setText(QString::fromStdString(typed.front()));
        typed.erase(typed.begin());
        rename->accept();
        return rename->result();
    };

    // "One To One" is neither renamed nor deleted.
    chooser->setCurrentIndex(0);
    // Both commands act on the current counter page of the current tab, here page 0, which is
    // protected by the same rule for renaming and deleting.
    for (unsigned id : {CStatisticsSetupView::kCmdRenameCounterPage, CStatisticsSetupView::kCmdDeleteCounterPage}) {
        boxes.clear();
        ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(id)));
        ASSERT_EQ(boxes.size(), 1u) << id;
        EXPECT_EQ(boxes[0].text, id == CStatisticsSetupView::kCmdRenameCounterPage
                                     ? "Not allowed to rename the \"One to One\" counter page"
                                     : "Not allowed to delete the \"One to One\" counter page");
    }
    // An empty list shows that the refusal comes before the rename dialog, not after a name has
    // been typed.
    EXPECT_TRUE(shownWith.empty());
    EXPECT_EQ(chooser->count(), 2);
    EXPECT_FALSE(doc->IsModified());

    // Blanks, then a name in use, each refused with the dialog shown again, then a new name.
    chooser->setCurrentIndex(1);
    boxes.clear();
    // Three showings: the blanks give the first box, the name in use gives the second, and " Mine
    // " is accepted with its outer blanks removed. That makes two boxes and three entries in
    // shownWith.
    typed = {"   ", "One To One", " Mine "};
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdRenameCounterPage)));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "A counter page name must at least contain one character");
    EXPECT_EQ(boxes[1].text, "Cannot rename counter page to\n\nOne To One,\n\nsince a  counter page with the same name exists");
    ASSERT_EQ(shownWith.size(), 3u);
    EXPECT_EQ(shownWith[0], "Rename Counter Page|" + pageName);
    EXPECT_EQ(chooser->tabText(1), "Mine");
    EXPECT_EQ(chooser->currentIndex(), 1);
    // The tab text above belongs to the view. This checks that the model's page carries the
    // trimmed name as well.
    EXPECT_EQ(doc->GetSetupInterface()->GetEventCounter(0, 1)->GetName(), "Mine");
    EXPECT_TRUE(doc->IsModified());

    // Deleting the last page chooses the new last one.
    doc->SetModifiedFlag(false);
    boxes.clear();
    // Page 1 is still current after the rename, so it is the one deleted. One page remains and the
    // selection falls back to index 0.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdDeleteCounterPage)));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(doc->GetSetupInterface()->GetEventCounterCount(0), 1);
    EXPECT_EQ(chooser->count(), 1);
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(StatisticsSetupDocumentTest, TemplateCommandsSaveAndLoadThroughTheTemplateDialog) {
    Board(0);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    // The same interface pointer is read again after each template load below, so the loads are
    // seen to change the layouts of this document in place.
    CStatisticsEventPatternInterface* ev = doc->GetEventPatternInterface();
    const std::string firstField = ev->GetFieldDisplayName(0, 0, 0);
    const std::string secondField = ev->GetFieldDisplayName(0, 0, 1);

    // Save Template writes the layouts where the template dialog points.
    ASSERT_TRUE(ev->MoveFieldColumn(0, 0, 1));
    // Stays set for Load Template further down, so the file written here is also the one read
    // back.
    chosen = env.Path("moved.tpl");
    ASSERT_TRUE(ChooseMenu({"File", "Save Template..."}));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().title, "Save Template");
    EXPECT_EQ(requests.back().filters.at(0).name, "Field Template Files (*.tpl)");
    ASSERT_TRUE(plat::FileExists(chosen));

    // Load Default Template puts the model's order back; Load Template the saved one.
    ASSERT_TRUE(ChooseMenu({"File", "Load Default Template"}));
    // This test has written no default template file, so the order that comes back is the model's
    // own.
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 0), firstField);
    // Cleared so that the modified flag checked below can come only from loading the template.
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(ChooseMenu({"File", "Load Template..."}));
    EXPECT_EQ(requests.back().title, "Load Template");
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 0), secondField);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;

    // A template of another bus is refused with its message; the layouts stay.
    Board(2);
    CStatisticsSetupDoc* vme = NewDoc();
    ASSERT_NE(vme, nullptr);
    // Board 2 makes a setup of bus 3. The template in chosen was written by a PCI setup of bus 0,
    // so the two cannot match.
    ASSERT_EQ(vme->GetSetup().GetBusType(), 3);
    const std::string vmeFirst = vme->GetEventPatternInterface()->GetFieldDisplayName(0, 0, 0);
    vme->SetModifiedFlag(false);
    // Called on the view directly, without the menu and its file dialog. It returns 0 for a
    // refusal, against the 1 that a successful save returns.
    EXPECT_EQ(vme->GetSetupView()->LoadSetupFile(chosen), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This is a setup template file, but it is not for the current bus model.");
    EXPECT_EQ(vme->GetEventPatternInterface()->GetFieldDisplayName(0, 0, 0), vmeFirst);
    // A refused template must leave the flag as it was, or closing the document would count as
    // having unsaved changes.
    EXPECT_FALSE(vme->IsModified());
}

TEST_F(StatisticsSetupDocumentTest, RunAnalyzerBesideAStatisticsRunOfThisSession) {
    Board(0);
    std::vector<CSetupDoc*> setups = DocumentsOf<CSetupDoc>(res::IDR_SETUP);
    ASSERT_EQ(setups.size(), 1u);
    CSetupView* analyzerView = setups[0]->GetSetupView();
    ASSERT_NE(analyzerView, nullptr);
    int sub = 0, seq = 0, row = 0;
    // Yields the sub-setup and sequencer that are active in the analyzer view. The event count q
    // has to come from this sequencer, since its events are weighed against the limit.
    ASSERT_TRUE(analyzerView->GetActiveSequencer(sub, seq, row));
    CSequencer* sequencer = setups[0]->GetSetup().GetSequencer(sub, seq);
    ASSERT_NE(sequencer, nullptr);
    const int q = sequencer->GetUsedEventCount();
    const int e = setups[0]->GetSetup().GetModelDefinition()->GetMaxEvents();

    // A statistics run this session did not start: the analyzer must wait.
    Frame()->SetStatisticsState(0);
    EXPECT_EQ(Frame()->RunAnalyzer(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("You can not run the analyzer, because the running statistics is not started by this "
                                  "Quorbit session.", 0), 0u) << boxes[0].text;

    // Started here: the events of its counter page and of the sequencer are counted.
    Frame()->SetStatisticsState(2);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Frame()->RunStatistics(), 1);
    int statisticsSub = -1, page = -1;
    // Tells which sub-setup and counter page the frame took for the run. The counter is looked up
    // with these values instead of assuming page 0.
    Frame()->GetRunStatisticsSelectors(statisticsSub, page);
    CStatisticsEventCounter* running = doc->GetSetupInterface()->GetEventCounter(statisticsSub, page);
    ASSERT_NE(running, nullptr);
    const int used = running->GetUsedEventCount();
    // Reports sampling once more, but now the run belongs to this session, so the analyzer check
    // goes on to count events instead of refusing at once.
    Frame()->SetStatisticsState(0);
    boxes.clear();
    // The only analyzer setup is the one to run.
    // "One To One" of a new PCI setup uses all E events, so no sequencer fits beside it.
    ASSERT_LT(e, used + q) << used << " + " << q << " of " << e;
    EXPECT_EQ(Frame()->RunAnalyzer(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You can not run the analyzer, because number of events used by the\nrunning event "
                             "statistics and the selected sequencer are greater than " + std::to_string(e) + ".");
}

// Records what the statistics setup document asks of the frame.
class RecordingHost : public ISetupDocHost {
public:
    HwInfo_T GetHwInfo() const override { return MakeInitialHwInfo(); }
    void SetAnalyzerState(int) override {}
    void StampRun(unsigned, std::int64_t) override {}
    void AddStatusLog(int kind, const std::string& text) override { log.push_back({kind, text}); }
    void SetCurrentStatus(int instrument, int kind, const std::string& text) override {
        // Packs both numbers into one int so that a pair can hold them with the text: instrument 1
        // with kind 2 is stored as 12. This stays unambiguous while kinds are below 10.
        status.push_back({instrument * 10 + kind, text});
    }
    void SetStatusBitmap(int index, unsigned bitmap) override { bitmaps.push_back({index, bitmap}); }
    void SetStatusPaneColor(int, unsigned, int) override {}
    void ShowTrace() override {}
    void SetLinkWatch(bool) override {}
    // Reports each consumer slot as empty, and SetDataConsumer stores nothing, so the document
    // meets no other consumer here.
    IDeviceMessageConsumer* GetDataConsumer(int) const override { return nullptr; }
    void SetDataConsumer(int, IDeviceMessageConsumer*) override {}
    std::string GetTemplatesFolder() const override { return {}; }
    std::string GetDocumentsFolder() const override { return {}; }
    void SetStatisticsState(int s) override { states.push_back(s); }
    void ShowStatistics() override { ++shown; }

    std::vector<std::pair<int, std::string>> log, status;
    std::vector<std::pair<int, unsigned>> bitmaps;
    std::vector<int> states;
    int shown = 0;
};

// Installs a host for the length of a scope and puts the former one back at the end, also when a
// fatal assertion returns early. The host passed in must outlive this object.
struct HostSwap {
    // Initialised before the constructor body runs, so it still sees the host that Install is
    // about to replace.
    ISetupDocHost* previous = ISetupDocHost::Get();
    explicit HostSwap(ISetupDocHost* h) { ISetupDocHost::Install(h); }
    ~HostSwap() { ISetupDocHost::Install(previous); }
};

// The caller owns the new message until a consumer takes it. length may be smaller than 4 to make
// a truncated reply, but must not be larger, since the buffer holds four bytes.
CMessage* StateReply(std::uint32_t state, std::uint32_t length = 4) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &state, 4);
    return new CMessage(HOST_CMD_STATISTICS_STATUS, 0, length, bytes);
}

TEST(StatisticsSetupRunState, RepliesReachTheStatusThroughTheDocument) {
    // The order of these three matters: they are destroyed in reverse, so the document goes first,
    // then the former host is restored, and the recording host goes last.
    RecordingHost host;
    HostSwap swap(&host);
    CStatisticsSetupDoc doc;
    // One row per state: the long text for the log, the short text for the status, the bitmap, the
    // kind, and how often the statistics are brought to view.
    struct Case { std::uint32_t state; const char* log; const char* status; unsigned bitmap; int kind; int shown; };
    const Case cases[] = {
        {0, "Statistics sampling...", "Sampling...", 226, 0, 1},
        {1, "Statistics triggered, sampling...", "Triggered, sampling...", 230, 0, 0},
        {2, "Statistics sampling halted", "Sampling halted", 225, 0, 0},
        {5, "Error in statistics setup", "Error in setup", 228, 2, 0},
    };
    for (const Case& c : cases) {
        // Assigning a fresh object clears the records while the address stays the same, so the
        // pointer installed by swap remains valid.
        host = RecordingHost();
        // A true return means that the document has taken the message over, so it is not deleted
        // here, unlike the refused ones below.
        ASSERT_TRUE(doc.OnDeviceMessage(StateReply(c.state))) << c.state;
        EXPECT_EQ(host.states, std::vector<int>{static_cast<int>(c.state)});
        EXPECT_EQ(host.log, (std::vector<std::pair<int, std::string>>{{c.kind, c.log}})) << c.state;
        // The 10 is instrument 1 in the packed form: state 5 with kind 2 is expected as 12, the
        // other states as 10.
        EXPECT_EQ(host.status, (std::vector<std::pair<int, std::string>>{{10 + c.kind, c.status}})) << c.state;
        EXPECT_EQ(host.bitmaps, (std::vector<std::pair<int, unsigned>>{{1, c.bitmap}})) << c.state;
        // State 0 alone brings the statistics to view. The later states of a run must not do it
        // again.
        EXPECT_EQ(host.shown, c.shown) << c.state;
        // The frame's own table of the replies no consumer takes is the same one.
        const app::RunStateText& frame = app::FindRunState(HOST_CMD_STATISTICS_STATUS, c.state);
        EXPECT_STREQ(frame.longText, c.log);
        EXPECT_STREQ(frame.shortText, c.status);
        EXPECT_EQ(frame.bitmap, c.bitmap);
        EXPECT_EQ(frame.kind, c.kind);
    }
    // Three bytes, or another reply, are not taken and change nothing.
    host = RecordingHost();
    // One byte short of the state word. The value 0 would be a valid state, so the refusal comes
    // from the length.
    CMessage* shortReply = StateReply(0, 3);
    EXPECT_FALSE(doc.OnDeviceMessage(shortReply));
    // A false return leaves the message with the caller, which has to free it.
    delete shortReply;
    CMessage* other = new CMessage(HOST_CMD_STATISTICS_107, 0, 0, nullptr);
    EXPECT_FALSE(doc.OnDeviceMessage(other));
    delete other;
    EXPECT_TRUE(host.states.empty());
    EXPECT_TRUE(host.log.empty());
}

TEST_F(StatisticsSetupDocumentTest, InsertCounterPageThroughTheSequencersInsertDialog) {
    Board(0);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    QTabBar* chooser = view->GetCounterPageView(0)->GetTabBar();
    ASSERT_EQ(chooser->count(), 2);
    const std::string second = chooser->tabText(1).toStdString();
    // Each showing: what the dialog offered, then the name, mode and type answered.
    struct Answer { std::string name; int mode; int type; };
    std::vector<Answer> answers;
    std::vector<std::string> shown;
    modalAnswer = [&answers, &shown](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertSequencerDlg*>(&dialog);
        // With no answers left the dialog is cancelled, which ends the repeated showings after a
        // refused name.
        if (!insert || answers.empty()) return QDialog::Rejected;
        // Joins what the dialog offers before any change is made: title, both type texts, the
        // checked mode, whether Before can be chosen, and the checked type. Button 0 is Before or
        // Default, button 1 is After or Copy.
        shown.push_back(insert->windowTitle().toStdString() + "|" + insert->TypeButton(0)->text().toStdString() + "|" +
                        insert->TypeButton(1)->text().toStdString() + "|" +
                        (insert->ModeButton(1)->isChecked() ? "After" : "Before") + "|" +
                        (insert->ModeButton(0)->isEnabled() ? "free" : "fixed") + "|" +
                        (insert->TypeButton(0)->isChecked() ? "Default" : "Copy"));
        const Answer a = answers.front();
        answers.erase(answers.begin());
        insert->NameEdit()->setText(QString::fromStdString(a.name));
        insert->ModeButton(a.mode)->setChecked(true);
        insert->TypeButton(a.type)->setChecked(true);
        insert->accept();
        return insert->result();
    };
    const std::string offered = "Insert Counter Page|Default Counter Page|Copy of Current Counter Page|";

    // Beside "One To One" only After: blanks, then a name in use (dialog again each time), then a copy of page 0.
    chooser->setCurrentIndex(0);
    // The blanks give the first box and the name in use gives the second. The third answer inserts
    // "Copy0", without its blanks, after page 0 as a copy. The second answer picks the default
    // type on purpose, to show that a refused choice is remembered.
    answers = {{"  ", 1, 1}, {second, 1, 0}, {" Copy0 ", 1, 1}};
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdInsertCounterPage)));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "A counter page name must at least contain one character");
    EXPECT_EQ(boxes[1].text, "Cannot insert a new counter page named\n\n" + second +
                                 ",\n\nbecause a counter page with the same name exists");
    ASSERT_EQ(shown.size(), 3u);
    // Before cannot be chosen here because nothing may be placed ahead of the "One To One" page.
    EXPECT_EQ(shown[0], offered + "After|fixed|Copy");
    EXPECT_EQ(shown[2], offered + "After|fixed|Default");   // the last choices again
    ASSERT_EQ(setup->GetEventCounterCount(0), 3);
    // Inserted after page 0, the new page takes index 1 and the former second page moves to index
    // 2.
    EXPECT_EQ(setup->GetEventCounter(0, 1)->GetName(), "Copy0");
    EXPECT_EQ(chooser->tabText(1), "Copy0");
    EXPECT_EQ(chooser->currentIndex(), 1);
    EXPECT_TRUE(doc->IsModified());

    // On the last page (a copy of "One To One" has its counters), Before with the default page.
    chooser->setCurrentIndex(2);
    // Reads the equations at the time of each call, so the same index can be compared before and
    // after an insertion. A page that does not exist gives an empty list.
    const auto expressions = [setup](int page) {
        std::vector<std::string> all;
        const CStatisticsEventCounter* p = setup->GetEventCounter(0, page);
        for (int k = 0; p && k < p->GetCounterCount(); ++k) all.push_back(p->GetCounter(k)->GetEquation());
        return all;
    };
    const std::vector<std::string> defaultPage = expressions(0);
    setup->GetEventCounter(0, 2)->GetCounter(0)->SetEquation("StatPCI0 & StatPCI1");   // so the two kinds differ
    // If the current page still equalled the default one, a copy and a default page would look the
    // same and the check after the insertion would prove nothing.
    ASSERT_NE(expressions(2), defaultPage);
    // Before on page 2 puts "Front" at index 2 and pushes the current page to index 3, which is
    // what the checks below look for.
    answers = {{"Front", 0, 0}};
    boxes.clear();
    shown.clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdInsertCounterPage)));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // The mode and type come from the last accepted answer, After and Copy. Before is free now
    // because the current page is no longer "One To One".
    EXPECT_EQ(shown.at(0), offered + "After|free|Copy");   // After was the last mode chosen
    ASSERT_EQ(setup->GetEventCounterCount(0), 4);
    EXPECT_EQ(setup->GetEventCounter(0, 2)->GetName(), "Front");
    EXPECT_EQ(expressions(2), defaultPage);
    EXPECT_EQ(setup->GetEventCounter(0, 3)->GetName(), second);
    EXPECT_EQ(chooser->currentIndex(), 2);

    // The next showing offers Before and the default page; Cancel inserts nothing.
    doc->SetModifiedFlag(false);
    shown.clear();
    answers = {};
    // Replaces the handler with one that records the offered choices and cancels, so nothing typed
    // or checked here can reach the setup.
    modalAnswer = [&shown](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertSequencerDlg*>(&dialog);
        if (insert) shown.push_back(std::string(insert->ModeButton(0)->isChecked() ? "Before" : "After") + "|" +
                                    (insert->TypeButton(0)->isChecked() ? "Default" : "Copy"));
        return QDialog::Rejected;
    };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdInsertCounterPage)));
    // Both choices come from the "Front" answer, whose mode and type were 0.
    EXPECT_EQ(shown, std::vector<std::string>{"Before|Default"});
    EXPECT_EQ(setup->GetEventCounterCount(0), 4);
    EXPECT_FALSE(doc->IsModified());
}

std::vector<std::string> PageTitles(const uikit::PropertySheet& sheet) {
    std::vector<std::string> titles;
    for (int i = 0; i < sheet.PageCount(); ++i) titles.push_back(sheet.Page(i)->Title().toStdString());
    return titles;
}

TEST_F(StatisticsSetupDocumentTest, OptionsSheetOffersThePagesOfTheBus) {
    // One row per board: the number sent, the bus model the setup must then have, the page titles
    // in order, the number of sample rates, and whether the transfer unit group is shown.
    struct Case { int board; int bus; std::vector<std::string> pages; int rates; bool units; };
    const Case cases[] = {
        {0, 0, {"General", "Bus Transfer Rate", "Arbiter", "Cycles", "External Inputs", "Run", "Note"}, 21, true},
        {1, 1, {"General", "Bus Transfer Rate", "Arbiter", "Cycles", "External Inputs", "Run", "Note"}, 21, true},
        {2, 3, {"General", "Bus Transfer Rate", "External Inputs", "Run", "Note"}, 21, true},
        {4, 100, {"General", "Bus Transfer Rate", "External Inputs", "Run", "Note"}, 19, false},
    };
    for (const Case& c : cases) {
        Board(c.board);
        CStatisticsSetupDoc* doc = NewDoc();
        ASSERT_NE(doc, nullptr) << c.bus;
        ASSERT_EQ(doc->GetSetupInterface()->GetBusModelId(), c.bus);
        // The checks inside the handler count for nothing if the sheet never appears, so the
        // number of showings is verified after the command.
        int seen = 0;
        // Set again for each row, since it refers to that row's case and document. The checks
        // inside are EXPECT ones because a fatal assertion needs a function returning void, and
        // this one returns a value.
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            ++seen;
            EXPECT_EQ(sheet->windowTitle(), "Statistics Setup Options");
            EXPECT_EQ(PageTitles(*sheet), c.pages) << c.bus;
            EXPECT_TRUE(sheet->ApplyButton()->isHidden());
            QComboBox* rates = sheet->GeneralPage()->SampleRates();
            EXPECT_EQ(rates->count(), c.rates) << c.bus;
            // The 21-entry list ends at 30s and the 19-entry list of board 4 ends at 10s, so the
            // last text shows that the shorter list is cut at the long end.
            EXPECT_EQ(rates->itemText(rates->count() - 1), c.rates == 21 ? "30s" : "10s");
            EXPECT_EQ(rates->currentIndex(), static_cast<int>(doc->GetSetupInterface()->GetSampleRateIndex()));
            EXPECT_TRUE(sheet->GeneralPage()->TimingGroup()->isHidden());   // tab 0
            // Which transfer rate page exists depends on the bus, so each page pointer is tested
            // before use. The same goes for the arbiter page.
            if (sheet->PciXPage()) {
                EXPECT_EQ(!sheet->PciXPage()->Units().box->isHidden(), c.units) << c.bus;
            }
            // A board of kind 6: two arbiter choices and two grant choices per group.
            if (CStatisticsSetupOptionsArbiterPropPg* arbiter = sheet->ArbiterPage()) {
                // The index follows the titles above: where there is an arbiter page it comes
                // third, and the transfer rate page is second.
                sheet->SetActivePage(2);
                EXPECT_FALSE(arbiter->Choices().buttons->button(1)->isHidden());
                EXPECT_TRUE(arbiter->Choices().buttons->button(2)->isHidden());
            }
            if (CStatisticsSetupOptionsPCITransferRatePropPg* pci = sheet->PciPage()) {
                sheet->SetActivePage(1);
                EXPECT_FALSE(pci->Grant(0).buttons->button(1)->isHidden());
                EXPECT_TRUE(pci->Grant(0).buttons->button(2)->isHidden());
                EXPECT_TRUE(pci->Grant(1).buttons->button(2)->isHidden());
            }
            // Cancelling must leave the document unmodified, which is checked once the command has
            // returned.
            return QDialog::Rejected;
        };
        ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions)));
        EXPECT_EQ(seen, 1) << c.bus;
        EXPECT_FALSE(doc->IsModified());
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    }
}

TEST_F(StatisticsSetupDocumentTest, OptionsOkStoresTheChoicesAndMarksOnlyCyclesAndNotes) {
    Board(1);
    CStatisticsSetupDoc* doc = NewDoc();
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    CStatisticsChartDefinition* rate = nullptr;
    // Looks the chart up by its unit because the test later watches that unit change. The pointer
    // is kept, so the chart has to be updated in place and not replaced.
    for (CStatisticsChartDefinition* chart : *setup->GetChartDefinitions(0))
        if (chart->GetUnit() == "MByte/s") rate = chart;
    ASSERT_NE(rate, nullptr);
    // The handler holds a reference to this function, so each step assigns a new edit and runs the
    // same handler again. It must be assigned before options() is called, as calling an empty
    // function throws.
    std::function<void(CStatisticsSetupOptionSheet&)> edit;
    modalAnswer = [&edit](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        edit(*sheet);
        sheet->OkButton()->click();
        return sheet->result();
    };
    // A failed assertion here leaves only the lambda, so the test goes on to its next checks.
    const auto options = [this] { ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions))); };

    // Only the sample rate and the requester IDs (equal ones are fine on PCI-X): not modified.
    edit = [](CStatisticsSetupOptionSheet& s) {
        s.GeneralPage()->SampleRates()->setCurrentIndex(4);
        s.SetActivePage(1);
        // The IDs are read as hexadecimal: "2a" is expected back as 0x2A. The fourth field is left
        // empty on purpose.
        for (int n = 0; n < 4; ++n) s.PciXPage()->IdEdit(n)->setText(n == 3 ? QString() : QStringLiteral("2a"));
    };
    options();
    EXPECT_EQ(setup->GetSampleRateIndex(), 4u);
    EXPECT_EQ(setup->GetPciXRequesterWord(0), 0x2Au);
    EXPECT_EQ(setup->GetPciXRequesterWord(2), 0x2Au);
    EXPECT_EQ(setup->GetPciXRequesterWord(3), 3u);   // an empty text keeps the ID
    // The sample rate and the requester IDs were stored, yet neither counts as a change of the
    // document.
    EXPECT_FALSE(doc->IsModified());

    // Transfers: the unit word and the chart unit; the arbiter; a cycle bit marks the document.
    edit = [](CStatisticsSetupOptionSheet& s) {
        s.PciXPage()->Units().buttons->button(1)->setChecked(true);
        s.ArbiterPage()->Choices().buttons->button(1)->setChecked(true);
        // Flips the box instead of setting it, so the mask is bound to change whatever the setup
        // started with. Box 3 stands for bit 3, value 8.
        s.CyclesPage()->BitBox(3)->setChecked(!s.CyclesPage()->BitBox(3)->isChecked());
    };
    // Read before the sheet is accepted, to give the old mask for the exclusive-or below.
    const std::uint32_t cycles = setup->GetCycleMask();
    options();
    EXPECT_EQ(setup->GetTransferRateUnit(), 0x8000u);
    EXPECT_EQ(rate->GetUnit(), "MXfers/s");
    // The second button is stored as 2, so the value kept is not the button's index.
    EXPECT_EQ(setup->GetArbiterSelection(), 2u);
    EXPECT_EQ(setup->GetCycleMask(), cycles ^ 8u);
    EXPECT_TRUE(doc->IsModified());

    // Back to bytes: the unit comes back; the notes alone mark the document.
    doc->SetModifiedFlag(false);
    edit = [](CStatisticsSetupOptionSheet& s) {
        s.PciXPage()->Units().buttons->button(0)->setChecked(true);
        s.NotePage()->Edit()->setPlainText(QStringLiteral("bench 3"));
    };
    options();
    EXPECT_EQ(setup->GetTransferRateUnit(), 0u);
    EXPECT_EQ(rate->GetUnit(), "MByte/s");
    EXPECT_EQ(setup->GetNotes(), "bench 3");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupDocumentTest, OptionsOfPciExpressAndVme) {
    // PCI Express: equal requester IDs keep the sheet open; the cycle mask becomes 0 and marks the document.
    Board(4);
    CStatisticsSetupDoc* pcie = NewDoc();
    ASSERT_NE(pcie, nullptr);
    CStatisticsSetupInterface* setup = pcie->GetSetupInterface();
    // Bits 0 and 2 are set so that the later 0 is a visible change and not just the starting
    // value.
    setup->SetCycleMask(5);
    bool stayedOpen = false;
    modalAnswer = [&stayedOpen](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        sheet->SetActivePage(1);
        // The second and third IDs are equal. The sheet refuses them at the first OK and accepts
        // "4" in the third place at the next one.
        const char* ids[] = {"1", "2", "2", "3"};
        for (int n = 0; n < 4; ++n) sheet->PciXPage()->IdEdit(n)->setText(QString::fromLatin1(ids[n]));
        sheet->OkButton()->click();
        // Read between the two clicks, while the sheet should still be up. It must also stay on
        // page 1, where the wrong IDs can be corrected.
        stayedOpen = sheet->isVisible() && sheet->GetActiveIndex() == 1;
        sheet->PciXPage()->IdEdit(2)->setText(QStringLiteral("4"));
        sheet->OkButton()->click();
        return sheet->result();
    };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "All transfer rate ReqIDs must be different!\nPlease correct and try again.");
    EXPECT_EQ(boxes[0].caption, "Requester IDs");
    // Masks the box type so that other flags combined with the error icon do not matter.
    EXPECT_EQ(boxes[0].type & uikit::MB_ICONERROR, uikit::MB_ICONERROR);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(setup->GetPciXRequesterWord(1), 2u);
    EXPECT_EQ(setup->GetPciXRequesterWord(2), 4u);
    EXPECT_EQ(setup->GetCycleMask(), 0u);
    EXPECT_TRUE(pcie->IsModified());

    // VME, second tab: the timing frequency is offered and stored for that sub-setup only.
    boxes.clear();
    Board(2);
    CStatisticsSetupDoc* vme = NewDoc();
    ASSERT_NE(vme, nullptr);
    CStatisticsSetupView* view = vme->GetSetupView();
    ASSERT_TRUE(view->IsTabbed());
    // The options command works on the tab that is current, and the timing group is hidden on tab
    // 0, so the second tab has to be chosen first.
    view->GetTabs()->setCurrentIndex(1);
    CStatisticsSetupInterface* vmeSetup = vme->GetSetupInterface();
    const std::uint32_t first = vmeSetup->GetTimingFrequencyIndex(0);
    bool timingShown = false;
    modalAnswer = [&timingShown, first](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        timingShown = !sheet->GeneralPage()->TimingGroup()->isHidden();
        // Picks a value that surely differs from that of sub-setup 0: 6 if that one is 7,
        // otherwise 7. Storing it in the wrong place would then show.
        sheet->GeneralPage()->TimingFrequencies()->setCurrentIndex(first == 7 ? 6 : 7);
        sheet->OkButton()->click();
        return sheet->result();
    };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions)));
    EXPECT_TRUE(timingShown);
    EXPECT_EQ(vmeSetup->GetTimingFrequencyIndex(1), first == 7 ? 6u : 7u);
    EXPECT_EQ(vmeSetup->GetTimingFrequencyIndex(0), first);
    EXPECT_EQ(vmeSetup->GetCycleMask(), 0u);   // VME counts no cycles: the new setup's 127 goes
    EXPECT_TRUE(vme->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupDocumentTest, PagesFillTheWindowAcrossResizes) {
    // PCI has three tabs, PCI Express a single page without tabs.
    for (int board : {0, 4}) {
        Board(board);
        CStatisticsSetupDoc* doc = NewDoc();
        ASSERT_NE(doc, nullptr);
        CStatisticsSetupView* view = doc->GetSetupView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->IsTabbed(), board == 0);
        // Without tabs the splitter fills the window; the tab container's
        // border lies outside it.
        QWidget* filling = view->IsTabbed() ? static_cast<QWidget*>(view->GetTabs()) : view->GetSplitter(0);
        // An ordinary size, then a tall narrow one and a wide flat one, so width and height each
        // grow and shrink between steps.
        for (const QSize size : {QSize(640, 480), QSize(300, 900), QSize(1200, 200)}) {
            view->resize(size);
            // At 640 by 480 the tab container is expected at x -6 with size 652 by 486, which puts
            // 6 pixels outside the view on the left, the right and the bottom, and none at the
            // top.
            const QRect expected = view->IsTabbed() ? QRect(-6, 0, size.width() + 12, size.height() + 6) : view->rect();
            EXPECT_EQ(filling->geometry(), expected) << board << " " << size.width();
        }
        // Closes the window before the next board is set, so the second round starts without the
        // first document.
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    }
}

} // namespace
