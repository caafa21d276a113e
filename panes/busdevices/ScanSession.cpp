/*
 * Splits raw scan data into PCI or VME entries, builds the session's records from them, and writes
 * or restores the whole session as one scan file. SplitScanData checks the layout before its
 * caller changes anything; ShowScanData then rebuilds functions or vmeSlots from the spans. In a
 * new scan, extended and VPD data come in later through AddScanRecord and UpdateCapabilityRecord,
 * matched by address or by key. For a file, LoadScanFile parses everything into locals, fills
 * extRecords and runs ShowScanData with loading_ set, which keeps those records and sends no
 * requests.
 */
#include "panes/busdevices/ScanSession.h"

#include "panes/busdevices/ByteReader.h"

#include <cstring>

namespace busdev {

namespace {

// Each text below has 36 characters, so the fixed field ends in two zero bytes. A longer text must
// still fit, or the fields after it would move.
constexpr std::size_t kHeaderTextSize = 38;
constexpr const char* kHeaderTexts[] = {
    "Quorbit Configuration Scan Data V 00",
    "Quorbit Configuration Scan Data V 01",
    "Quorbit Configuration Scan Data V 02",
};

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

} // namespace

// PCI entries vary in length, so each one's header type, at byte 30, has to be read before the
// entry can be taken. VME entries have one fixed size. Bytes left after the last entry make the
// data invalid, just as missing ones do.
std::optional<std::vector<EntrySpan>> SplitScanData(const std::uint8_t* data, std::size_t size, bool vme) {
    ByteReader r(data, size);
    std::uint32_t count = 0;
    if (!r.U32(count)) return std::nullopt;
    // Every entry takes at least 272 bytes: a count beyond what the bytes
    // can hold is refused before anything is reserved.
    if (count > r.Remaining() / (vme ? kVmeEntrySize : kType2EntrySize)) return std::nullopt;
    std::vector<EntrySpan> spans;
    spans.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t length = kVmeEntrySize;
        if (!vme) {
            std::uint8_t headerType = 0;
            if (!r.Peek(30, headerType)) return std::nullopt;
            length = PciEntrySize(headerType);
        }
        const std::size_t at = r.Position();
        if (!r.Take(length)) return std::nullopt;
        spans.push_back({at, length});
    }
    if (!r.AtEnd()) return std::nullopt;
    return spans;
}

std::optional<std::vector<std::uint8_t>> ConvertVersion00(const std::uint8_t* data, std::size_t size) {
    ByteReader r(data, size);
    std::uint32_t count = 0;
    if (!r.U32(count)) return std::nullopt;
    if (count > r.Remaining() / kType2EntrySize) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(size * 2);
    AppendLe32(out, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t headerType = 0;
        if (!r.Peek(30, headerType)) return std::nullopt;
        const std::size_t full = PciEntrySize(headerType);
        // Type 2 entries are stored at full length; the others lack their last 8 bytes. The header
        // type at byte 30 lies before that gap, so it can be read from the old layout too.
        const std::size_t stored = full == kType2EntrySize ? full : full - 8;
        const std::uint8_t* entry = r.Take(stored);
        if (!entry) return std::nullopt;
        out.insert(out.end(), entry, entry + stored);
        // The zeros go in after each entry, not at the end of the data, so that the next entry
        // starts where SplitScanData expects it.
        out.resize(out.size() + (full - stored), 0);
    }
    if (!r.AtEnd()) return std::nullopt;
    return out;
}

