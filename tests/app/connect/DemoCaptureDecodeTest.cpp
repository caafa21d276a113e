// A first capture as a newcomer makes it: connect to the 25x simulator,
// press F9 and read the list. The sample trace the simulator played is
// decoded here by the test's own reader (the board's bit layout and time tag
// rule written out below, not the bus model), and the list's cells and the
// lines of the text export show the same addresses, commands and times.
#include "SimulatorSessionFixture.h"

#include "comm/HwInfo.h"
#include "trace/TraceFileFormat.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"

#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// One sample of the simulator's sample trace as the board records it.
struct DemoSample {
    // Read sets idle when neither of the two active-low bus signals nor the abort bit is on. The
    // test compares the address and command only of samples that are not idle.
    bool start = false, idle = false;
    std::uint32_t address = 0, command = 0;
    std::int64_t time = 0;   // picoseconds from the trigger sample
};

// The sample trace file, read by its layout: a 242-byte header, then records
// of 32 sample bytes and 8 bytes the board does not read.
struct DemoTrace {
    // trigger is an index into samples, counted from 0, not the sample number in the file.
    // clockPeriod is in picoseconds per clock.
    std::uint32_t trigger = 0, samplingMode = 0, clockPeriod = 0;
    std::vector<DemoSample> samples;

    // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 as an
    // int would run into the sign bit.
    static std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
    // Bit n is bit n % 8 of byte n / 8, lowest bit first, and a field may cross bytes: Bits(s,
    // 228, 12) takes the high half of byte 28 as its low four bits and byte 29 as its upper eight.
    // count may be at most 32.
    static std::uint32_t Bits(const std::uint8_t* s, int first, int count)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= std::uint32_t((s[(first + i) / 8] >> ((first + i) % 8)) & 1u) << i;
        return v;
    }
    // Time tag: exponent e (bits 240-243) and mantissa m (228-239) stand for
    // base[e] + m * step[e] + step[e] / 2 clocks; step[e] = 2^shift[e],
    // base[0] = 1, base[e + 1] = base[e] + 4096 * step[e].
    static std::uint64_t TagClocks(std::uint32_t e, std::uint32_t m)
    {
        // The ranges join without a gap: e = 0, m = 4095 gives 1 + 4095 = 4096 clocks, and e = 1,
        // m = 0 gives 4097 + 0 + 1 = 4098, the middle of a step of 2. The sums need 64 bits, as
        // 4096 << 27 alone is 2^39.
        static const int kShift[16] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 17, 20, 23, 27, 31};
        std::uint64_t base = 1;
        for (std::uint32_t k = 0; k < e; ++k)
            base += 4096ull << kShift[k];
        const std::uint64_t step = 1ull << kShift[e];
        return base + m * step + step / 2;
    }
    // Appends to samples without clearing them, so each file needs a fresh DemoTrace. A file that
    // can't be opened yields no bytes and fails the header size check.
    bool Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
        if (b.size() < 242)
            return false;
        const std::uint32_t first = Le32(&b[50]), last = Le32(&b[54]), records = Le32(&b[58]);
        // Made relative to the first stored sample. A trigger before it wraps round to a huge
        // unsigned value, which the check against count below turns down.
        trigger = Le32(&b[98 + 20]) - first;
        clockPeriod = Le32(&b[98 + 32]);
        samplingMode = Le32(&b[98 + 36]);
        const std::uint32_t count = last - first + 1;
        // The product is taken in 64 bits, so a large count can't wrap round and pass for a short
        // file.
        if (b.size() < records + std::uint64_t(count) * 40)
            return false;
        std::int64_t t = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* s = &b[records + std::size_t(i) * 40];
            DemoSample d;
            d.start = Bits(s, 207, 1) != 0;
            // The first two signals are active low, so a 0 bit means asserted; the abort bit
            // counts when it is 1.
            const bool frame = Bits(s, 178, 1) == 0, irdy = Bits(s, 180, 1) == 0, abort = Bits(s, 210, 1) != 0;
            d.idle = !frame && !irdy && !abort;
            d.address = Bits(s, 0, 32);
            d.command = Bits(s, 164, 4);
            // A tag holds the clocks since the sample before, so the times are a running sum and
            // the first sample's tag is left out. The smallest tag is 1 clock: with a period of
            // 30000 ps, e = 0 and m = 0 add 30000.
            if (i > 0)
                t += std::int64_t(TagClocks(Bits(s, 240, 4), Bits(s, 228, 12)) * clockPeriod);
            d.time = t;
            samples.push_back(d);
        }
        if (trigger >= count)
            return false;
        // Copied before the loop, which sets the trigger sample's own time to 0; reading it afresh
        // there would leave all later samples unshifted. Samples before the trigger end up
        // negative.
        const std::int64_t t0 = samples[trigger].time;
        for (DemoSample& d : samples)
            d.time -= t0;
        return true;
    }
};

