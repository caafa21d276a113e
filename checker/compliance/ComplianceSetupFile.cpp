/*
 * Turns the checker's set-up into a byte archive and back. Writing and reading walk the same
 * fields in the same order, so a change to one side needs the matching change in the other. The
 * reader checks magic, version and bus mode before the page data, and fills a local copy that
 * replaces the caller's content only at the end.
 */
#include "checker/compliance/ComplianceSetupFile.h"

#include "platform/Archive.h"

namespace compliance {

namespace {

// Stores the element count first, which is what ReadList needs to know how many values follow.
void WriteList(plat::Archive& ar, const std::vector<std::uint32_t>& list)
{
    ar << static_cast<std::uint32_t>(list.size());
    for (std::uint32_t v : list)
        ar << v;
}

// A count, then that many indices; a count above the items is refused,
// indices outside them are dropped.
bool ReadList(plat::Archive& ar, std::size_t itemCount, std::vector<std::uint32_t>& list)
{
    std::uint32_t count = 0;
    ar >> count;
    // Bounding the count by the loaded items also bounds the loop and the list's growth.
    if (count > itemCount)
        return false;
    // Each index takes four bytes, so a count of 3 asks for 12 before the old list is cleared.
    ar.RequireRemaining(static_cast<std::uint64_t>(count) * 4);
    list.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        ar >> v;
        // With 10 items, stored values 2, 10, 9 give {2, 9}; the dropped value is still consumed,
        // keeping the stream aligned. Order and duplicates are kept.
        if (v < itemCount)
            list.push_back(v);
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> WriteSetupFile(const SetupFileContent& content, bool pcixBoard)
{
    plat::MemoryStream stream;
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    ar.WriteString(kSetupFileMagic);
    // The explicit 32-bit types fix the width that the reader's major and minor expect.
    ar << std::int32_t{2} << std::int32_t{0};
    ar.WriteString(pcixBoard ? "PCI-X" : "PCI");
    const SetupPageBlock& s = content.setup;
    ar << s.deviceIndex << s.repeat;
    WriteList(ar, s.selected);
    WriteList(ar, s.expanded);
    ar << s.specRevision;
    const SettingsPageBlock& g = content.settings;
    ar.WriteString(g.reportFolder);
    ar << g.removeOldLogs << g.iut64Bit << g.iutMaster << g.iutIoBase << g.iutMem32Base
       << static_cast<std::uint32_t>(g.iutMem64Base) << static_cast<std::uint32_t>(g.iutMem64Base >> 32)
       << g.iutMasterCycles << g.showHtmlReport;
    return stream.TakeBytes();
}

SetupFileRead ReadSetupFile(const std::vector<std::uint8_t>& bytes, bool pcixBoard, std::size_t itemCount,
                            SetupFileContent& content, std::string& error)
{
    error.clear();
    if (bytes.empty())
        return SetupFileRead::Empty;
    static constexpr const char* kCut = "The Compliance Checker Setup file is damaged or incomplete!";
    try {
        plat::MemoryStream stream(bytes.data(), bytes.size());
        plat::Archive ar(stream, plat::Archive::Mode::Load);
        if (ar.ReadString() != kSetupFileMagic) {
            error = "This is not a Compliance Checker Setup file!";
            return SetupFileRead::Refused;
        }
        std::int32_t major = 0;
        std::int32_t minor = 0;
        ar >> major >> minor;
        const char* wrongMode = pcixBoard ? "This is not a PCI-X mode Compliance Checker Setup file!"
                                          : "This is not a PCI mode Compliance Checker Setup file!";
        if (major == 2 && minor == 0) {
            // Version 2.0 carries the bus mode as text right after the version; it must be
            // consumed here or the device index would be read from it.
            if (ar.ReadString() != (pcixBoard ? "PCI-X" : "PCI")) {
                error = wrongMode;
                return SetupFileRead::Refused;
            }
        } else if (major == 1 && minor == 0) {
            // Version 1.0 has no bus mode text and is accepted only on a PCI board.
            if (pcixBoard) {
                error = wrongMode;
                return SetupFileRead::Refused;
            }
        } else if (major > 2 || ((major == 1 || major == 2) && minor > 0)) {
            error = "Unsupported version of the Compliance Checker Setup file!";
            return SetupFileRead::Refused;
        }
        SetupFileContent read;
        SetupPageBlock& s = read.setup;
        ar >> s.deviceIndex >> s.repeat;
        // The || reads the expanded list only after the selected one was accepted, in the order
        // they were written.
        if (!ReadList(ar, itemCount, s.selected) || !ReadList(ar, itemCount, s.expanded)) {
            error = kCut;
            return SetupFileRead::Refused;
        }
        ar >> s.specRevision;
        if (s.specRevision > 2)
            s.specRevision = 0;
        SettingsPageBlock& g = read.settings;
        g.reportFolder = ar.ReadString();
        if (g.reportFolder.size() > kMaxSetupFileFolder) {
            error = kCut;
            return SetupFileRead::Refused;
        }
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        ar >> g.removeOldLogs >> g.iut64Bit >> g.iutMaster >> g.iutIoBase >> g.iutMem32Base >> low >> high >>
            g.iutMasterCycles >> g.showHtmlReport;
        // Widening before the shift matters, as shifting a 32-bit value by 32 is undefined. The
        // default 0x100000000 is stored as low 0, high 1.
        g.iutMem64Base = (static_cast<std::uint64_t>(high) << 32) | low;
        content = std::move(read);
        return SetupFileRead::Read;
    } catch (const plat::ArchiveError&) {
        // An archive error from any read above ends here, with the caller's content still
        // untouched.
        error = kCut;
        return SetupFileRead::Refused;
    }
}

} // namespace compliance
