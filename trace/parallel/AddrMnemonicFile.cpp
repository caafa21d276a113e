/*
 * Converts a mnemonics list to and from its framed archive form. ReadMnemonics checks the fields
 * in the order WriteMnemonics puts them and returns the first refusal it meets. StoredMnemonics
 * runs the same writer over memory, so its bytes can be read back by ReadMnemonics too.
 */
#include "trace/parallel/AddrMnemonicFile.h"

#include "platform/Archive.h"

namespace amn {

const char* BusModeText(int busMode)
{
    switch (busMode) {
    case 0: return "PCI";
    case 1: return "PCI-X";
    case 2: return "VME";
    case 4: return "PCIe";
    default: return "UNDEF";
    }
}

std::string BusModeRefusal(int busMode, const std::string& fileMode)
{
    struct Rule {
        int mode;
        const char* text;
        const char* refusal;
    };
    // The mode texts must stay equal to those of BusModeText, or a list saved in one mode would be
    // refused when read back in it.
    static const Rule rules[] = {
        {0, "PCI", "This is not a PCI mode Quorbit Address Mnemonics file!"},
        {1, "PCI-X", "This is not a PCI-X mode Quorbit Address Mnemonics file!"},
        {2, "VME", "This is not a VME mode Quorbit Address Mnemonics file!"},
        {4, "PCIe", "This is not a PCI Express mode Quorbit Address Mnemonics file!"},
    };
    for (const Rule& r : rules)
        if (r.mode == busMode)
            return fileMode == r.text ? std::string() : std::string(r.refusal);
    // A mode without a rule accepts any file: mode 3 writes UNDEF and reads even a VME list.
    return {};
}

void WriteMnemonics(plat::Archive& archive, const std::vector<CAddrMnemonic>& list, int busMode)
{
    archive.WriteString(kFileHeader);
    archive << kMajorVersion << kMinorVersion;
    archive.WriteString(BusModeText(busMode));
    archive << static_cast<std::int32_t>(list.size());
    for (const CAddrMnemonic& m : list)
        CAddrMnemonic(m).Serialize(archive);
}

std::vector<std::uint8_t> StoredMnemonics(const std::vector<CAddrMnemonic>& list, int busMode)
{
    plat::MemoryStream stream;
    plat::Archive archive(stream, plat::Archive::Mode::Store);
    WriteMnemonics(archive, list, busMode);
    return stream.TakeBytes();
}

ReadOutcome ReadMnemonics(plat::Archive& archive, int busMode, std::vector<CAddrMnemonic>& list)
{
    try {
        // A file too short for the header text is no mnemonics file either.
        std::string header;
        // The inner try gives a failure here its own text; a cut after the header text is reported
        // as damage by the outer one.
        try {
            header = archive.ReadString();
        } catch (const plat::ArchiveError&) {
            return {false, kNotAmnFile};
        }
        if (header != kFileHeader)
            return {false, kNotAmnFile};
        std::uint32_t major = 0, minor = 0;
        archive >> major >> minor;
        if (major != kMajorVersion || minor != kMinorVersion)
            return {false, kUnsupportedVersion};
        const std::string fileMode = archive.ReadString();
        if (std::string refusal = BusModeRefusal(busMode, fileMode); !refusal.empty())
            return {false, refusal};
        std::int32_t count = 0;
        archive >> count;
        // Tested before the cast to unsigned, which would turn -1 into a huge count.
        if (count < 0)
            return {false, kDamagedFile};
        // Each entry takes 25 bytes or more, so a count of 10 needs at least 250 left.
        archive.RequireRemaining(static_cast<std::uint64_t>(count) * kMinStoredMnemonic);
        // Entries gather in a local list because an error can still come at the last one, when the
        // caller's list must not have changed.
        std::vector<CAddrMnemonic> read;
        read.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            CAddrMnemonic m;
            m.Serialize(archive);
            read.push_back(std::move(m));
        }
        list = std::move(read);
        return {true, {}};
    } catch (const plat::ArchiveError&) {
        return {false, kDamagedFile};
    }
}

} // namespace amn
