/*
 * Moves the data at the tail offset of a serial trace file between file and memory, with the
 * header's version deciding which items take part. Read and Write hand Serialize to the tracetail
 * helpers as a callback, so one function fixes the item order for both directions. Loading fills a
 * temporary tail that TakeFrom moves into the object as the last step, so an exception or a failed
 * read leaves the old contents in place.
 */
#include "trace/serial/CSerialTraceTail.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"
#include "trace/CTraceFile.h"
#include "trace/TraceTailItems.h"
#include "trace/serial/CSerialTraceFileHeader.h"

namespace {

// Raised for a tail the five bookmark sets cannot take.
class SerialTailBookmarkError : public tracetail::TailRefused {
public:
    SerialTailBookmarkError() : tracetail::TailRefused(serialfile::kBookmarkSetsText) {}
};

} // namespace

// The archive holds no count for the column sets, so the size set here decides how many Serialize
// reads; another size would shift every later item.
CSerialTraceTail::CSerialTraceTail() : columns(serialfile::kViewTypeCount * serialfile::kPacketTypeCount) {}

void CSerialTraceTail::Serialize(plat::Archive& ar, const CSerialTraceFileHeader& header)
{
    // Version 0.0 sets neither flag, 3.2 only extended, and 4.0 both.
    const bool extended = header.GetMajorVersion() != 0 || header.GetMinorVersion() != 0;
    const bool third = header.GetMajorVersion() >= 4;
    const std::uint32_t firstSaved = header.GetFirstSavedPacket();
    if (ar.IsStoring()) {
        for (CTraceColumnSet& set : columns)
            set.Serialize(ar);
        setup.Serialize(ar);
        ar << runWord1 << runWord2;
        if (extended) {
            tracetail::StoreMnemonics(ar, mnemonics);
            ar << static_cast<std::uint32_t>(bookmarks.size());
            for (const auto& set : bookmarks)
                tracetail::StoreMarks(ar, set, firstSaved);
            tracetail::StoreTexts(ar, bookmarkComments, firstSaved);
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
    loaded.runWord1 = setup::ReadU32(ar);
    loaded.runWord2 = setup::ReadU32(ar);
    if (extended) {
        tracetail::LoadMnemonics(ar, loaded.mnemonics);
        const std::uint32_t sets = setup::ReadU32(ar);
        // Fewer sets than the array has are accepted and the rest stay empty; more would index
        // past its end, so the count is checked before the loop.
        if (sets > serialfile::kBookmarkSets)
            throw SerialTailBookmarkError();
        for (std::uint32_t s = 0; s < sets; ++s)
            tracetail::LoadMarks(ar, firstSaved, loaded.bookmarks[s]);
        tracetail::LoadTexts(ar, firstSaved, loaded.bookmarkComments);
        loaded.fileName1 = ar.ReadString();
        loaded.fileName2 = ar.ReadString();
    }
    loaded.runWord3 = third ? setup::ReadU32(ar) : 1;
    TakeFrom(loaded);
}

// loaded is spent afterwards: it holds the old setup and its containers are moved from, so callers
// pass a local that they then drop.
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
    CSerialTraceTail loaded;
    if (!tracetail::LoadTail(
            file, header.GetTailOffset(), fileSize, [&](plat::Archive& ar) { loaded.Serialize(ar, header); },
            serialfile::kTruncatedText, error))
        return false;
    TakeFrom(loaded);
    return true;
}

bool CSerialTraceTail::Write(CTraceFile& file, const CSerialTraceFileHeader& header, std::string& error)
{
    return tracetail::StoreTail(
        file, header.GetTailOffset(), [&](plat::Archive& ar) { Serialize(ar, header); }, error);
}
