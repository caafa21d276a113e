// The trial a new user makes of the program, replayed under the offscreen
// platform (tools/trial/replay-trial.sh runs it): connected to each
// simulator, a capture, every pane and the trace window shown, the trace
// saved, closed and opened again. After each step nothing may have said an
// error, no pane shown may be empty or narrower than its content, no child
// window smaller than its usable size, and no heading of a grid or list may
// be clipped (a heading that does not fit is elided with the whole text as
// its tooltip). Tools > Hardware > Checksums... must report the images the
// board's flash holds (never an empty flash), and Packet Distribution the
// times and packet count of a PCI Express trace. With QB_TRIAL_SHOTS naming a
// folder, each step leaves a picture of the window there.
#include "app/connect/SimulatorSessionFixture.h"

#include "comm/ui/CreateChecksumDialog.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DockPane.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeView>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Trial {
    const char* name;
    int bus;                 // the simulator settings dialog's choice
    res::Id traceTemplate;   // the trace window's document template
    const char* traceFile;   // what the trace is saved as
};

class NewcomerTrial : public qbtest::SimulatorSessionFixture, public ::testing::WithParamInterface<Trial> {
protected:
    void SetUp() override
    {
        SimulatorSessionFixture::SetUp();
        busChoice = GetParam().bus;
    }
    std::size_t TraceWindows() const { return app->GetDocTemplate(GetParam().traceTemplate)->Documents().size(); }

    // The width a heading's text needs in this font, with the cell's margins.
    static int NeededWidth(const QFontMetrics& metrics, const QString& text)
    {
        return metrics.horizontalAdvance(text) + 4;
    }
    // The tooltip a grid shows over a point of its viewport.
    static QString GridTip(uikit::GridCtrl* grid, const QPoint& at)
    {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::text();
    }

