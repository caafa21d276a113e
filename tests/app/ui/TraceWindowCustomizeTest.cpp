// The trace window and the options dialog: Customize opens the Analyzer
// Trace page, a colour or font chosen there reaches every open trace
// window (Apply, Cancel, OK), InitView's run information and view type, and
// what the view does when its window becomes active.

#include "app/ui/TraceWindowFixture.h"

#include "app/Profile.h"
#include "panes/options/ProfileFont.h"
#include "panes/options/ui/CColorPickerButton.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeTracePage.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CQBTrace.h"
#include "uikit/MdiChildFrame.h"
#include "support/WidgetImage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

namespace {

// Profile section read back to tell stored settings from merely applied ones.
constexpr const char* kSection = "CustomizeTracePage";

// Tests of the options dialog and the view's activation. The accessors go through the main frame
// at each call, so a test opens a trace first, which starts the program if it is not running yet.
class TraceWindowCustomize : public qbtest::TraceWindowFixture {
protected:
    // Null while there is no main frame, and Page() then passes the null on.
    CCustomizeManager* Dialog() const { return Frame() ? Frame()->GetCustomizeManager() : nullptr; }
    CCustomizeTracePage* Page() const { return Dialog() ? Dialog()->GetTracePage() : nullptr; }
    // The text colour of line 1 of the list (a line inside its group).
    static QColor BodyColour(CTraceView* view)
    {
        uikit::GridCell cell;
        view->GetGrid()->GetCell(1, 1, &cell);
        return cell.GetTextColor();
    }
    // The entry comes first: selecting one loads its colour into the picker, so a colour chosen
    // before would belong to the entry selected until then. Colours carry red in the low byte, so
    // 0x0000FF is pure red.
    void ChooseColour(int entry, std::uint32_t colour)
    {
        Page()->ColourCombo()->setCurrentIndex(entry);
        Page()->ColourPicker()->ChooseColor(colour);
    }
};

TEST_F(TraceWindowCustomize, CustomizeOpensTheAnalyzerTracePageWithTheStoredValues)
{
    // Bus 0, 40 samples, sampling mode 1 and view type 0, which opens as a list.
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "customize.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_FALSE(Dialog()->isVisible());
    // The view's command, through the frame's routing.
    EXPECT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_CUSTOMIZE));
    // The command returns with the dialog still open, so the checks below work on the live page
    // without a modal hook.
    ASSERT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(Dialog()->windowTitle(), "Customize");
    EXPECT_EQ(Dialog()->ActivePage(), Page());
    EXPECT_EQ(Page()->Title(), "Analyzer Trace");
    EXPECT_TRUE(Dialog()->ApplyButton()->isEnabled());
    // Nothing stored: cubed mouse scrolling, keyboard on after 10 keys, all
    // tooltips and field swapping on, entry 0 selected with its colour.
    EXPECT_EQ(Page()->BallisticGroup()->checkedId(), 3);
    EXPECT_EQ(Page()->KeyboardGroup()->checkedId(), 1);
    EXPECT_EQ(Page()->DoublingKeysEdit()->text(), "10");
    EXPECT_TRUE(Page()->FieldSwappingBox()->isChecked());
    EXPECT_TRUE(Page()->TooltipTraceFieldBox()->isChecked());
    EXPECT_EQ(Page()->ColourCombo()->currentIndex(), 0);
    EXPECT_EQ(Page()->ColourPicker()->GetColor(), 0xA80000u);
    // Another entry reloads the picker. With nothing stored, the current and the default colour
    // are both the entry's default, here 0x0000C0, a dark red.
    Page()->ColourCombo()->setCurrentIndex(2);
    EXPECT_EQ(Page()->ColourPicker()->GetColor(), 0x0000C0u);
    EXPECT_EQ(Page()->ColourPicker()->GetDefaultColor(), 0x0000C0u);
    EXPECT_EQ(Page()->FontButton()->Buddy()->text(), "10 pt, Courier");
    Dialog()->reject();
    EXPECT_FALSE(Dialog()->isVisible());
    // Tools > Customize shows it again on the page it closed on.
    EXPECT_TRUE(Frame()->ExecuteCommand(res::ID_CUSTOMIZE));
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(Dialog()->ActivePage(), Page());
    Dialog()->reject();
}

