// The archive forms that documents and lists are read from: the device
// identity, the event pattern field (and its template form), the event
// pattern (and its template), the address mnemonic and the statistics
// chart and chart element definitions. The first byte picks the form, the
// rest is the stored body. A body that loads must store and load back to
// the same bytes; a body that fails must leave the object as it was.

#include "FuzzSupport.h"

#include "comm/ScanInfo.h"
#include "model/CAddrMnemonic.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include "platform/Archive.h"

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

template <class T>
std::vector<std::uint8_t> StoreOf(T& object, void (T::*serialize)(plat::Archive&))
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    (object.*serialize)(ar);
    return out.Bytes();
}

// Loads the body into object; false when it raised ArchiveError.
template <class T>
bool LoadInto(T& object, void (T::*serialize)(plat::Archive&), const std::vector<std::uint8_t>& body)
{
    plat::MemoryStream in(body);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    try {
        (object.*serialize)(ar);
        return true;
    } catch (const plat::ArchiveError&) {
        return false;
    }
}

// object starts from the given state; after<> runs on a loaded object.
template <class T, class Prepare, class After>
void Check(const std::vector<std::uint8_t>& body, void (T::*serialize)(plat::Archive&), Prepare prepare, After after)
{
    T object;
    prepare(object);
    const std::vector<std::uint8_t> before = StoreOf(object, serialize);
    if (!LoadInto(object, serialize, body)) {
        if (StoreOf(object, serialize) != before) std::abort();   // a failed load changed it
        return;
    }
    after(object);
    const std::vector<std::uint8_t> once = StoreOf(object, serialize);
    T again;
    if (!LoadInto(again, serialize, once)) std::abort();   // what was stored must load
    if (StoreOf(again, serialize) != once) std::abort();
}

void Nothing(auto&) {}

void PrepareField(CField& f)
{
    f.SetName("Address");
    f.SetPattern(0x1234, 0xFFFF, 0, 0, 0, 0, 0);
}

void PrepareChart(CStatisticsChartDefinition& c)
{
    c.SetName("Throughput");
    c.SetUnit("MB/s");
    auto* e = new CStatisticsChartElementDefinition;
    e->SetName("Reads");
    c.SetElementAt(0, e);
}

void PrepareElement(CStatisticsChartElementDefinition& e)
{
    e.SetName("Ratio");
    std::vector<CLex> tokens(3);
    tokens[0].SetToken(CLex::kName, "C0", 0);
    tokens[1].SetToken(CLex::kDivide, "/", 2);
    tokens[2].SetToken(CLex::kName, "C1", 3);
    e.SetEquation(tokens);
}

// What the statistics view does with a loaded element.
void UseElement(const CStatisticsChartElementDefinition& e)
{
    std::string error;
    int position = 0;
    (void)e.CheckEquation(error, position);
    (void)e.GetEquationText({"first", "second"});
    const std::int64_t counters[16] = {0, 1, 2, 3, -4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1000000007};
    double value = 0;
    (void)e.Evaluate(std::span<const std::int64_t>(counters), value);
    (void)e.Evaluate(std::span<const std::int64_t>(counters, 2), value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t form = in.U8();
    const std::vector<std::uint8_t> body = in.Rest();
    switch (form % 8) {
    case 0:
        Check<CScanInfo>(body, &CScanInfo::Serialize, [](CScanInfo& s) { s = CScanInfo::SimulatorEntry(); },
                         [](CScanInfo& s) { (void)s.GetDisplayName(); (void)s.GetSerialText(); });
        break;
    case 1:
        Check<CField>(body, &CField::Serialize, PrepareField, [](CField& f) { (void)f.GetName(); });
        break;
    case 2:
        Check<CField>(body, &CField::SerializeTemplate, PrepareField, Nothing<CField>);
        break;
    case 3:
        Check<CEventPattern>(body, &CEventPattern::Serialize, [](CEventPattern& p) { p.SetName("Trigger"); },
                             [](CEventPattern& p) { (void)p.IsDontCare(); });
        break;
    case 4:
        Check<CEventPattern>(body, &CEventPattern::SerializeTemplate, [](CEventPattern& p) { p.SetName("T"); },
                             Nothing<CEventPattern>);
        break;
    case 5:
        Check<CAddrMnemonic>(body, &CAddrMnemonic::Serialize,
                             [](CAddrMnemonic& m) { m = CAddrMnemonic("Bar0", 0, 0x1000, 0x1FFF); },
                             [](CAddrMnemonic& m) { (void)m.GetOffsetDigits(); });
        break;
    case 6:
        Check<CStatisticsChartDefinition>(body, &CStatisticsChartDefinition::Serialize, PrepareChart,
                                          [](CStatisticsChartDefinition& c) {
                                              for (std::size_t i = 0; i < c.GetElementCount(); ++i)
                                                  UseElement(*c.GetElementAt(i));
                                          });
        break;
    case 7:
        Check<CStatisticsChartElementDefinition>(body, &CStatisticsChartElementDefinition::Serialize,
                                                 PrepareElement, UseElement);
        break;
    }
    return 0;
}
