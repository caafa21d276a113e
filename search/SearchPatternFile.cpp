/*
 * Saves and loads trace search setups as a kind text, two version words and the records that the
 * setup list serializes itself. Store and Load know only the layout and must keep the same order
 * of fields. WriteFile and ReadFile put a file stream around them and turn archive exceptions into
 * an Outcome with a text to show.
 */
#include "search/SearchPatternFile.h"

#include "platform/Archive.h"
#include "search/CSearchSetupList.h"

#include <cstdint>
#include <memory>

namespace searchfile {

void Store(plat::Archive& ar, CSearchSetupList& list, const CSearchSetup* one)
{
    ar.WriteString(kKindText);
    ar << std::uint32_t(1) << std::uint32_t(0);
    list.SerializeSearchSetups(ar, nullptr, one);
}

Outcome Load(plat::ByteStream& stream, CSearchSetupList& list)
{
    Outcome out;
    if (stream.Remaining() == 0)
        return out;
    try {
        plat::Archive ar(stream, plat::Archive::Mode::Load);
        const std::string kind = ar.ReadString();
        std::int32_t major = 0, minor = 0;
        // Both version words are read before the kind is tested, so a foreign file too short to
        // hold them ends in the read-failed text, not in the wrong-kind one.
        ar >> major >> minor;
        if (kind != kKindText) {
            out.messages.push_back(kNotPatternFileText);
            return out;
        }
        if (major > 1 || minor > 0) {
            out.messages.push_back(kUnknownVersionText);
            return out;
        }
        list.SerializeSearchSetups(ar, &out.messages);
    } catch (const plat::ArchiveError&) {
        out.ok = false;
        // Replaces messages the list may already have added, so a failed load shows a single text.
        out.messages.assign(1, kReadFailedText);
    }
    return out;
}

Outcome ReadFile(const std::string& path, CSearchSetupList& list)
{
    try {
        plat::FileStream file(path, plat::FileStream::Mode::Read);
        return Load(file, list);
    } catch (const plat::ArchiveError&) {
        return {false, {kReadFailedText}};
    }
}

Outcome WriteFile(const std::string& path, CSearchSetupList& list, const CSearchSetup* one)
{
    // Declared outside the first try so that a failed open and a failed write can report different
    // texts.
    std::unique_ptr<plat::FileStream> file;
    try {
        file = std::make_unique<plat::FileStream>(path, plat::FileStream::Mode::Write);
    } catch (const plat::ArchiveError&) {
        return {false, {kCreateFailedText}};
    }
    try {
        plat::Archive ar(*file, plat::Archive::Mode::Store);
        Store(ar, list, one);
        // A false Commit falls through to the same failure as an exception.
        if (file->Commit())
            return {};
    } catch (const plat::ArchiveError&) {
    }
    return {false, {kWriteFailedText}};
}

} // namespace searchfile