TEST_F(TraceWindowCustomize, AColourOrFontChangeReachesEveryOpenTraceWindow)
{
    CTraceView* first = OpenTrace(Trace(0, 40, 1, 0), "first.trc");
    ASSERT_NE(first, nullptr);
    // The second trace is of another bus, so the change has to reach windows of different bus
    // models.
    CTraceView* second = OpenTrace(Trace(1, 40, 1, 0), "second.trc");
    ASSERT_NE(second, nullptr);
    const std::vector<CTraceView*> views{first, second};
    for (CTraceView* v : views)
        EXPECT_EQ(BodyColour(v), QColor(0, 0, 0));
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_CUSTOMIZE));

    // Apply: the list body red (0x0000FF), the list font 14 point bold.
    ChooseColour(1, 0x0000FF);
    // 14 points and bold both differ from the stored 10 point Courier, so each font check below
    // can fail by itself.
    appbase::FontInfo big{"DejaVu Sans Mono", 14, true, 700, false};
    Page()->FontButton()->SetFontInfo(big);
    Dialog()->ApplyButton()->click();
    for (CTraceView* v : views) {
        // 0x0000FF with red in the low byte becomes QColor(255, 0, 0); read the other way round it
        // would be blue.
        EXPECT_EQ(BodyColour(v), QColor(255, 0, 0));
        EXPECT_EQ(v->GetBarFont().family(), "DejaVu Sans Mono");
        EXPECT_EQ(v->GetGrid()->font().pointSize(), 14);
        EXPECT_TRUE(v->GetGrid()->font().bold());
        // The bar follows its font: text height plus 8 pixels, but at least 24. A text height of
        // 20 gives 28, one of 12 gives 24.
        EXPECT_EQ(v->GetBarHeight(), std::max(QFontMetrics(v->GetBarFont()).height() + 8, 24));
    }
    // The fallback 77 separates three outcomes: 0 is the untouched stored black, 77 a missing
    // entry, and 0xFF would mean that Apply had stored the new colour. The same object is read
    // again after OK, where it has to show the new values.
    const app::CProfile profile;
    EXPECT_EQ(profile.GetInt(kSection, "ColorTransactionBody", 77), 0u) << "Apply stores nothing";

    // Cancel: the stored values again, in the windows too.
    Dialog()->reject();
    // Cancel undoes even what Apply has already put into the windows, because it goes back to the
    // stored values and not to the last applied ones.
    for (CTraceView* v : views) {
        EXPECT_EQ(BodyColour(v), QColor(0, 0, 0));
        EXPECT_EQ(v->GetBarFont().family(), "Courier");
        EXPECT_EQ(v->GetGrid()->font().pointSize(), 10);
    }

    // OK: applied and stored, the font as its record.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_CUSTOMIZE));
    // Entry 2 is stored as ColorProtocolError. The reopened dialog is filled with the stored
    // values after the Cancel, so the font has to be set again too.
    ChooseColour(2, 0x00FF00);
    Page()->FontButton()->SetFontInfo(big);
    Page()->TooltipTraceFieldBox()->setChecked(false);
    Dialog()->OkButton()->click();
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(profile.GetInt(kSection, "ColorProtocolError", 0), 0x00FF00u);
    // The fallback is 1, so a 0 can come only from a stored entry.
    EXPECT_EQ(profile.GetInt(kSection, "TooltipTraceField", 1), 0u);
    appbase::FontInfo stored;
    // Asserted, so that the comparison below never runs on a record that was not read.
    ASSERT_TRUE(options::ReadProfileFont(profile.Store(), profile.SectionKey(kSection), "Font", stored));
    EXPECT_EQ(stored, big);
    for (CTraceView* v : views) {
        EXPECT_EQ(v->GetGrid()->font().pointSize(), 14);
        EXPECT_FALSE(v->AreBarTipsShown());
    }
}