bool ScanSession::ShowScanData(const std::uint8_t* data, std::size_t size, std::uint32_t kind,
                               std::uint32_t exerciserFlag, CapabilityRequester* requester, std::string* error) {
    const bool vme = exerciserFlag != 0 && kind == kBusKindVme;
    // The split comes first because the old records are dropped below; returning here leaves the
    // session as it was.
    auto spans = SplitScanData(data, size, vme);
    if (!spans) {
        SetError(error, kScanDataDamaged);
        return false;
    }
    // During a load, extRecords already holds the file's records, which the loop below pairs with
    // their functions. For a new scan the old ones belong to replaced functions.
    if (!loading_) extRecords.clear();
    exerciser = exerciserFlag;
    busKind = kind;
    // This destroys the old records, so pointers to them held elsewhere end here.
    functions.clear();
    vmeSlots.clear();
    std::size_t k = 0;
    for (const EntrySpan& s : *spans) {
        if (vme) {
            VmeScanEntry e;
            std::memcpy(e.bytes.data(), data + s.offset, kVmeEntrySize);
            vmeSlots.push_back(e);
            continue;
        }
        auto record = BuildPciDeviceRecord(data + s.offset, s.size, busKind);
        const bool ask = requester && !loading_;
        // A file's extended records follow its functions in order; a new
        // scan's records attach by address as they arrive, so a function
        // whose record cannot be read shifts nothing.
        if (loading_ && record->IsPcie() && k < extRecords.size()) {
            AttachExtRecord(*record, extRecords[k].data(), static_cast<std::int32_t>(k));
            ++k;
        }
        // The record joins functions before its requests go out, because AddScanRecord and
        // UpdateCapabilityRecord look there for the receiver of a reply.
        functions.push_back(std::move(record));
        const PciDeviceRecord& added = *functions.back();
        if (ask && added.IsPcie()) requester->RequestExtRecord(added);
        if (ask)
            for (const PciCapEntry& c : added.caps)
                if (c.id == 3) requester->RequestVpd(added, c.offset, c.vpd.key);
    }
    scanData.assign(data, data + size);
    return true;
}

bool ScanSession::AddScanRecord(const std::uint8_t* record, std::size_t size, const std::uint8_t* prefix) {
    if (!record || size != kExtRecordSize) return false;
    // The record is kept even when no function matches the prefix, and the result is still true.
    // Its index in extRecords becomes the extIndex of the function it is attached to.
    extRecords.emplace_back(record, record + size);
    if (!prefix) return true;
    const std::uint32_t bus = Le32(prefix + 4), device = Le32(prefix + 8), function = Le32(prefix + 12);
    for (auto& f : functions) {
        if (f->Bus() == bus && f->Device() == device && f->Function() == function) {
            AttachExtRecord(*f, extRecords.back().data(), static_cast<std::int32_t>(extRecords.size() - 1));
            break;
        }
    }
    return true;
}

bool ScanSession::AddScanReply(const std::uint8_t* payload, std::size_t size) {
    // The payload must be exactly the 16 prefix bytes plus one record; the prefix carries the bus,
    // device and function at offsets 4, 8 and 12.
    if (!payload || size != 16 + kExtRecordSize) return false;
    return AddScanRecord(payload + 16, kExtRecordSize, payload);
}

bool ScanSession::UpdateCapabilityRecord(const std::uint8_t* data, std::size_t size) {
    auto record = ParseVpdRecord(data, size);
    // Key and length take 8 bytes, so a record with 20 data bytes must come as exactly 28;
    // trailing bytes are refused.
    if (!record || 8 + record->data.size() != size) return false;
    for (auto& f : functions)
        if (AttachVpdRecord(*f, *record)) return true;
    return false;
}

