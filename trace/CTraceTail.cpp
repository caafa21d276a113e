#include "trace/CTraceTail.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceFileHeader.h"
#include "trace/TraceTailItems.h"

namespace {

struct TailRevision {
    bool extended;          // mnemonics and the first hardware text
    bool bookmarks;
    bool secondHardware;
    bool runValue3;
};

TailRevision TailRevisionOf(const CTraceFileHeader& header)
{
    const std::uint32_t main = header.GetMainVersion();
    const std::uint32_t sub = header.GetSubVersion();
    TailRevision r{};
    r.extended = main != 0 || sub != 0;
    r.bookmarks = r.extended && (main != 0 || sub > 2);
    r.secondHardware = r.extended && sub > 1;
    r.runValue3 = main != 0 || sub > 4;
    return r;
}

} // namespace

void CTraceTail::Serialize(plat::Archive& ar, const CTraceFileHeader& header)
{
    const TailRevision revision = TailRevisionOf(header);
    const std::uint32_t firstSaved = header.GetFirstSavedLine();
    if (ar.IsStoring()) {
        primary.Serialize(ar);
        secondary.Serialize(ar);
        setup.Serialize(ar);
        ar << runValue1 << runValue2;
        if (revision.extended) {
            tracetail::StoreMnemonics(ar, mnemonics);
            if (revision.bookmarks) {
                tracetail::StoreMarks(ar, bookmarks, firstSaved);
                tracetail::StoreTexts(ar, bookmarkTexts, firstSaved);
            }
            ar.WriteString(hardwareInfo1);
            if (revision.secondHardware)
                ar.WriteString(hardwareInfo2);
        }
        if (revision.runValue3)
            ar << runValue3;
        return;
    }

    CTraceTail loaded;
    loaded.primary.Serialize(ar);
    loaded.secondary.Serialize(ar);
    loaded.setup.Serialize(ar);
    loaded.runValue1 = setup::ReadU32(ar);
    loaded.runValue2 = setup::ReadU32(ar);
    if (revision.extended) {
        tracetail::LoadMnemonics(ar, loaded.mnemonics);
        if (revision.bookmarks) {
            tracetail::LoadMarks(ar, firstSaved, loaded.bookmarks);
            tracetail::LoadTexts(ar, firstSaved, loaded.bookmarkTexts);
        }
        loaded.hardwareInfo1 = ar.ReadString();
        if (revision.secondHardware)
            loaded.hardwareInfo2 = ar.ReadString();
    }
    loaded.runValue3 = revision.runValue3 ? setup::ReadU32(ar) : 1;

    TakeFrom(loaded);
}

void CTraceTail::TakeFrom(CTraceTail& loaded)
{
    primary = std::move(loaded.primary);
    secondary = std::move(loaded.secondary);
    setup.Swap(loaded.setup);
    runValue1 = loaded.runValue1;
    runValue2 = loaded.runValue2;
    runValue3 = loaded.runValue3;
    mnemonics = std::move(loaded.mnemonics);
    bookmarks = std::move(loaded.bookmarks);
    bookmarkTexts = std::move(loaded.bookmarkTexts);
    hardwareInfo1 = std::move(loaded.hardwareInfo1);
    hardwareInfo2 = std::move(loaded.hardwareInfo2);
}

bool CTraceTail::Read(CTraceFile& file, const CTraceFileHeader& header, std::uint64_t fileSize,
                      const CModelDefinition* model, std::string& error)
{
    CTraceTail loaded;
    if (!tracetail::LoadTail(
            file, header.GetTailOffset(), fileSize, [&](plat::Archive& ar) { loaded.Serialize(ar, header); },
            tracefile::kTruncatedText, error))
        return false;
    const int mode = static_cast<int>(header.GetSamplingMode());
    loaded.primary.Bind(model, CTraceColumnSet::kPrimaryTable, mode);
    loaded.secondary.Bind(model, CTraceColumnSet::kSecondaryTable, mode);
    TakeFrom(loaded);
    return true;
}

bool CTraceTail::Write(CTraceFile& file, const CTraceFileHeader& header, std::string& error)
{
    return tracetail::StoreTail(
        file, header.GetTailOffset(), [&](plat::Archive& ar) { Serialize(ar, header); }, error);
}