TEST_F(TraceWindowCustomize, ADoublingCountOutsideItsRangeKeepsTheDialogOpen)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "range.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TRACE_CUSTOMIZE));
    // Both sides of the range and a text that is no number. The closing case has to stay last: the
    // dialog is opened once before the loop, and after a refusal the next case types into the same
    // open dialog.
    const struct {
        const char* text;
        bool closes;
    } cases[] = {{"0", false}, {"1001", false}, {"x", false}, {"1000", true}};
    for (const auto& c : cases) {
        // Emptied for each case, so the expected count of one box does not include earlier
        // refusals.
        boxes.clear();
        Page()->DoublingKeysEdit()->setText(QString::fromLatin1(c.text));
        Page()->ColourCombo()->setCurrentIndex(1);
        Dialog()->OkButton()->click();
        EXPECT_EQ(Dialog()->isVisible(), !c.closes) << c.text;
        if (!c.closes) {
            ASSERT_EQ(boxes.size(), 1u) << c.text;
            EXPECT_EQ(boxes[0].text, "Enter an integer between 1 and 1000.");
            EXPECT_EQ(Dialog()->ActivePage(), Page());
        } else {
            EXPECT_TRUE(boxes.empty());
            // The accepted limit is in the page's settings although it is not written to the
            // profile.
            EXPECT_EQ(Page()->GetSettings().keyboardDoublingKeys, 1000);
        }
    }
    // The count is never stored.
    EXPECT_FALSE(app::CProfile().Store().ValueExists(app::CProfile().SectionKey(kSection), "KeyboardDoublingKeys"));
}

TEST_F(TraceWindowCustomize, InitViewStoresTheRunInformationOfTheHeadersSamplingMode)
{
    // The header's first run value disagrees with the sampling mode in {1, 0} and {0, 2} and
    // agrees in the other two. The trace has to report the mode each time: {0, 2} gives 0, not 2.
    const struct {
        std::uint32_t mode, run1;
    } cases[] = {{1, 0}, {1, 1}, {0, 2}, {2, 2}};
    int n = 0;
    for (const auto& c : cases) {
        qbtest::GoldenTrace t = Trace(0, 40, c.mode, 0);
        t.run1 = c.run1;
        t.run2 = 7;
        t.run3 = 9;
        // The counter gives each file its own path, since OpenTrace finds the document by its
        // path.
        CTraceView* view = OpenTrace(t, "run" + std::to_string(n++) + ".trc");
        ASSERT_NE(view, nullptr);
        auto* doc = dynamic_cast<CTraceDoc*>(view->GetDocument());
        std::uint32_t v1 = 0, v2 = 0, v3 = 0;
        ASSERT_NE(doc->GetTrace().GetRunInfo(v1, v2, v3), nullptr);
        EXPECT_EQ(v1, c.mode) << c.mode << " " << c.run1;
        // The second and third values pass through from the header unchanged.
        EXPECT_EQ(v2, 7u);
        EXPECT_EQ(v3, 9u);
        doc->OnCloseDocument();
    }
}

TEST_F(TraceWindowCustomize, BothViewsOpenASecondWindowInTheListView)
{
    // In mode 1, view type 2 opens a waveform and a list window, 1 a waveform and 0 a list. In
    // mode 0 there is no waveform, so type 2 ends as a single list window.
    const struct {
        std::uint32_t mode, viewType;
        std::size_t windows;
        bool firstWaveform;
    } cases[] = {{1, 2, 2, true}, {1, 1, 1, true}, {1, 0, 1, false}, {0, 2, 1, false}};
    int n = 0;
    for (const auto& c : cases) {
        CTraceView* view = OpenTrace(Trace(0, 40, c.mode, c.viewType), "both" + std::to_string(n++) + ".trc");
        ASSERT_NE(view, nullptr);
        uikit::Document* doc = view->GetDocument();
        // The second window may come after the first view is initialised, hence the wait. It ends
        // as soon as enough windows exist; the exact comparison after it catches one too many.
        ASSERT_TRUE(WaitFor([&] { return doc->Views().size() >= c.windows; }));
        ASSERT_EQ(doc->Views().size(), c.windows) << c.mode << " " << c.viewType;
        EXPECT_EQ(view->GetGrid()->IsWaveformView(), c.firstWaveform);
        if (c.windows == 2) {
            auto* other = dynamic_cast<CTraceView*>(doc->Views()[1]);
            ASSERT_NE(other, nullptr);
            EXPECT_TRUE(other->IsInitialised());
            EXPECT_FALSE(other->GetGrid()->IsWaveformView());
        }
        dynamic_cast<CTraceDoc*>(doc)->OnCloseDocument();
    }
}

