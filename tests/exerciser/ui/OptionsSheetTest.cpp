// The Exerciser Options sheet through its pages: the pages of each kind,
// the lines OK executes, the page checks, and the output settings.
#include "ExerciserWindowTestSupport.h"

#include "exerciser/frame/ui/CExerciserOptionsPropSheet.h"
#include "exerciser/frame/ui/CExerciserOutputSettingsPropPage.h"
#include "exerciser/frame/ui/CExerciserPerformanceExPropPg.h"
#include "exerciser/frame/ui/CExerciserPerformanceVmePropPg.h"
#include "exerciser/frame/ui/CExerciserViolationsOverridesPropPg.h"
#include "exerciser/ui/CExerciserHexEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace exerui {
namespace {

// Each test puts the document in a known state, edits the sheet's fields and compares the lines
// that OK executes. Those lines depend on how the edited values differ from that state and from
// the defaults.
class OptionsSheet : public ExerciserWindowFixture {
protected:
    // Opens the window on a state block, then runs Options with the edit.
    void OpenWith(int bus, int variant, const std::function<void(std::vector<std::uint8_t>&)>& state) {
        // Open has already delivered a standard block. The second 511 below replaces that state
        // with the edited one, and lines is emptied so that only the sheet's output remains.
        Open(bus, variant);
        std::vector<std::uint8_t> b = exertest::InitBlock(bus, 1);
        if (state) state(b);
        Deliver(511, b);
        Pump();
        ASSERT_TRUE(doc->Core().IsReady());
        lines.clear();
    }
    // Writes four bytes, lowest first: 300 becomes 2C 01 00 00. There is no range check, so at + 3
    // must lie inside the block.
    static void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // The edit runs inside the modal responder, while OnCmdMsg is still waiting for the sheet, and
    // OK is clicked right after it. The edit must therefore leave the sheet open. Titles are
    // gathered before the edit, and the lines are complete once OnCmdMsg returns.
    std::vector<std::string> Run(const std::function<void(CExerciserOptionsPropSheet&)>& edit) {
        titles.clear();
        dialogAnswer = [this, edit](QDialog& d) -> std::optional<int> {
            auto* sheet = qobject_cast<CExerciserOptionsPropSheet*>(&d);
            if (!sheet) return QDialog::Rejected;
            for (int i = 0; i < sheet->PageCount(); ++i) titles.push_back(sheet->Page(i)->Title().toStdString());
            if (edit) edit(*sheet);
            sheet->OkButton()->click();
            return sheet->result();
        };
        lines.clear();
        frame->OnCmdMsg(34079);
        return lines;
    }
    template <class T>
    static T* Find(CExerciserOptionsPropSheet& s, const char* name) {
        // Null when no child of that type has the name, for example on a board whose sheet lacks
        // the page.
        return s.findChild<T*>(QString::fromLatin1(name));
    }
    std::vector<std::string> titles;
};

using Lines = std::vector<std::string>;

// OK executes a line only for values that were changed, so an untouched sheet gives none.
TEST_F(OptionsSheet, OkWithoutChangesExecutesNoLine) {
    OpenWith(0, 0, {});
    EXPECT_EQ(Run({}), Lines{});
    EXPECT_EQ(titles, (Lines{"Performance", "User Input", "Output Settings"}));
}

// The three edits bring the last differing fields to their defaults (latency 0, retries 255, split
// response on). The line then shrinks to "opt 0" instead of listing the values behind "opt 1".
TEST_F(OptionsSheet, PciXBackToDefaultsIsTheShortLine) {
    OpenWith(1, 0, [](std::vector<std::uint8_t>& b) { Put(b, 72, 64); });
    const Lines l = Run([](CExerciserOptionsPropSheet& s) {
        Find<QLineEdit>(s, "LatencyTimer")->setText("0");
        Find<QLineEdit>(s, "MasterRetries")->setText("255");
        Find<QCheckBox>(s, "SplitResponse")->setChecked(true);
    });
    EXPECT_EQ(l, Lines{"opt 0"});
}

// The six numbers include the leading 1; the latency timer is the second.
TEST_F(OptionsSheet, PciLineHasSixNumbers) {
    OpenWith(0, 0, {});
    EXPECT_EQ(Run([](CExerciserOptionsPropSheet& s) { Find<QLineEdit>(s, "LatencyTimer")->setText("32"); }),
              Lines{"opt 1 32 0 0 0 0"});
}

// The same entry gives two results: variant 0 sends 300 as typed, variant 5 only its low eight
// bits, 300 - 256 = 44. The variant 5 line is also one number shorter, having no split response
// value before the 255.
TEST_F(OptionsSheet, LatencyOf300PerExerciser) {
    OpenWith(1, 0, [](std::vector<std::uint8_t>& b) { Put(b, 100, 255); Put(b, 96, 1); });
    EXPECT_EQ(Run([](CExerciserOptionsPropSheet& s) { Find<QLineEdit>(s, "LatencyTimer")->setText("300"); }),
              Lines{"opt 1 300 0 0 0 0 1 255"});
    // Open overwrites frame without deleting it, so the first window has to be taken down by hand,
    // frame before document. The null keeps TearDown right if the second Open fails early.
    delete frame;
    frame = nullptr;
    doc.reset();
    OpenWith(1, 5, [](std::vector<std::uint8_t>& b) {
        Put(b, 100, 255);
        Put(b, 104, 1);      // retry enable
        b[112] = 3;          // decode speed B
        b[113] = 4;          // wait states
        Put(b, 126, 1);      // ADB delay
    });
    EXPECT_EQ(Run([](CExerciserOptionsPropSheet& s) { Find<QLineEdit>(s, "LatencyTimer")->setText("300"); }),
              Lines{"opt 1 44 0 0 0 0 255"});
    EXPECT_EQ(titles, (Lines{"Performance", "Protocol Violations/Overrides", "User Input", "Output Settings"}));
}

// The state differs from the extended defaults only in the wait states, 9 instead of 4. Typing 4
// makes them all default, which gives "optx 0", and no "opt" line since nothing on that side
// changed.
TEST_F(OptionsSheet, E2DefaultsGiveTheShortExtendedLine) {
    OpenWith(1, 5, [](std::vector<std::uint8_t>& b) { Put(b, 100, 255); Put(b, 104, 1); b[112] = 3; b[113] = 9; Put(b, 126, 1); });
    EXPECT_EQ(Run([](CExerciserOptionsPropSheet& s) { Find<QLineEdit>(s, "WaitStates")->setText("4"); }), Lines{"optx 0"});
}

// Checks both directions: stored values below the range are raised when shown (wait states 2 to 4,
// delay 0 to 1), and typed ones are corrected when editing ends (20 to 15, an empty index to 0).
TEST_F(OptionsSheet, E2PageChecks) {
    OpenWith(1, 5, [](std::vector<std::uint8_t>& b) { b[113] = 2; Put(b, 126, 0); });
    QString waitShown, delayShown, waitAfter, indexAfter;
    Run([&](CExerciserOptionsPropSheet& s) {
        QLineEdit* wait = Find<QLineEdit>(s, "WaitStates");
        waitShown = wait->text();
        wait->setText("20");
        // setText does not emit editingFinished, so the signal is sent by hand to set off the
        // page's check.
        emit wait->editingFinished();
        waitAfter = wait->text();
        auto* page = Find<CExerciserViolationsOverridesPropPg>(s, "");
        (void)page;
        for (CExerciserOptionsPage* p : s.Pages())
            if (auto* v = dynamic_cast<CExerciserViolationsOverridesPropPg*>(p)) {
                delayShown = v->Delay()->text();
                v->ErrorIndex()->setText("");
                emit v->ErrorIndex()->editingFinished();
                indexAfter = v->ErrorIndex()->text();
            }
    });
    EXPECT_EQ(waitShown, QStringLiteral("4"));
    EXPECT_EQ(waitAfter, QStringLiteral("15"));
    EXPECT_EQ(delayShown, QStringLiteral("1"));
    EXPECT_EQ(indexAfter, QStringLiteral("0"));
}

// On this bus the line mixes numbers and words; the bus level chosen at index 2 is the 2 after the
// leading 1.
TEST_F(OptionsSheet, VmePerformanceLine) {
    OpenWith(2, 0, [](std::vector<std::uint8_t>& b) { Put(b, 150, 3); Put(b, 158, 3); });
    const Lines l = Run([](CExerciserOptionsPropSheet& s) {
        Find<QComboBox>(s, "BusLevel")->setCurrentIndex(2);
        Find<QComboBox>(s, "BbsyRelease")->setCurrentIndex(1);
    });
    EXPECT_EQ(l, Lines{"opt 1 2 RWD FAST 0"});
    EXPECT_EQ(titles.front(), "VME Performance");
}

// The output settings act on the log window directly: the limit becomes 250 without any command
// line.
TEST_F(OptionsSheet, OutputSettingsOnlyExecuteNoLine) {
    OpenWith(0, 0, {});
    const Lines l = Run([](CExerciserOptionsPropSheet& s) { s.OutputPage()->Lines()->setText("250"); });
    EXPECT_EQ(l, Lines{});
    EXPECT_EQ(frame->Output()->GetMaxLines(), 250);
}

TEST_F(OptionsSheet, UserInputAndHostPages) {
    // Uses Open directly because OpenWith has no host argument. A host board's sheet lacks the
    // Performance page.
    Open(0, 0, true);
    Deliver(511, exertest::InitBlock(0, 1));
    Pump();
    const Lines l = Run([](CExerciserOptionsPropSheet& s) { Find<QCheckBox>(s, "RequireUserInput")->setChecked(true); });
    EXPECT_EQ(titles, (Lines{"User Input", "Output Settings"}));
    EXPECT_EQ(l, Lines{"user_input 1"});
}

} // namespace
} // namespace exerui
