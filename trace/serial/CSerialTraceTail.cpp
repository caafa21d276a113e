#include "trace/serial/CSerialTraceTail.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceFileStream.h"
#include "trace/serial/CSerialTraceFileHeader.h"

#include <mutex>
#include <stdexcept>

namespace {

std::uint32_t SerialTailU32(plat::Archive& ar)
{
    std::uint32_t v = 0;
    ar >> v;
    return v;
}

// Raised for a tail the five bookmark sets cannot take.
class SerialTailBookmarkError : public std::runtime_error {
public:
    SerialTailBookmarkError() : std::runtime_error(serialfile::kBookmarkSetsText) {}
};

} // namespace

CSerialTraceTail::CSerialTraceTail() : columns(serialfile::kViewTypeCount * serialfile::kPacketTypeCount) {}

void CSerialTraceTail::Serialize(plat::Archive& ar, const CSerialTraceFileHeader& header)
{
    const bool extended = header.GetMajorVersion() != 0 || header.GetMinorVersion() != 0;
    const bool third = header.GetMajorVersion() >= 4;
    const std::uint32_t firstSaved = header.GetFirstSavedPacket();
    if (ar.IsStoring()) {
        for (CTraceColumnSet& set : columns)
            set.Serialize(ar);
        setup.Serialize(ar);
        ar << runWord1 << runWord2;
        if (extended) {
            ar << static_cast<std::uint32_t>(mnemonics.size());
            for (CAddrMnemonic m : mnemonics)
                m.Serialize(ar);
            ar << static_cast<std::uint32_t>(bookmarks.size());
            for (const auto& set : bookmarks) {
                ar << static_cast<std::uint32_t>(set.size());
                for (std::uint32_t b : set)
                    ar << static_cast<std::uint32_t>(b + firstSaved);
            }
            ar << static_cast<std::uint32_t>(bookmarkComments.size());
            for (const auto& [packet, text] : bookmarkComments) {
                ar << static_cast<std::uint32_t>(packet + firstSaved);
                ar.WriteString(text);
            }
            ar.WriteString(fileName1);
            ar.WriteString(fileName2);
        }
        if (third)
            ar << runWord3;
        return;
    }

    CSerialTraceTail loaded;
    for (CTraceColumnSet& set : loaded.columns)
        set.Serialize(ar);
    loaded.setup.Serialize(ar);
    loaded.runWord1 = SerialTailU32(ar);
    loaded.runWord2 = SerialTailU32(ar);
    if (extended) {
        const std::uint32_t count = SerialTailU32(ar);
        ar.RequireRemaining(std::uint64_t(count) * kMinStoredMnemonic);
        loaded.mnemonics.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            CAddrMnemonic m;
            m.Serialize(ar);
            loaded.mnemonics.push_back(std::move(m));
        }
        const std::uint32_t sets = SerialTailU32(ar);
        if (sets > serialfile::kBookmarkSets)
            throw SerialTailBookmarkError();
        for (std::uint32_t s = 0; s < sets; ++s) {
            const std::uint32_t marks = SerialTailU32(ar);
            ar.RequireRemaining(std::uint64_t(marks) * 4);
            for (std::uint32_t i = 0; i < marks; ++i) {
                const std::uint32_t packet = SerialTailU32(ar);
                if (packet >= firstSaved)
                    loaded.bookmarks[s].push_back(packet - firstSaved);
            }
        }
        const std::uint32_t comments = SerialTailU32(ar);
        ar.RequireRemaining(std::uint64_t(comments) * kMinStoredComment);
        for (std::uint32_t i = 0; i < comments; ++i) {
            const std::uint32_t packet = SerialTailU32(ar);
            std::string text = ar.ReadString();
            if (packet >= firstSaved)
                loaded.bookmarkComments[packet - firstSaved] = std::move(text);
        }
        loaded.fileName1 = ar.ReadString();
        loaded.fileName2 = ar.ReadString();
    }
    loaded.runWord3 = third ? SerialTailU32(ar) : 1;
    TakeFrom(loaded);
}

void CSerialTraceTail::TakeFrom(CSerialTraceTail& loaded)
{
    columns = std::move(loaded.columns);
    setup.Swap(loaded.setup);
    runWord1 = loaded.runWord1;
    runWord2 = loaded.runWord2;
    runWord3 = loaded.runWord3;
    mnemonics = std::move(loaded.mnemonics);
    bookmarks = std::move(loaded.bookmarks);
    bookmarkComments = std::move(loaded.bookmarkComments);
    fileName1 = std::move(loaded.fileName1);
    fileName2 = std::move(loaded.fileName2);
}

bool CSerialTraceTail::Read(CTraceFile& file, const CSerialTraceFileHeader& header, std::uint64_t fileSize,
                            std::string& error)
{
    error.clear();
    std::lock_guard<std::recursive_mutex> guard(file.Mutex());
    CTraceFileStream stream(file, header.GetTailOffset(), fileSize, CTraceFileStream::Mode::Load);
    plat::Archive ar(stream, plat::Archive::Mode::Load);
    CSerialTraceTail loaded;
    try {
        loaded.Serialize(ar, header);
    } catch (const setup::SetupFileError& e) {
        error = e.what();
        return false;
    } catch (const SerialTailBookmarkError& e) {
        error = e.what();
        return false;
    } catch (const plat::ArchiveError&) {
        error = !stream.GetErrorText().empty() ? stream.GetErrorText() : std::string(serialfile::kTruncatedText);
        return false;
    }
    TakeFrom(loaded);
    return true;
}

bool CSerialTraceTail::Write(CTraceFile& file, const CSerialTraceFileHeader& header, std::string& error)
{
    error.clear();
    std::lock_guard<std::recursive_mutex> guard(file.Mutex());
    const std::uint64_t start = header.GetTailOffset();
    CTraceFileStream stream(file, start, start, CTraceFileStream::Mode::Store);
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    try {
        Serialize(ar, header);
    } catch (const plat::ArchiveError&) {
        error = stream.GetErrorText();
        return false;
    }
    if (!stream.Flush() || !file.SetLength(stream.Position())) {
        error = stream.GetErrorText().empty() ? file.GetErrorText() : stream.GetErrorText();
        return false;
    }
    return true;
}
