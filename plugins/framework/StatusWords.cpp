/*
 * Keeps a table of short words and a circular list of those selected for display. Updates write
 * into the table, and Next reads the current word and steps along the list. Sensor words are
 * rendered just while they are selected, so the last sensor record is kept to bring them up to
 * date when the selection changes. The class has no lock of its own, so callers on several threads
 * must serialise their calls.
 */
#include "plugins/framework/StatusWords.h"

#include "plugins/framework/StatusTexts.h"

#include <algorithm>
#include <cstring>

namespace sim {

CStatusWords::CStatusWords()
{
    for (int i = 0; i < kEntries; ++i)
        Set(i, i == kConn ? "CONN" : "Unkn");
    SelectRotation(0);
}

// Copies at most four characters into a cleared five-byte slot. The fifth byte therefore stays
// zero, which Text needs to find the end.
void CStatusWords::Set(int entry, const std::string& text)
{
    if (entry < 0 || entry >= kEntries)
        return;
    std::array<char, 5>& t = text_[entry];
    t.fill('\0');
    std::memcpy(t.data(), text.data(), std::min<std::size_t>(4, text.size()));
}

std::string CStatusWords::Text(int entry) const
{
    if (entry < 0 || entry >= kEntries)
        return {};
    return std::string(text_[entry].data());
}

bool CStatusWords::InRing(int entry) const { return entry >= 0 && entry < kEntries && inRing_[entry]; }

// An entry that follows itself is alone in the ring. InRing is tested first because next_ keeps
// old values for entries that have left it.
bool CStatusWords::OnlyEntry(int entry) const
{
    return InRing(entry) && next_[entry] == entry;
}

// Rebuilds the ring in ascending entry order and starts at its lowest entry. Mask 0x81 has bits 0
// and 7 set, which selects entries 1 and 8, linked 1 to 8 and 8 back to 1. Bits from 14 up are
// ignored.
void CStatusWords::SelectRotation(std::uint32_t mask)
{
    inRing_.fill(false);
    int selected[kEntries];
    int count = 0;
    for (int k = 0; k < kEntries - 1; ++k)
        if (mask & (1u << k))
            selected[count++] = k + 1;
    // The ring must not be empty, as selected[0] and Next rely on a valid entry.
    if (count == 0)
        selected[count++] = kConn;
    for (int i = 0; i < count; ++i) {
        inRing_[selected[i]] = true;
        next_[selected[i]] = static_cast<std::uint8_t>(selected[(i + 1) % count]);
    }
    current_ = selected[0];
    // UpdateFromSensors skips entries outside the ring, so a newly selected one may hold an old
    // text. It is rendered from the last record here instead of waiting for a changed reading.
    if (haveRecord_)
        for (int e = kVoltage12; e <= kTempCF; ++e)
            if (inRing_[e])
                RenderSensorEntry(e, kept_);
}

std::string CStatusWords::Next()
{
    const std::string text = Text(current_);
    current_ = next_[current_];
    return text;
}

// Each unit has its own range of state numbers, and its start is subtracted to index the texts:
// unit 1 with state 102 gives index 1, "PENA". A state outside the range shows "Unkn". The word is
// stored even if its entry is not in the ring.
bool CStatusWords::UpdateUnitState(std::uint32_t unit, std::uint32_t state)
{
    int entry = -1;
    std::string text = "Unkn";
    switch (unit) {
    case 0: {
        static const char* const kTexts[5] = {"AIDL", "ASMP", "ATRG", "AHLT", "AFUL"};
        entry = kAnalyzer;
        if (state >= 1 && state <= 5)
            text = kTexts[state - 1];
        break;
    }
    case 1: {
        static const char* const kTexts[3] = {"PDIS", "PENA", "PVIO"};
        entry = kChecker;
        if (state >= 101 && state <= 103)
            text = kTexts[state - 101];
        break;
    }
    case 2:
        entry = kUnit2;
        break;
    case 3: {
        static const char* const kTexts[4] = {"SIDL", "SSMP", "STRG", "SHLT"};
        entry = kStatistics;
        if (state >= 201 && state <= 204)
            text = kTexts[state - 201];
        break;
    }
    default:
        // An unknown unit changes no word.
        return false;
    }
    Set(entry, text);
    return OnlyEntry(entry);
}

// Compares just the readings that the entry shows. For the maximum entries a change in the cooler
// sensor does not count: with 40 and 35, a rise of the second to 38 leaves the maximum at 40.
bool CStatusWords::SourceDiffers(int entry, const SensorRecord& a, const SensorRecord& b)
{
    switch (entry) {
    case kVoltage12: return a.voltage[VoltageIndex(12)] != b.voltage[VoltageIndex(12)];
    case kVoltage14: return a.voltage[VoltageIndex(14)] != b.voltage[VoltageIndex(14)];
    case kVoltage16: return a.voltage[VoltageIndex(16)] != b.voltage[VoltageIndex(16)];
    case kTempMaxC:
    case kTempMaxF:
        return std::max(a.temperatureA, a.temperatureB) != std::max(b.temperatureA, b.temperatureB);
    case kTempCC:
    case kTempCF:
        return a.temperatureC != b.temperatureC;
    default:
        return false;
    }
}

void CStatusWords::RenderSensorEntry(int entry, const SensorRecord& r)
{
    switch (entry) {
    case kVoltage12: Set(entry, RenderVoltage(r.voltage[VoltageIndex(12)])); break;
    case kVoltage14: Set(entry, RenderVoltage(r.voltage[VoltageIndex(14)])); break;
    case kVoltage16: Set(entry, RenderVoltage(r.voltage[VoltageIndex(16)])); break;
    case kTempMaxC: Set(entry, RenderCelsius(std::max(r.temperatureA, r.temperatureB))); break;
    case kTempMaxF: Set(entry, RenderFahrenheit(std::max(r.temperatureA, r.temperatureB))); break;
    case kTempCC: Set(entry, RenderCelsius(r.temperatureC)); break;
    case kTempCF: Set(entry, RenderFahrenheit(r.temperatureC)); break;
    default: break;
    }
}

void CStatusWords::UpdateFromSensors(const SensorRecord& record)
{
    // The range relies on the sensor entries being numbered without a gap from kVoltage12 to
    // kTempCF. The first record is rendered without a comparison, since kept_ holds no reading
    // yet.
    for (int e = kVoltage12; e <= kTempCF; ++e)
        if (inRing_[e] && (!haveRecord_ || SourceDiffers(e, record, kept_)))
            RenderSensorEntry(e, record);
    // Stored after the loop, which still needs the old record. It is kept whole, so that entries
    // selected later can be rendered from it.
    kept_ = record;
    haveRecord_ = true;
}

// These three setters store their word whether or not its entry is selected, so it is ready when
// SelectRotation brings it in.
void CStatusWords::SetBusText(std::uint32_t busMode) { Set(kBus, RenderBus(busMode)); }
void CStatusWords::SetClockText(const std::string& shortText) { Set(kClock, shortText); }
void CStatusWords::SetLinkWidthText(std::uint32_t width) { Set(kLinkWidth, RenderLinkWidth(width)); }

} // namespace sim
