#include "trace/CTraceTail.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceFileHeader.h"
#include "trace/CTraceFileStream.h"

#include <mutex>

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

std::uint32_t TailReadU32(plat::Archive& ar)
{
    std::uint32_t v = 0;
    ar >> v;
    return v;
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
            ar << static_cast<std::uint32_t>(mnemonics.size());
            for (CAddrMnemonic m : mnemonics)
                m.Serialize(ar);
            if (revision.bookmarks) {
                ar << static_cast<std::uint32_t>(bookmarks.size());
                for (std::uint32_t b : bookmarks)
                    ar << static_cast<std::uint32_t>(b + firstSaved);
                ar << static_cast<std::uint32_t>(bookmarkTexts.size());
                for (const auto& [sample, text] : bookmarkTexts) {
                    ar << static_cast<std::uint32_t>(sample + firstSaved);
                    ar.WriteString(text);
                }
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
    loaded.runValue1 = TailReadU32(ar);
    loaded.runValue2 = TailReadU32(ar);
    if (revision.extended) {
        const std::uint32_t count = TailReadU32(ar);
        ar.RequireRemaining(std::uint64_t(count) * kMinStoredMnemonic);
        loaded.mnemonics.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            CAddrMnemonic m;
            m.Serialize(ar);
            loaded.mnemonics.push_back(std::move(m));
        }
        if (revision.bookmarks) {
            const std::uint32_t marks = TailReadU32(ar);
            ar.RequireRemaining(std::uint64_t(marks) * 4);
            for (std::uint32_t i = 0; i < marks; ++i) {
                const std::uint32_t sample = TailReadU32(ar);
                if (sample >= firstSaved)
                    loaded.bookmarks.push_back(sample - firstSaved);
            }
            const std::uint32_t texts = TailReadU32(ar);
            ar.RequireRemaining(std::uint64_t(texts) * kMinStoredBookmarkText);
            for (std::uint32_t i = 0; i < texts; ++i) {
                const std::uint32_t sample = TailReadU32(ar);
                std::string text = ar.ReadString();
                if (sample >= firstSaved)
                    loaded.bookmarkTexts[sample - firstSaved] = std::move(text);
            }
        }
        loaded.hardwareInfo1 = ar.ReadString();
        if (revision.secondHardware)
            loaded.hardwareInfo2 = ar.ReadString();
    }
    loaded.runValue3 = revision.runValue3 ? TailReadU32(ar) : 1;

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
    error.clear();
    std::lock_guard<std::recursive_mutex> guard(file.Mutex());
    CTraceFileStream stream(file, header.GetTailOffset(), fileSize, CTraceFileStream::Mode::Load);
    plat::Archive ar(stream, plat::Archive::Mode::Load);
    CTraceTail loaded;
    try {
        loaded.Serialize(ar, header);
    } catch (const setup::SetupFileError& e) {
        error = e.what();
        return false;
    } catch (const plat::ArchiveError&) {
        error = !stream.GetErrorText().empty() ? stream.GetErrorText()
                                               : std::string(tracefile::kTruncatedText);
        return false;
    }
    const int mode = static_cast<int>(header.GetSamplingMode());
    loaded.primary.Bind(model, CTraceColumnSet::kPrimaryTable, mode);
    loaded.secondary.Bind(model, CTraceColumnSet::kSecondaryTable, mode);
    TakeFrom(loaded);
    return true;
}

bool CTraceTail::Write(CTraceFile& file, const CTraceFileHeader& header, std::string& error)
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