// The PCI bus commands by their C/BE# code.
const std::map<std::uint32_t, std::string> kCommandNames = {
    {0x2, "I/ORd"}, {0x3, "I/OWr"}, {0x6, "MemRd"}, {0x7, "MemWr"}, {0xA, "ConfRd"},
    {0xB, "ConfWr"}, {0xC, "MRdMul"}, {0xE, "MRdLn"}, {0xF, "MWrInv"},
};

// A shown time ("  12.345us", "-1.5ns", "1m02.003s") in picoseconds, and the
// half of its last digit's unit; false for anything else.
bool ParseTime(std::string text, double& ps, double& halfDigit)
{
    // A leading "<" or ">" is dropped with the blanks, so a bound is compared as if it were the
    // plain number.
    while (!text.empty() && (text.front() == ' ' || text.front() == '<' || text.front() == '>'))
        text.erase(text.begin());
    // "s" has to come last because the other units end in it too: tried first, it would cut
    // "12.345us" to "12.345u", which is no number.
    static const std::pair<const char*, double> kUnits[] = {{"ns", 1e3}, {"us", 1e6}, {"ms", 1e9}, {"s", 1e12}};
    for (const auto& [suffix, scale] : kUnits) {
        const std::string s = suffix;
        if (text.size() <= s.size() || text.compare(text.size() - s.size(), s.size(), s) != 0)
            continue;
        const std::string number = text.substr(0, text.size() - s.size());
        // Times with minutes or hours are refused, not added up: "1m02.003s" arrives here as
        // "1m02.003".
        if (number.find('m') != std::string::npos || number.find('h') != std::string::npos)
            return false;
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        if (!end || *end != '\0')
            return false;
        const std::size_t dot = number.find('.');
        // "12.345us" has 3 decimals, giving 12345000 ps and a half digit of 1e6 * 0.001 / 2 = 500
        // ps. Without a point the half digit is half the unit, 500 ps for "7ns".
        const int decimals = dot == std::string::npos ? 0 : int(number.size() - dot - 1);
        ps = v * scale;
        halfDigit = scale * std::pow(10.0, -decimals) / 2;
        return true;
    }
    return false;
}

