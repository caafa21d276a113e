/*
 * Reads and writes the parts of a trace file's tail: mnemonics, marks and mark texts, each led by
 * a 32-bit count. LoadTail and StoreTail lock the file, open an archive over its bytes and hand it
 * to the caller's function; archive errors thrown there come back as false and a text. Marks are
 * relative in memory and absolute in the file, so loading needs the firstSaved used for storing to
 * restore them.
 */
#include "trace/TraceTailItems.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFileError.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceFileStream.h"

#include <mutex>

namespace tracetail {

void StoreMnemonics(plat::Archive& ar, const std::vector<CAddrMnemonic>& mnemonics)
{
    ar << static_cast<std::uint32_t>(mnemonics.size());
    // Serialize both loads and stores and so can change its object; each entry is copied to leave
    // the const list alone.
    for (CAddrMnemonic m : mnemonics)
        m.Serialize(ar);
}

void LoadMnemonics(plat::Archive& ar, std::vector<CAddrMnemonic>& mnemonics)
{
    const std::uint32_t count = setup::ReadU32(ar);
    // The product is formed in 64 bits so that a large count cannot wrap and pass the check ahead
    // of reserve.
    ar.RequireRemaining(std::uint64_t(count) * kMinStoredMnemonic);
    mnemonics.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CAddrMnemonic m;
        m.Serialize(ar);
        mnemonics.push_back(std::move(m));
    }
}

void StoreMarks(plat::Archive& ar, const std::vector<std::uint32_t>& marks, std::uint32_t firstSaved)
{
    ar << static_cast<std::uint32_t>(marks.size());
    for (std::uint32_t b : marks)
        ar << static_cast<std::uint32_t>(b + firstSaved);
}

void LoadMarks(plat::Archive& ar, std::uint32_t firstSaved, std::vector<std::uint32_t>& marks)
{
    const std::uint32_t count = setup::ReadU32(ar);
    ar.RequireRemaining(std::uint64_t(count) * 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t mark = setup::ReadU32(ar);
        // With firstSaved 100, a stored 105 becomes 5; a stored 90 would wrap in the unsigned
        // subtraction and is dropped.
        if (mark >= firstSaved)
            marks.push_back(mark - firstSaved);
    }
}

void StoreTexts(plat::Archive& ar, const std::map<std::uint32_t, std::string>& texts, std::uint32_t firstSaved)
{
    ar << static_cast<std::uint32_t>(texts.size());
    for (const auto& [mark, text] : texts) {
        ar << static_cast<std::uint32_t>(mark + firstSaved);
        ar.WriteString(text);
    }
}

void LoadTexts(plat::Archive& ar, std::uint32_t firstSaved, std::map<std::uint32_t, std::string>& texts)
{
    const std::uint32_t count = setup::ReadU32(ar);
    ar.RequireRemaining(std::uint64_t(count) * kMinStoredText);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t mark = setup::ReadU32(ar);
        // The text is read even when its mark is dropped, or the next entry would start in the
        // middle of this one.
        std::string text = ar.ReadString();
        if (mark >= firstSaved)
            texts[mark - firstSaved] = std::move(text);
    }
}

bool LoadTail(CTraceFile& file, std::uint64_t start, std::uint64_t end, const std::function<void(plat::Archive&)>& load,
              std::string_view truncatedText, std::string& error)
{
    error.clear();
    // The guard is declared first and thus released last, after the archive and the stream are
    // gone.
    std::lock_guard<std::recursive_mutex> guard(file.Mutex());
    CTraceFileStream stream(file, start, end, CTraceFileStream::Mode::Load);
    plat::Archive ar(stream, plat::Archive::Mode::Load);
    try {
        load(ar);
    } catch (const setup::SetupFileError& e) {
        error = e.what();
        return false;
    } catch (const TailRefused& e) {
        error = e.what();
        return false;
    } catch (const plat::ArchiveError&) {
        error = !stream.GetErrorText().empty() ? stream.GetErrorText() : std::string(truncatedText);
        return false;
    }
    return true;
}

bool StoreTail(CTraceFile& file, std::uint64_t start, const std::function<void(plat::Archive&)>& store,
               std::string& error)
{
    error.clear();
    std::lock_guard<std::recursive_mutex> guard(file.Mutex());
    CTraceFileStream stream(file, start, start, CTraceFileStream::Mode::Store);
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    try {
        store(ar);
    } catch (const plat::ArchiveError&) {
        error = stream.GetErrorText();
        return false;
    }
    // Flush comes first so that pending bytes reach the file; then the length is set to the end of
    // the new tail, which removes what a longer old one left behind.
    if (!stream.Flush() || !file.SetLength(stream.Position())) {
        error = stream.GetErrorText().empty() ? file.GetErrorText() : stream.GetErrorText();
        return false;
    }
    return true;
}

} // namespace tracetail