std::vector<std::uint8_t> ScanSession::SaveScanFile(const std::vector<const PciDeviceRecord*>& order) const {
    std::vector<std::uint8_t> out;
    // The 16 covers four 32-bit words: exerciser, bus kind, scan data length and extended record
    // count. VPD data is not counted, so the buffer may still grow.
    out.reserve(kHeaderTextSize + 16 + scanData.size() + extRecords.size() * kExtRecordSize);
    for (std::size_t i = 0; i < kHeaderTextSize; ++i)
        out.push_back(i < std::strlen(kHeaderTexts[2]) ? static_cast<std::uint8_t>(kHeaderTexts[2][i]) : 0);
    AppendLe32(out, exerciser);
    AppendLe32(out, busKind);
    AppendLe32(out, static_cast<std::uint32_t>(scanData.size()));
    out.insert(out.end(), scanData.begin(), scanData.end());
    AppendLe32(out, static_cast<std::uint32_t>(extRecords.size()));
    for (const auto& e : extRecords) out.insert(out.end(), e.begin(), e.end());
    if (!IsVme()) {
        std::vector<const PciDeviceRecord*> visit = order;
        if (visit.empty())
            for (const auto& f : functions) visit.push_back(f.get());
        for (const PciDeviceRecord* f : visit) {
            const PciCapEntry* c = f->FirstCap(3);
            // Functions whose VPD data has not arrived are left out, so the file can hold fewer
            // VPD records than there are VPD capabilities.
            if (!c || c->vpd.state != 1 || !c->vpd.record) continue;
            const std::vector<std::uint8_t> bytes = VpdRecordBytes(*c->vpd.record);
            AppendLe32(out, static_cast<std::uint32_t>(bytes.size()));
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    // A zero size ends the VPD list. It cannot be mistaken for a record, whose key and length
    // alone take 8 bytes. VME files need it too, since the loader reads this list for every file.
    AppendLe32(out, 0);
    return out;
}

bool ScanSession::LoadScanFile(const std::vector<std::uint8_t>& file, std::string* error) {
    ByteReader r(file.data(), file.size());
    const std::uint8_t* header = r.Take(kHeaderTextSize);
    int version = -1;
    if (header) {
        const std::string text(reinterpret_cast<const char*>(header), strnlen(reinterpret_cast<const char*>(header), kHeaderTextSize));
        for (int v = 0; v < 3; ++v)
            if (text == kHeaderTexts[v]) version = v;
    }
    if (version < 0) {
        SetError(error, kNotAScanFile);
        return false;
    }
    std::uint32_t exerciserFlag = 0, kind = 0, length = 0;
    // Version 00 has no bus kind word, so kind stays 0 and such a file is always read as PCI data.
    if (!r.U32(exerciserFlag) || (version > 0 && !r.U32(kind)) || !r.U32(length)) {
        SetError(error, kScanFileDamaged);
        return false;
    }
    const std::uint8_t* data = r.Take(length);
    if (!data) {
        SetError(error, kScanFileDamaged);
        return false;
    }
    std::vector<std::uint8_t> scan(data, data + length);
    if (version == 0) {
        auto converted = ConvertVersion00(data, length);
        if (!converted) {
            SetError(error, kScanFileDamaged);
            return false;
        }
        scan = std::move(*converted);
    }
    std::vector<std::vector<std::uint8_t>> ext;
    if (version == 2) {
        std::uint32_t count = 0;
        if (!r.U32(count) || count > r.Remaining() / kExtRecordSize) {
            SetError(error, kScanFileDamaged);
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            // Take cannot run short here, because count was checked against the remaining bytes.
            const std::uint8_t* e = r.Take(kExtRecordSize);
            ext.emplace_back(e, e + kExtRecordSize);
        }
    }
    std::vector<std::vector<std::uint8_t>> vpd;
    for (;;) {
        std::uint32_t size = 0;
        if (!r.U32(size)) {
            SetError(error, kScanFileDamaged);
            return false;
        }
        if (size == 0) break;
        const std::uint8_t* v = r.Take(size);
        // The size test must come before the read at v + 4, which needs 8 bytes. With size 28 the
        // inner length has to be 20.
        if (!v || size < 8 || Le32(v + 4) != size - 8) {
            SetError(error, kScanFileDamaged);
            return false;
        }
        vpd.emplace_back(v, v + size);
    }
    // This trial split uses the same VME rule as ShowScanData, so the call below cannot fail on
    // the same bytes and its result can be ignored.
    if (!r.AtEnd() || !SplitScanData(scan.data(), scan.size(), exerciserFlag != 0 && kind == kBusKindVme)) {
        SetError(error, kScanFileDamaged);
        return false;
    }
    // Everything checked: the session changes only now.
    loading_ = true;
    extRecords = std::move(ext);
    ShowScanData(scan.data(), scan.size(), kind, exerciserFlag, nullptr, nullptr);
    // This has to follow ShowScanData, which creates the capabilities that take the data. A record
    // no function waits for is dropped without an error.
    for (const auto& v : vpd) UpdateCapabilityRecord(v.data(), v.size());
    // Left set, the flag would make the next scan keep these extended records and send no
    // requests.
    loading_ = false;
    return true;
}

} // namespace busdev
