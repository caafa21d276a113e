// Every entry of every drop list of the three PCI Express packet editors,
// chosen with the mouse as a user does: the analyzer setup that opens on
// connecting to the 27x simulator, a new statistics setup of that board,
// and the search sheet over a PCI Express trace. The cell is clicked, then
// its drop button, then the entry in the list that opens; the cell then
// shows what the entry stands for.

#include "SimulatorSessionFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "grid/CPCCell.h"
#include "grid/ui/CPCCheckBoxType.h"
#include "grid/ui/CPCDropListType.h"
#include "grid/ui/CPCEllipsisType.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPCLstBox.h"
#include "grid/ui/CPacketCtrl.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPropSheet.h"
#include "setup/ui/CEventPacketCtrl.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupView.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "statistics/ui/CStatisticsPacketCtrl.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"

#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <set>
#include <string>

namespace {

// What a chosen entry puts into its cell, read as the entries are written:
// a name, blanks and a bit pattern, apart at the last blank. The "<clear>"
// entry stands for its all don't-care pattern, every other for its name;
// an entry without a blank is a name alone.
std::string ShownValue(const QString& entry)
{
    const std::string e = entry.toStdString();
    const std::size_t blank = e.find_last_of(' ');
    std::string value;
    if (blank == std::string::npos)
        value = e;
    else if (e.find("<clear>") != std::string::npos)
        value = e.substr(blank + 1);
    else
        value = e.substr(0, blank);
    const std::size_t first = value.find_first_not_of(' ');
    const std::size_t last = value.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

// Whether a cell's text shows the entry: its value, or for a "<clear>"
// without a pattern, a pattern of don't-care bits only.
bool Shows(const std::string& text, const QString& entry)
{
    if (entry.trimmed() == QStringLiteral("<clear>"))
        return !text.empty() && text.find_first_not_of('x') == std::string::npos;
    return text == ShownValue(entry);
}

void Settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

class PacketEditorDropLists : public qbtest::SimulatorSessionFixture {
protected:
    // The open list of a drop-list cell type of the editor, or null.
    static grid::CPCLstBox* OpenList(grid::CPacketCtrl* ctrl)
    {
        if (auto* type = dynamic_cast<grid::CPCDropListType*>(ctrl->GetCellTypeOf(ctrl->Info()->currentCol, ctrl->Info()->currentRow)))
            return qobject_cast<grid::CPCLstBox*>(type->List());
        return nullptr;
    }
    // Brings the cell into view, clicks it (on its name) and then its drop
    // button, as a user opens the list; the list that opened, or null.
    static grid::CPCLstBox* ClickOpen(grid::CPacketCtrl* ctrl, int col, std::int32_t row)
    {
        // Without a window manager the offscreen platform now and then
        // leaves no window active at all (a user's click always has one):
        // the list then loses its focus at once and closes, and the click
        // is made again in the window made active.
        for (int attempt = 0; attempt < 3; ++attempt) {
            grid::CPCLstBox* list = ClickOpenOnce(ctrl, col, row);
            if (list || QApplication::activeWindow())
                return list;
        }
        return nullptr;
    }
    static grid::CPCLstBox* ClickOpenOnce(grid::CPacketCtrl* ctrl, int col, std::int32_t row)
    {
        ctrl->MoveToCell(col, row);
        Settle();
        QWidget* window = ctrl->GridWindow();
        // A click into a window makes it the active one.
        if (!window->window()->isActiveWindow()) {
            window->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window->window()));
        }
        QRect rect;
        if (ctrl->GetCellRect(col, row, &rect) != 0)
            return nullptr;
        const QPoint name(rect.left() + 4, rect.top() + rect.height() / 4);
        const QPoint button = grid::CPCEllipsisType::Button(grid::CPCCheckBoxType::ValueBand(rect)).center();
        EXPECT_TRUE(window->rect().contains(name) && window->rect().contains(button))
            << "cell " << col << ", " << row << " out of view";
        QTest::mouseClick(window, Qt::LeftButton, {}, name);
        Settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, button);
        Settle();
        return OpenList(ctrl);
    }
    // Opens the cell's list and clicks its entry at index; the entry's
    // text, or an empty text when the list has no such entry (then closed
    // with Escape). A list that does not open is a failure. The chosen value
    // shows in the field's cell, which is then the current cell: a packet
    // type chosen rebuilds the event, and its field may move (col follows).
    static std::optional<QString> ChooseAt(grid::CPacketCtrl* ctrl, int& col, std::int32_t row, int index,
                                           const std::string& where)
    {
        const std::string field = ctrl->GetCellLabelText(col, row);
        QPointer<grid::CPCLstBox> open;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            open = ClickOpen(ctrl, col, row);
            if (!open) {
                ADD_FAILURE() << where << ": no list opened";
                return std::nullopt;
            }
            if (index >= open->count()) {
                QTest::keyClick(open, Qt::Key_Escape);
                Settle();
                return QString();
            }
            open->scrollToItem(open->item(index));
            Settle();
            // Closed meanwhile only when no window is active (see ClickOpen).
            EXPECT_TRUE(open || !QApplication::activeWindow()) << where << ": the list closed by itself";
        }
        if (!open) {
            ADD_FAILURE() << where << ": the list kept closing";
            return std::nullopt;
        }
        grid::CPCLstBox* list = open.data();
        QListWidgetItem* item = list->item(index);
        const QString entry = item->text();
        const QRect at = list->visualItemRect(item);
        EXPECT_TRUE(list->viewport()->rect().contains(at.center())) << where << ": " << entry.toStdString();
        EXPECT_EQ(list->itemAt(at.center()), item) << where << ": " << entry.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        Settle();
        EXPECT_TRUE(open.isNull()) << where << ": the list stayed open after " << entry.toStdString();
        EXPECT_EQ(ctrl->Info()->currentRow, row) << where << ": " << entry.toStdString();
        col = ctrl->Info()->currentCol;
        EXPECT_EQ(ctrl->GetCellLabelText(col, row), field) << where << ": the current cell after choosing \""
                                                            << entry.toStdString() << "\"";
        EXPECT_TRUE(Shows(ctrl->GetCellText(col, row), entry))
            << where << ": the cell shows \"" << ctrl->GetCellText(col, row) << "\" after choosing \""
            << entry.toStdString() << "\"";
        return entry;
    }
    static std::string Where(grid::CPacketCtrl* ctrl, const char* editor, int col, std::int32_t row)
    {
        return std::string(editor) + ", " + ctrl->GetCellLabelText(0, row) + " " + ctrl->GetCellLabelText(col, row) +
               " (row " + std::to_string(row) + ", column " + std::to_string(col) + ")";
    }
    // The column of a field of a row by its name; -1 when the row has none.
    static int FieldColumn(grid::CPacketCtrl* ctrl, std::int32_t row, const std::string& name)
    {
        for (int col = 1; col < ctrl->GetRowColumnCount(row); ++col)
            if (ctrl->GetCellLabelText(col, row) == name)
                return col;
        return -1;
    }
    // The row of an event by the name in its first cell; -1 when none.
    static std::int32_t EventRow(grid::CPacketCtrl* ctrl, const std::string& name)
    {
        for (std::int32_t row = 0; row < ctrl->GetRowCount(); ++row) {
            std::string label = ctrl->GetCellLabelText(0, row);
            if (!label.empty() && label.back() == '*')
                label.pop_back();
            if (label == name)
                return row;
        }
        return -1;
    }
    // Chooses the entry named name in a cell's list (the first entry whose
    // name it is); false when the list has none.
    static bool ChooseNamed(grid::CPacketCtrl* ctrl, int& col, std::int32_t row, const std::string& name, const char* editor)
    {
        for (int i = 0;; ++i) {
            const std::optional<QString> entry = ChooseAt(ctrl, col, row, i, Where(ctrl, editor, col, row));
            if (!entry || entry->isEmpty())
                return false;
            if (ShownValue(*entry) == name)
                return true;
        }
    }
    // Chooses every entry of every drop list of every row, one after the
    // other; the number of entries chosen. The names of the fields whose
    // lists were gone through are added to fields.
    static int ChooseEveryEntry(grid::CPacketCtrl* ctrl, const char* editor, std::set<std::string>& fields)
    {
        int chosen = 0;
        for (std::int32_t row = 0; row < ctrl->GetRowCount(); ++row) {
            for (int col = 0; col < ctrl->GetRowColumnCount(row); ++col) {
                grid::CPCCell cell;
                ctrl->FetchCell(col, row, &cell);
                if (!dynamic_cast<grid::CPCDropListType*>(ctrl->GetCellTypeOf(col, row)) || cell.GetReadOnly() == 1)
                    continue;
                fields.insert(ctrl->GetCellLabelText(col, row));
                // A packet type chosen rebuilds the row: its fields change.
                for (int i = 0; col < ctrl->GetRowColumnCount(row); ++i) {
                    const std::optional<QString> entry = ChooseAt(ctrl, col, row, i, Where(ctrl, editor, col, row));
                    if (!entry || entry->isEmpty())
                        break;
                    ++chosen;
                }
            }
        }
        return chosen;
    }
    // The window of a view, maximised in a large main window, as a user
    // makes room for a wide editor.
    void Maximise(QWidget* view)
    {
        Frame()->resize(1600, 1200);
        Frame()->show();
        for (QWidget* w = view; w; w = w->parentWidget())
            if (auto* child = qobject_cast<QMdiSubWindow*>(w))
                child->showMaximized();
        Settle();
    }
    // An editor built with the program's window: MWr chosen in the FmtType
    // of the named event, then every entry of every list.
    static void MwrThenEveryEntry(grid::CPacketCtrl* ctrl, const std::string& event, const char* editor)
    {
        ASSERT_NE(ctrl, nullptr);
        ASSERT_TRUE(ctrl->isVisible());
        const std::int32_t row = EventRow(ctrl, event);
        ASSERT_GE(row, 0);
        int fmt = FieldColumn(ctrl, row, "FmtType");
        ASSERT_GT(fmt, 0);
        ASSERT_TRUE(ChooseNamed(ctrl, fmt, row, "MWr", editor));
        EXPECT_EQ(ctrl->GetCellText(fmt, row), "MWr");
        std::set<std::string> fields;
        EXPECT_GT(ChooseEveryEntry(ctrl, editor, fields), 20);
        EXPECT_EQ(fields.count("FmtType"), 1u);
    }
    std::vector<CStatisticsSetupDoc*> StatisticsDocs() const
    {
        return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP);
    }
    std::vector<CSerialTraceDoc*> SerialDocs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // The program started, a PCI Express trace written as name opened by
    // File > Open, and Search & Filter Patterns chosen over it; null (with
    // the failure told) when any of it did not happen.
    QPointer<CSearchPropSheet> OpenSearchSheetOverATrace(const std::string& name)
    {
        qbtest::RegisterBusModels();
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        qbtest::GiveBlockLineCounts(golden);
        const std::string path = env.Path(name);
        if (!qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)) || !Start({}) ||
            !OpenByFileMenu(path) || SerialDocs().size() != 1) {
            ADD_FAILURE() << "the trace did not open" << (boxes.empty() ? std::string() : ": " + boxes.front().text);
            return nullptr;
        }
        CSerialTraceView* trace = SerialDocs()[0]->GetSerialTraceView();
        QAction* patterns = Frame()->CommandAction(res::ID_TRACE_SEARCH_PATTERNS);
        if (!WaitFor([trace] { return trace->AreDisplaysReady(); }) || !patterns || !patterns->isEnabled()) {
            ADD_FAILURE() << "Search & Filter Patterns is not offered over the trace";
            return nullptr;
        }
        patterns->trigger();
        QPointer<CSearchPropSheet> sheet = Frame()->GetSearchSheet();
        EXPECT_TRUE(sheet) << "no search sheet";
        return sheet;
    }
};