    // What of a pane's content is narrower than it needs: a list or tree
    // of one column narrower than its widest item (its text, icon and
    // indent), a row of page tabs that does not show every title.
    static std::vector<std::string> NarrowParts(QWidget* content)
    {
        std::vector<std::string> parts;
        for (QTreeView* tree : content->findChildren<QTreeView*>()) {
            if (!tree->isVisible() || !tree->model() || tree->model()->rowCount() == 0)
                continue;
            if (!tree->isHeaderHidden() && tree->model()->columnCount() > 1)
                continue;   // columns of a list: its headings are checked below
            const int needed = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);   // with the indent
            if (tree->viewport()->width() < needed)
                parts.push_back("its list " + tree->objectName().toStdString() + " is " +
                                std::to_string(tree->viewport()->width()) + " px wide, its items need " +
                                std::to_string(needed));
        }
        for (QTabBar* tabs : content->findChildren<QTabBar*>()) {
            if (!tabs->isVisible() || tabs->count() == 0)
                continue;
            const QRect last = tabs->tabRect(tabs->count() - 1);
            const QRect first = tabs->tabRect(0);
            int titles = 0;
            for (int tab = 0; tab < tabs->count(); ++tab)
                titles += tabs->fontMetrics().horizontalAdvance(tabs->tabText(tab));
            if (first.left() < 0 || last.right() >= tabs->width() || tabs->width() < titles)
                parts.push_back("its page tabs are " + std::to_string(tabs->width()) + " px wide, their titles need " +
                                std::to_string(titles));
        }
        return parts;
    }

    // What is wrong on screen after a step: error boxes, empty or narrow
    // panes, small child windows, clipped headings.
    std::vector<std::string> Faults(const std::string& step)
    {
        QApplication::processEvents();
        if (const char* shots = std::getenv("QB_TRIAL_SHOTS")) {
            QString name = QString::fromStdString(std::string(GetParam().name) + "-" + step);
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            Frame()->grab().save(QDir(QString::fromUtf8(shots)).filePath(name + QStringLiteral(".png")));
        }
        std::vector<std::string> faults;
        for (const uikit::MessageBoxRequest& box : boxes)
            if ((box.type & 0xF0) == uikit::MB_ICONERROR || (box.type & 0xF0) == uikit::MB_ICONWARNING)
                faults.push_back(step + ": an error box: " + box.text);
        boxes.clear();
        for (uikit::DockPane* pane : Frame()->findChildren<uikit::DockPane*>()) {
            // Shown: visible and not behind another pane of its tab group.
            if (!pane->isVisible() || pane->visibleRegion().isEmpty())
                continue;
            QWidget* content = pane->Content();
            const std::string name = pane->windowTitle().toStdString();
            if (!content || !content->isVisible() || content->width() <= 0 || content->height() <= 0) {
                faults.push_back(step + ": pane \"" + name + "\" is empty");
                continue;
            }
            for (const std::string& part : NarrowParts(content))
                faults.push_back(step + ": pane \"" + name + "\" is " + std::to_string(content->width()) +
                                 " px wide: " + part);
        }
        // A child window has the greater part of the area, as it opened,
        // unless it is minimised.
        QMdiArea* area = Frame()->MdiArea();
        const QSize usable(area->viewport()->width() * 3 / 5, area->viewport()->height() / 2);
        for (QMdiSubWindow* child : area->subWindowList()) {
            if (!child->isVisible() || child->isMinimized())
                continue;
            if (child->width() < usable.width() || child->height() < usable.height())
                faults.push_back(step + ": window \"" + child->windowTitle().toStdString() + "\" is " +
                                 std::to_string(child->width()) + " x " + std::to_string(child->height()) +
                                 " px, less than " + std::to_string(usable.width()) + " x " +
                                 std::to_string(usable.height()));
        }
        for (uikit::GridCtrl* grid : Frame()->findChildren<uikit::GridCtrl*>()) {
            if (!grid->isVisible())
                continue;
            for (int r = 1; r <= grid->GetTH_NumberRows(); ++r)
                for (int col = grid->GetLeftCol(); col >= 0 && col <= grid->GetRightCol(); ++col) {
                    uikit::GridCell cell;
                    if (grid->GetCell(col, -r, &cell) != 0)
                        continue;
                    const QString text = cell.GetText();
                    QRect rect;
                    if (text.isEmpty() || grid->GetCellRect(col, -r, &rect) != 0 || rect.width() <= 0)
                        continue;
                    const QFontMetrics metrics(cell.GetFont() ? *cell.GetFont() : grid->font());
                    if (NeededWidth(metrics, text) <= rect.width())
                        continue;
                    if (GridTip(grid, rect.center()) != text)
                        faults.push_back(step + ": grid " + grid->objectName().toStdString() + " heading \"" +
                                         text.toStdString() + "\" is clipped to " + std::to_string(rect.width()) +
                                         " px without its tooltip");
                }
        }
        for (QHeaderView* header : Frame()->findChildren<QHeaderView*>()) {
            if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model())
                continue;
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                    continue;
                const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
                if (text.isEmpty() || NeededWidth(header->fontMetrics(), text) + 8 <= header->sectionSize(section))
                    continue;
                const QString tip = header->model()->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString();
                if (header->textElideMode() == Qt::ElideNone || tip != text)
                    faults.push_back(step + ": list heading \"" + text.toStdString() + "\" is clipped to " +
                                     std::to_string(header->sectionSize(section)) + " px without its tooltip");
            }
        }
        return faults;
    }
    void Check(const std::string& step)
    {
        for (const std::string& fault : Faults(step))
            ADD_FAILURE() << fault;
    }
};