TEST_F(TraceWindowCustomize, AnActivatedWindowIsTheSearchTargetAndKeepsTheSavingSuffix)
{
    CTraceView* a = OpenTrace(Trace(0, 40, 1, 0), "a.trc");
    ASSERT_NE(a, nullptr);
    CTraceView* b = OpenTrace(Trace(0, 40, 1, 0), "b.trc");
    ASSERT_NE(b, nullptr);
    QMdiArea* area = Frame()->MdiArea();
    uikit::MdiChildFrame* frameA = uikit::MdiChildFrame::FrameOf(a);
    uikit::MdiChildFrame* frameB = uikit::MdiChildFrame::FrameOf(b);
    ASSERT_TRUE(frameA && frameB);
    // Qt gives a widget the focus only inside the active top-level window, so without this the
    // focus check below could not succeed.
    Frame()->activateWindow();
    area->setActiveSubWindow(frameA);
    // Activation takes effect through the event loop, so the results are awaited and not read at
    // once.
    EXPECT_TRUE(WaitFor([&] { return appbase::FrameServices().GetActivatedSearchView() == a; }));
    EXPECT_TRUE(WaitFor([&] { return a->GetGrid()->hasFocus(); }));
    area->setActiveSubWindow(frameB);
    EXPECT_TRUE(WaitFor([&] { return appbase::FrameServices().GetActivatedSearchView() == b; }));
    // Deactivation withdraws the view.
    b->OnActivateView(false);
    EXPECT_EQ(appbase::FrameServices().GetActivatedSearchView(), nullptr);

    // While saving, activation puts the suffix back, once.
    a->SetSaving(true);
    // The title without the suffix, cut where "(Wait" begins.
    const QString plain = frameA->windowTitle().left(frameA->windowTitle().indexOf(QStringLiteral("(Wait"))).trimmed();
    // Takes the suffix away while the view is still saving, so that activation has something to
    // restore.
    frameA->setWindowTitle(plain);
    // The other window goes first, so that selecting frameA is a real change of the active window
    // and its view is activated again.
    area->setActiveSubWindow(frameB);
    area->setActiveSubWindow(frameA);
    EXPECT_TRUE(WaitFor([&] { return frameA->windowTitle() == plain + CTraceView::kSavingSuffix; }))
        << frameA->windowTitle().toStdString();
    // A second activation with the suffix already in place must not append it twice.
    a->OnActivateView(true);
    EXPECT_EQ(frameA->windowTitle(), plain + CTraceView::kSavingSuffix);
    a->SetSaving(false);
    EXPECT_EQ(frameA->windowTitle(), plain);
}

TEST_F(TraceWindowCustomize, LineNumberAndGroupButtonCellsDrawTheirBorderStyles)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "border.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    const QPalette pal = g->palette();
    // The viewport is drawn into an image, so the borders are checked as the pixels that were
    // painted.
    const QImage image = qbtest::WidgetImage(*g->viewport());
    const std::int32_t row = g->GetTopRow();
    // Line numbers: light top and left, dark bottom and right. Group
    // buttons: light top, dark bottom, the sides left to the background.
    const struct {
        // Column -1 holds the line numbers, column -2 the group buttons.
        int col;
        bool sides;
    } cases[] = {{-1, true}, {-2, false}};
    for (const auto& c : cases) {
        QRect r;
        ASSERT_EQ(g->GetCellRect(c.col, row, &r), 0) << c.col;
        // Away from the group tree's lines through the middle.
        const int x = r.left() + 2, y = r.top() + 2;
        // QRect's right() and bottom() are the last pixels inside the cell, so these edges can be
        // sampled without an offset.
        const auto at = [&](int px, int py) { return image.pixelColor(px, py).rgb(); };
        EXPECT_EQ(at(x, r.top()), pal.color(QPalette::Light).rgb()) << c.col;
        EXPECT_EQ(at(x, r.bottom()), pal.color(QPalette::Dark).rgb()) << c.col;
        // Compares two truths: with sides set the pixel must have the light colour, without it the
        // pixel must not have it.
        EXPECT_EQ(at(r.left(), y) == pal.color(QPalette::Light).rgb(), c.sides)
            << c.col << " " << image.pixelColor(r.left(), y).name().toStdString();
        EXPECT_EQ(at(r.right(), y) == pal.color(QPalette::Dark).rgb(), c.sides)
            << c.col << " " << image.pixelColor(r.right(), y).name().toStdString();
    }
}

} // namespace