// The analyzer setup that opens on connecting to the 27x board: MWr into
// PCIe0's FmtType, then every entry of every list.
TEST_F(PacketEditorDropLists, AnalyzerSetupOfThePciExpressBoard)
{
    busChoice = CSimulatorSettingsDialog::kPcie;
    ASSERT_TRUE(StartConnected()) << Log();
    CSetupView* view = OnlySetup()->GetSetupView();
    Maximise(view);
    MwrThenEveryEntry(view->GetEventView(0)->GetPacketEditor(), "PCIe0", "analyzer setup");
    EXPECT_TRUE(OnlySetup()->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// A new statistics setup of the 27x board: its packet editor alike.
TEST_F(PacketEditorDropLists, StatisticsSetupOfThePciExpressBoard)
{
    busChoice = CSimulatorSettingsDialog::kPcie;
    ASSERT_TRUE(StartConnected()) << Log();
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        if (!sheet)
            return AnswerConnectDialogs(dialog);
        QListWidget* list = sheet->FilesPage().List();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QStringLiteral("Statistics Setup"))
                list->setCurrentRow(i);
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(ChooseMenu({"File", "New...\tCtrl+N"}) || ChooseMenu({"File", "New..."}));
    ASSERT_EQ(StatisticsDocs().size(), 1u);
    CStatisticsSetupView* view = StatisticsDocs()[0]->GetSetupView();
    Maximise(view);
    MwrThenEveryEntry(view->GetEventView(0)->GetStatisticsPacketCtrl(), "StatPCIe0", "statistics setup");
    EXPECT_TRUE(StatisticsDocs()[0]->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// The program ends while the search sheet over a trace is still open: the
// trace's view going away in the frame's teardown calls into no part of
// the frame that is already gone.
TEST_F(PacketEditorDropLists, TheProgramEndsWithTheSearchSheetOpen)
{
    QPointer<CSearchPropSheet> sheet = OpenSearchSheetOverATrace("open-sheet.str");
    ASSERT_TRUE(sheet);
    Settle();
    EXPECT_EQ(app->Finish(), 0);
    app.reset();
    EXPECT_FALSE(sheet);
}

// The search sheet over a PCI Express trace opened by File > Open: the
// packet editor of its Events page alike.
TEST_F(PacketEditorDropLists, SearchSheetOfAPciExpressTrace)
{
    QPointer<CSearchPropSheet> sheet = OpenSearchSheetOverATrace("drop.str");
    ASSERT_TRUE(sheet);
    sheet->resize(1200, 900);
    sheet->SetActivePage(0);
    Settle();
    CSearchPacketCtrl* ctrl = sheet->FieldPage()->PacketEditor();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(ctrl->isVisible());
    // A pattern of each packet class, by the editor's context menu.
    const struct {
        const char* name;
        int packetClass;
    } events[] = {{"Tlp", 0}, {"Dllp", 1}, {"Plp", 2}};
    for (const auto& e : events) {
        modalAnswer = [&e](QDialog& dialog) -> std::optional<int> {
            auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
            if (!insert)
                return QDialog::Rejected;
            insert->show();
            insert->PositionButton(1)->setChecked(true);
            insert->PacketTypeButton(e.packetClass)->setChecked(true);
            insert->NameEdit()->setText(QString::fromLatin1(e.name));
            insert->accept();
            return insert->result();
        };
        QTest::mouseClick(ctrl->GridWindow(), Qt::RightButton, {}, QPoint(8, 8));
        Settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(ChooseFromMenu(menu, "Insert Event..."));
        menu->close();
        Settle();
    }
    modalAnswer = {};
    ASSERT_EQ(ctrl->GetRowCount(), 3);

    std::set<std::string> fields;
    EXPECT_GT(ChooseEveryEntry(ctrl, "search sheet", fields), 20);
    EXPECT_EQ(fields.count("FmtType"), 1u);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    sheet->close();
    Settle();
    for (CSerialTraceDoc* doc : SerialDocs()) {
        WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
        doc->OnCloseDocument();
    }
    Settle();
}

} // namespace