class DemoCaptureDecode : public qbtest::SimulatorSessionFixture {
protected:
    static std::string Cell(CTraceGrid* g, int col, std::int32_t row)
    {
        uikit::GridCell cell;
        g->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    // Field i of set 0 is shown in column i + 1. A name that isn't in the set gives -1, which the
    // test's checks for a column above 0 catch.
    static int Column(CTraceGrid* g, const std::string& name)
    {
        const CTraceFieldSet& set = g->FieldSet(0);
        for (std::size_t i = 0; i < set.GetCount(); ++i)
            if (set.GetAt(i)->GetName() == name)
                return static_cast<int>(i) + 1;
        return -1;
    }
    // The sample trace the simulator chose for this trace.
    bool FindSampleTrace(const CTraceInfo& info, DemoTrace& out) const
    {
        const char* modes[] = {"transfer", "standard", "clock"};
        // Checked before the mode is used as an index into the three names.
        if (info[CTraceInfo::kSamplingMode] >= 3)
            return false;
        // The file is recognised by its sample count and trigger index together, and the first
        // match wins. Mode 1 tries pci_standard_0.trc, then pci_standard_50.trc and
        // pci_standard_100.trc.
        for (int p : {0, 50, 100}) {
            DemoTrace candidate;
            const std::string path = std::string(QB_TEST_PROGRAM_DIR) + "/Simulator/PCI/pci_" +
                                     modes[info[CTraceInfo::kSamplingMode]] + "_" + std::to_string(p) + ".trc";
            if (candidate.Read(path) && candidate.samples.size() == info[CTraceInfo::kSampleCount] &&
                candidate.trigger == info[CTraceInfo::kTriggerPosition]) {
                out = std::move(candidate);
                return true;
            }
        }
        return false;
    }
};

// The reader's samples are the expected values twice: for the first 24 shown rows of the list,
// then for every line of the text export.
TEST_F(DemoCaptureDecode, F9ShowsTheSimulatorsBusCyclesWithTheirAddressesCommandsAndTimes)
{
    ASSERT_TRUE(StartConnected()) << Log();
    // F9 as the user presses it, on the active main window.
    Frame()->show();
    Frame()->activateWindow();
    QApplication::setActiveWindow(Frame());
    // Qt matches a window's shortcuts against the active window, so the key must wait until the
    // activation has taken effect.
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Frame(); }));
    Frame()->UpdateCommandUI();
    QTest::keyClick(Frame(), Qt::Key_F9);
    // The run command is looked for as the second recorded message, so two must be there before
    // sent[1] is read.
    ASSERT_TRUE(WaitFor([this] { return sent.size() >= 2; })) << "F9 sent nothing";
    EXPECT_EQ(sent[1].command, HOST_CMD_RUN);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; })) << Log();

    const auto& docs = app->GetDocTemplate(res::IDR_TRACE)->Documents();
    ASSERT_EQ(docs.size(), 1u);
    // A plain pointer to a document that the template's list owns; it must not be used once the
    // document is closed at the end.
    auto* doc = dynamic_cast<CTraceDoc*>(docs[0].get());
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->Views().empty());
    auto* view = dynamic_cast<CTraceView*>(doc->Views()[0]);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] { return view->IsInitialised(); }));
    CTraceGrid* grid = view->GetGrid();
    CTraceInfo info;
    ASSERT_TRUE(doc->GetTrace().GetTraceInfo(info));
    DemoTrace demo;
    ASSERT_TRUE(FindSampleTrace(info, demo)) << "samples " << info[CTraceInfo::kSampleCount];
    // The trace was sampled with the bus clock the board reports.
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    // The reader scales its tags by the file's own period, so the times can only be compared if
    // that period is also the board's and the loaded trace's.
    EXPECT_EQ(demo.clockPeriod, board.clockPeriodPs);
    EXPECT_EQ(info[CTraceInfo::kClockPeriod], board.clockPeriodPs);

    const int address = Column(grid, "Address"), command = Column(grid, "Command"), time = Column(grid, "AbsTime");
    ASSERT_GT(address, 0);
    ASSERT_GT(command, 0);
    ASSERT_GT(time, 0);

    // The first rows of the list (one per bus cycle, its first sample):
    // the reader's address, command and time, and the times advance.
    std::vector<std::int32_t> rows;
    // Row numbers are sample numbers: the samples within a bus cycle keep their row but are not
    // shown, so the collected rows can have gaps and still index demo.samples directly.
    for (std::int32_t row = 0; row < grid->GetNumberRows() && rows.size() < 24; ++row)
        if (grid->IsLineShown(row))
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 24u);
    int addressed = 0;
    double previous = -1e300;
    for (std::int32_t row : rows) {
        SCOPED_TRACE("row " + std::to_string(row));
        ASSERT_LT(std::size_t(row), demo.samples.size());
        const DemoSample& s = demo.samples[std::size_t(row)];
        const auto name = kCommandNames.find(s.command);
        // Idle samples and command codes outside the table are passed over for address and
        // command; their times are still compared.
        if (!s.idle && name != kCommandNames.end()) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08X", s.address);
            EXPECT_EQ(Cell(grid, address, row), hex);
            EXPECT_EQ(Cell(grid, command, row), name->second);
            addressed += s.address != 0;
        }
        double ps = 0, half = 0;
        const std::string shown = Cell(grid, time, row);
        ASSERT_TRUE(ParseTime(shown, ps, half)) << shown;
        // The cell may be off by the rounding of its last digit, plus half a picosecond for
        // floating point: 500.5 ps for "12.345us".
        EXPECT_NEAR(ps, double(s.time), half + 0.5) << shown;
        EXPECT_GT(ps, previous) << "the times advance: " << shown;
        previous = ps;
    }
    // Keeps the test from passing on rows that were nearly all skipped or had address 0: at least
    // half of the 24 must have been compared with a real address.
    EXPECT_GE(addressed, 12) << "bus cycles with their addresses";

    // The text export (Save As .tra, All lines): every line is a bus cycle's
    // first sample, with the reader's address, command and time.
    const std::string text = env.Path("capture");
    uikit::SetFileDialogResponder([text](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, text, CTraceDoc::kTextFileFilter};
    });
    // Picks "All lines" in the range dialog and rejects any other dialog that comes up during the
    // save.
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!range)
            return QDialog::Rejected;
        range->AllButton()->setChecked(true);
        range->accept();
        return range->result();
    };
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE_AS));
    // The file is read only after the log reports the save. If it is missing, the text is empty
    // and the first getline fails the test.
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace save") != std::string::npos; })) << Log();
    std::istringstream lines(plat::ReadFileText(text + ".tra").value_or(""));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::vector<std::string> heading;
    {
        // Heading and lines are split at blanks, so column positions agree only while no name or
        // cell has a blank inside. A line whose word count differs from the heading's is reported
        // and skipped.
        std::istringstream words(line);
        for (std::string w; words >> w;)
            heading.push_back(w);
    }
    // An absent name gives heading.size(), which the checks below refuse before it is used as an
    // index.
    const auto index = [&heading](const char* name) {
        return static_cast<int>(std::find(heading.begin(), heading.end(), name) - heading.begin());
    };
    const int xAddress = index("Address"), xCommand = index("Command"), xTime = index("AbsTime");
    ASSERT_EQ(index("Sample"), 0);
    ASSERT_LT(xAddress, int(heading.size()));
    ASSERT_LT(xCommand, int(heading.size()));
    ASSERT_LT(xTime, int(heading.size()));
    std::uint32_t checked = 0, wrong = 0, wrongTimes = 0, backward = 0;
    previous = -1e300;
    while (std::getline(lines, line)) {
        std::vector<std::string> w;
        std::istringstream words(line);
        for (std::string x; words >> x;)
            w.push_back(x);
        if (w.size() != heading.size()) {
            ADD_FAILURE() << "line \"" << line << "\"";
            continue;
        }
        // The export numbers samples from the trigger, whose own line says "TRIG:". With the
        // trigger at index 100, "-3" is sample 97.
        const std::int64_t sample = w[0] == "TRIG:" ? std::int64_t(demo.trigger)
                                                    : std::strtoll(w[0].c_str(), nullptr, 10) + demo.trigger;
        if (sample < 0 || sample >= std::int64_t(demo.samples.size())) {
            ADD_FAILURE() << "line \"" << line << "\"";
            continue;
        }
        const DemoSample& s = demo.samples[std::size_t(sample)];
        const auto name = kCommandNames.find(s.command);
        if (!s.idle && name != kCommandNames.end()) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08X", s.address);
            if (w[std::size_t(xAddress)] != hex || w[std::size_t(xCommand)] != name->second) {
                // Only the first five mismatches are printed, but all are counted for the check
                // after the loop.
                if (wrong++ < 5)
                    ADD_FAILURE() << "sample " << sample << ": \"" << line << "\", the reader: " << hex << " "
                                  << name->second;
            }
        }
        double ps = 0, half = 0;
        if (!ParseTime(w[std::size_t(xTime)], ps, half) || std::fabs(ps - double(s.time)) > half + 0.5) {
            if (wrongTimes++ < 5)
                ADD_FAILURE() << "sample " << sample << ": \"" << line << "\", the reader: " << s.time << " ps";
        }
        // Equal times count as backward too, since each line must be later than the one before.
        backward += !(ps > previous);
        previous = ps;
        ++checked;
    }
    // An export with hardly any lines would meet the zero counts below without proving anything.
    EXPECT_GT(checked, 100u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(wrongTimes, 0u);
    EXPECT_EQ(backward, 0u) << "the times advance line by line";
    doc->OnCloseDocument();
}

} // namespace
