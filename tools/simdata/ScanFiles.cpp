/*
 * Makes up a small PCI tree and a VME crate in memory and turns them into saved scan files.
 * Functions() builds the 256-byte configuration spaces and VmeSlotEntry() the slot entries;
 * ScanFileImage() puts either behind a 32-bit count, feeds that to a ScanSession and takes the
 * session's saved bytes, which WriteScanFiles() puts on disk for three bus kinds.
 * ScanFileConfigDword() reads the same Functions() table, so a single configuration read agrees
 * with the scan. The storage function's location, its capability pointer and the VPD key depend on
 * each other and must change together.
 */
#include "tools/simdata/ScanFiles.h"

#include "panes/busdevices/ScanRecords.h"
#include "panes/busdevices/ScanSession.h"
#include "platform/Files.h"

#include <array>
#include <cstring>

namespace simdata {

namespace {

// The first byte after the 64-byte standard header. The same value serves as capability pointer,
// as index into config and as part of the VPD key.
constexpr std::uint32_t kVpdOffset = 0x40;

// The functions' identifiers, as the PCI ID list names them.
struct Id {
    std::uint32_t bus, device;
    std::uint16_t vendor, id;
};
constexpr Id kHostBridge{0, 0, 0x8086, 0x1237};   // Intel 440FX - 82441FX PMC [Natoma]
constexpr Id kBridge{0, 1, 0x8086, 0x244E};       // Intel 82801 PCI Bridge
constexpr Id kEthernet{1, 0, 0x8086, 0x100E};     // Intel 82540EM Gigabit Ethernet Controller
constexpr Id kStorage{0, 2, 0x8086, 0x2922};      // Intel 82801IR/IO/IH (ICH9R/DO/DH) 6 port SATA Controller [AHCI mode]
constexpr Id kOwnCard{0, 3, 0x10B5, 0x9056};      // PLX PCI9056 32-bit 66MHz PCI <-> IOBus Bridge

// The sizes are kept apart because a BAR in config holds only the base address and type bits. Both
// arrays start as zeros, so a function sets only what it has.
struct Function {
    std::uint32_t bus, device, function;
    std::array<std::uint8_t, 256> config{};
    std::array<std::uint32_t, 6> barSizes{};
};

// Stores the low byte first, as configuration space is laid out, whatever the host's byte order.
// Two bytes are written, so at may be 254 at most.
void Put16(std::array<std::uint8_t, 256>& c, unsigned at, std::uint16_t v)
{
    c[at] = static_cast<std::uint8_t>(v);
    c[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::array<std::uint8_t, 256>& c, unsigned at, std::uint32_t v)
{
    Put16(c, at, static_cast<std::uint16_t>(v));
    Put16(c, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// Fills the header fields that the functions share; Functions() then adds or replaces the rest.
// The function number is 0 throughout.
Function Make(const Id& id, std::uint32_t classCode, std::uint8_t headerType)
{
    Function f{id.bus, id.device, 0, {}, {}};
    Put16(f.config, 0x00, id.vendor);
    Put16(f.config, 0x02, id.id);
    Put16(f.config, 0x04, 0x0006);                 // memory space, bus master
    Put16(f.config, 0x06, 0x0200);                 // DEVSEL medium
    f.config[0x08] = 0x01;                         // revision
    // The class code takes the three bytes above the revision: 0x010601 becomes 0x01060101, stored
    // from 0x08 on as 01 01 06 01. The doubleword covers the revision byte too, so its value is
    // repeated here.
    Put32(f.config, 0x08, (classCode << 8) | 0x01);
    f.config[0x0C] = 0x10;                         // cache line size
    f.config[0x0D] = 0x40;                         // latency timer
    f.config[0x0E] = headerType;
    // A type 1 header uses these bytes for the upper half of its prefetchable memory limit, so a
    // bridge must not get identifiers here.
    if (headerType == 0) {   // the subsystem: the maker's own board
        Put16(f.config, 0x2C, id.vendor);
        Put16(f.config, 0x2E, id.id);
    }
    return f;
}

std::vector<Function> Functions()
{
    std::vector<Function> out;
    out.push_back(Make(kHostBridge, 0x060000, 0x00));

    Function bridge = Make(kBridge, 0x060400, 0x01);
    bridge.config[0x18] = 0; // primary, secondary, subordinate bus
    // The secondary bus must stay equal to kEthernet's bus number, or that function no longer sits
    // behind this bridge.
    bridge.config[0x19] = 1;
    bridge.config[0x1A] = 1;
    // A base above the limit closes the window: F1 gives base F000, 01 gives limit 0FFF.
    bridge.config[0x1C] = 0xF1; // no I/O window
    bridge.config[0x1D] = 0x01;
    Put16(bridge.config, 0x20, 0xFE00); // memory window FE000000-FE0FFFFF
    Put16(bridge.config, 0x22, 0xFE00);
    out.push_back(bridge);

    Function behind = Make(kEthernet, 0x020000, 0x00);
    Put32(behind.config, 0x10, 0xFE000000);
    // 128 KB from FE000000 end at FE01FFFF, inside the bridge's 1 MB memory window.
    behind.barSizes[0] = 0x20000;
    behind.config[0x3C] = 11;
    behind.config[0x3D] = 1;
    out.push_back(behind);

    Function storage = Make(kStorage, 0x010601, 0x00); // SATA controller, AHCI
    // Replaces the status from Make(): bit 4 announces the capability pointer at 0x34, and the
    // DEVSEL bits stay as they were.
    Put16(storage.config, 0x06, 0x0210);   // capability list
    Put32(storage.config, 0x10, 0xF0000004); // 64-bit memory BAR at 1_F0000000
    Put32(storage.config, 0x14, 0x00000001);
    // The 64-bit BAR takes entries 0 and 1, so its size stands under 0 and entry 1 stays 0.
    storage.barSizes[0] = 0x100000;
    storage.config[0x34] = kVpdOffset;
    storage.config[kVpdOffset] = 0x03;     // VPD, last capability
    storage.config[kVpdOffset + 1] = 0x00;
    storage.config[0x3C] = 10;
    storage.config[0x3D] = 1;
    // The one fault the compliance checker finds on the simulated bus: a
    // BIST completion code without BIST Capable (bit 7).
    storage.config[0x0F] = 0x05;
    out.push_back(storage);

    Function own = Make(kOwnCard, 0x118000, 0x00); // data acquisition controller
    Put32(own.config, 0x10, 0xFD000000);
    own.barSizes[0] = 0x1000000;
    // Bit 0 marks I/O space, so the base is E000 and the 0x100 ports run to E0FF.
    Put32(own.config, 0x14, 0xE001);       // I/O BAR
    own.barSizes[1] = 0x100;
    own.config[0x3C] = 5;
    own.config[0x3D] = 1;
    out.push_back(own);
    return out;
}

// A VME slot's entry: the CR/CSR values at their entry offsets, the text at 524.
struct Slot {
    std::uint8_t slot;
    std::uint32_t manufacturer, board, revision;
    const char* text;
};

constexpr Slot kVmeSlots[] = {
    {1, 0x00485A, 0x00000715, 0x00000001, "Halvarex VME bus analyzer and exerciser"},
    {3, 0x00485A, 0x00000310, 0x00000002, "Halvarex VME CPU board"},
    {6, 0x00485A, 0x00000620, 0x00000001, "Halvarex 32-channel digital I/O board"},
};

std::vector<std::uint8_t> VmeSlotEntry(const Slot& s)
{
    std::vector<std::uint8_t> e(busdev::kVmeEntrySize, 0);
    // Copies bytes because offsets such as 15 and 19 are not aligned for a 32-bit store; the value
    // lands in the host's byte order.
    const auto put32 = [&e](std::size_t at, std::uint32_t v) { std::memcpy(e.data() + at, &v, 4); };
    e[4] = s.slot;
    e[10] = 0x81; // configuration ROM access width: D08(O) every fourth byte
    e[11] = 0x81; // CSR access width
    e[12] = 0x02; // CR/CSR space specification ID
    e[13] = 'C';
    e[14] = 'R';
    put32(15, s.manufacturer);
    put32(19, s.board);
    put32(23, s.revision);
    e[72] = 0x0F; // slave characteristics
    e[74] = 0x07; // master characteristics
    e[77] = 0x7F; // interrupter on levels 1-7
    // The terminator is not copied; the zeros the entry was filled with end the text. It must
    // therefore be shorter than the space from 524 to the entry's end.
    std::memcpy(e.data() + 524, s.text, std::strlen(s.text));
    return e;
}

} // namespace

// Any kind other than VME and PCI-X gets the PCI name.
std::string ScanFileName(std::uint32_t busKind)
{
    return busKind == busdev::kBusKindVme    ? "VME/VmeConfig.bsd"
           : busKind == busdev::kBusKindPcix ? "PCIX/PciXConfig.bsd"
                                             : "PCI/PciConfig.bsd";
}

std::vector<std::uint8_t> VmeScanData()
{
    const std::uint32_t count = static_cast<std::uint32_t>(std::size(kVmeSlots));
    std::vector<std::uint8_t> scan(4);
    std::memcpy(scan.data(), &count, 4);
    for (const Slot& s : kVmeSlots) {
        const std::vector<std::uint8_t> e = VmeSlotEntry(s);
        scan.insert(scan.end(), e.begin(), e.end());
    }
    return scan;
}

// Bus 0, device 2, function 0 repeat kStorage's location; moving that function means changing them
// here as well.
std::uint32_t ScanFileVpdKey(std::uint32_t busKind) { return busdev::ConfigAddressKey(0, 2, 0, kVpdOffset, busKind); }

std::vector<std::uint8_t> ScanFileVpdData()
{
    // Identifier string, read-only fields (part and serial number, checksum), end tag.
    const char name[] = "Halvarex test storage controller";
    std::vector<std::uint8_t> v;
    v.push_back(0x82);
    // The length leaves out the terminator: 32 for this name. It is a 16-bit value, low byte
    // first, and the zero pushed next is its high byte, so the name must stay below 256
    // characters.
    v.push_back(static_cast<std::uint8_t>(sizeof(name) - 1));
    v.push_back(0);
    v.insert(v.end(), name, name + sizeof(name) - 1);
    // Each field is a two-letter keyword, a length and that many bytes, so a changed text needs
    // its number changed too. The closing 0 holds the place of the checksum and must stay last.
    const std::vector<std::uint8_t> fields = {'P', 'N', 8, 'Q', 'B', '-', '0', '7', '1', '5', 'S',
                                              'S', 'N', 6, '0', '0', '1', '2', '3', '4', 'R', 'V', 1, 0};
    v.push_back(0x90);
    v.push_back(static_cast<std::uint8_t>(fields.size()));
    v.push_back(0);
    v.insert(v.end(), fields.begin(), fields.end());
    std::uint8_t sum = 0;
    // Sums from the first tag up to the byte before the checksum. This has to happen before the
    // end tag is added, while v.back() is still the checksum: a sum of 0x3C would give 0xC4.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        sum = static_cast<std::uint8_t>(sum + v[i]);
    v.back() = static_cast<std::uint8_t>(0x100 - sum); // bytes up to the checksum add up to 0
    v.push_back(0x78);
    return v;
}

// Returns an empty vector when the session refuses the scan or the VPD record. PCI and PCI-X get
// the same functions; only the bus kind passed on differs.
std::vector<std::uint8_t> ScanFileImage(std::uint32_t busKind)
{
    if (busKind == busdev::kBusKindVme) {
        const std::vector<std::uint8_t> scan = VmeScanData();
        busdev::ScanSession session;
        if (!session.ShowScanData(scan.data(), scan.size(), busKind, 1))
            return {};
        return session.SaveScanFile();
    }
    const std::vector<Function> functions = Functions();
    std::vector<std::uint8_t> scan(4, 0);
    const std::uint32_t count = static_cast<std::uint32_t>(functions.size());
    std::memcpy(scan.data(), &count, 4);
    for (const Function& f : functions) {
        const auto entry = busdev::BuildPciScanEntry(f.config.data(), f.bus, f.device, f.function, f.barSizes.data());
        scan.insert(scan.end(), entry.begin(), entry.end());
    }
    busdev::ScanSession session;
    if (!session.ShowScanData(scan.data(), scan.size(), busKind, 1))
        return {};
    busdev::VpdDataRecord vpd;
    vpd.key = ScanFileVpdKey(busKind);
    vpd.data = ScanFileVpdData();
    // The VPD contents are not part of the 256 configuration bytes, so they go in as a record of
    // their own, under the storage function's key, before the session is saved.
    const std::vector<std::uint8_t> record = busdev::VpdRecordBytes(vpd);
    if (!session.UpdateCapabilityRecord(record.data(), record.size()))
        return {};
    return session.SaveScanFile();
}

bool WriteScanFiles(const std::string& folder, std::string* error)
{
    for (std::uint32_t busKind : {0u, busdev::kBusKindPcix, busdev::kBusKindVme}) {
        const std::vector<std::uint8_t> image = ScanFileImage(busKind);
        const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + ScanFileName(busKind);
        // An empty image counts as a failure, so no empty file is written. The first failure ends
        // the loop and leaves earlier files in place.
        if (image.empty() || !plat::MakeFolders(plat::FolderOf(path)) ||
            !plat::WriteFileAtomic(path, image.data(), image.size())) {
            if (error)
                *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> ScanFileConfigDword(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                                 std::uint32_t reg)
{
    // Built on the first call and kept, since the table does not change.
    static const std::vector<Function> functions = Functions();
    if (reg > 0xFC)
        return std::nullopt;
    for (const Function& f : functions)
        if (f.bus == bus && f.device == device && f.function == function) {
            // Rounds down to the doubleword: 0x3E reads from 0x3C, which for the storage function
            // gives 0x0000010A. With reg at most 0xFC, at + 3 stays within the 256 bytes.
            const unsigned at = reg & ~3u;
            // The top byte is widened to unsigned before its shift, because as an int a value from
            // 0x80 up would run into the sign bit.
            return static_cast<std::uint32_t>(f.config[at] | f.config[at + 1] << 8 | f.config[at + 2] << 16 |
                                              static_cast<std::uint32_t>(f.config[at + 3]) << 24);
        }
    return std::nullopt;
}

} // namespace simdata