TEST_P(NewcomerTrial, ConnectCaptureEveryViewSaveAndReopen)
{
    const Trial& trial = GetParam();
    ASSERT_TRUE(StartConnected()) << Log();
    Frame()->resize(1280, 900);
    Frame()->show();
    Check("connected");

    // Tools > Hardware > Checksums...: one CRC per flash chip of what the board holds.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        if (auto* checksums = qobject_cast<CCreateChecksumDialog*>(&dialog)) {
            checksums->accept();
            return checksums->result();
        }
        return AnswerConnectDialogs(dialog);
    };
    ASSERT_TRUE(ChooseMenu({"Tools", "Hardware", "Checksums..."}));
    std::string sums;
    ASSERT_TRUE(WaitFor([&] {
        for (const uikit::MessageBoxRequest& box : boxes)
            if (box.caption == "Checksums")
                sums = box.text;
        return !sums.empty();
    })) << "no checksums box";
    // The main and the analyzer flash hold images on every board; the third
    // is the exerciser's, which the PCI Express board has none for.
    EXPECT_EQ(sums.find("Flash 1: 0x00000000"), std::string::npos) << "an empty flash: " << sums;
    EXPECT_EQ(sums.find("Flash 2: 0x00000000"), std::string::npos) << "an empty flash: " << sums;
    if (trial.traceTemplate == res::IDR_TRACE) {
        EXPECT_EQ(sums.find("Flash 3: 0x00000000"), std::string::npos) << "an empty flash: " << sums;
    }
    std::cout << "[ trial    ] " << trial.name << " checksums: " << sums << std::endl;
    Check("Tools > Hardware > Checksums");

    // A capture (Control > Run > Analyzer): the trace window fills.
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"})) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; })) << Log();
    ASSERT_EQ(TraceWindows(), 1u);
    Check("the trace window");

    // Every pane of the View menu, brought to the front (its tab clicked
    // when it shares the place with others).
    const std::pair<const char*, res::Id> panes[] = {
        {"Status Log", res::ID_VIEW_STATUS_LOG},
        {"Packet Details", res::ID_VIEW_PACKET_DETAILS},
        {"Packet Distribution", res::IDC_PACKET_DISTRIBUTION_PANE},
        {"Bus/Link Utilization Meter", res::ID_VIEW_BUS_UTILIZATION},
        {"Bus Devices", res::ID_VIEW_BUS_DEVICES},
        {"Voltage and Temperature", res::ID_VIEW_TEMP_VOLT},
    };
    for (const auto& [pane, id] : panes) {
        QAction* item = MenuItem({"View", pane});
        if (!item)
            continue;
        if (!item->isChecked())
            ChooseMenu({"View", pane});
        if (uikit::DockPane* dock = Frame()->FindDockPane(id); dock && !dock->isHidden())
            dock->raise();
        // With a PCI Express trace shown, Packet Distribution gives the
        // times and the packet count of what it draws.
        if (id == res::IDC_PACKET_DISTRIBUTION_PANE && trial.traceTemplate == res::IDR_SERIAL_TRACE) {
            QWidget* bar = Frame()->findChild<QWidget*>(QStringLiteral("PacketDistribution"));
            ASSERT_NE(bar, nullptr);
            const auto field = [bar](const char* name) {
                const QLabel* value = bar->findChild<QLabel*>(QString::fromLatin1(name));
                return value ? value->text().trimmed() : QString();
            };
            EXPECT_TRUE(WaitFor([&] { return field("PacketCount").toInt() > 0; }))
                << "Packet Distribution: # Packets \"" << field("PacketCount").toStdString() << "\"";
            EXPECT_FALSE(field("LowTime").isEmpty());
            EXPECT_FALSE(field("HighTime").isEmpty());
        }
        Check(std::string("View > ") + pane);
    }

    // Saved, closed, opened again: one window on the file, nothing lost.
    const std::string folder = env.Path("trial");
    std::filesystem::create_directories(folder);
    const std::string path = plat::JoinPath(folder, trial.traceFile);
    uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{true, path, 1}; });
    // The lines to save: all of them, the dialog's default.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        if (auto* lines = dynamic_cast<CSaveTraceLinesDlg*>(&dialog)) {
            EXPECT_TRUE(lines->AllButton()->isChecked());
            lines->accept();
            return std::nullopt;
        }
        return AnswerConnectDialogs(dialog);
    };
    ASSERT_TRUE(ChooseMenu({"File", "Save As..."}));
    // Saved when a trace window carries the file's name and nothing is left unsaved.
    const QString name = QString::fromStdString(trial.traceFile);
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& doc : app->GetDocTemplate(trial.traceTemplate)->Documents())
            if (QString::fromStdString(doc->GetTitle()).contains(name) && !doc->IsModified())
                return std::filesystem::exists(path);
        return false;
    })) << "the saved trace";
    Check("File > Save As");
    // Each trace window clicked on, then File > Close.
    for (int windows = 0; windows < 3 && TraceWindows() > 0; ++windows) {
        const std::size_t open = TraceWindows();
        for (QMdiSubWindow* child : Frame()->MdiArea()->subWindowList()) {
            auto* frame = qobject_cast<uikit::MdiChildFrame*>(child);
            if (frame && frame->GetDocTemplate() == app->GetDocTemplate(trial.traceTemplate)) {
                Frame()->MdiArea()->setActiveSubWindow(child);
                break;
            }
        }
        ASSERT_TRUE(ChooseMenu({"File", "Close"}));
        ASSERT_TRUE(WaitFor([&] { return TraceWindows() < open; })) << "File > Close of a trace window";
    }
    ASSERT_EQ(TraceWindows(), 0u);
    Check("File > Close");
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_TRUE(WaitFor([this] { return TraceWindows() == 1; }));
    QApplication::processEvents();
    Check("File > Open of the saved trace");
}

INSTANTIATE_TEST_SUITE_P(Simulators, NewcomerTrial,
                         ::testing::Values(Trial{"Pci", CSimulatorSettingsDialog::kPci, res::IDR_TRACE, "trial.trc"},
                                           Trial{"Pcie", CSimulatorSettingsDialog::kPcie, res::IDR_SERIAL_TRACE,
                                                 "trial.str"}),
                         [](const ::testing::TestParamInfo<Trial>& info) { return std::string(info.param.name); });

} // namespace

