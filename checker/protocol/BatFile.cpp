/*
 * Stores a checker setup through an archive and reads it back, field by field in one fixed order
 * that writer and reader must share. The two bit arrays carry their own byte counts, while the
 * size they end up with follows from the bus mode read before them. The byte vector functions run
 * the same code over a memory stream.
 */
#include "checker/protocol/BatFile.h"

#include "checker/protocol/BatCheckTree.h"
#include "platform/Archive.h"

namespace pchk {

namespace {

void WriteBytes(plat::Archive& archive, const std::vector<std::uint8_t>& bytes)
{
    // The count goes out even for an empty array, because the reader expects one before it looks
    // for the next field.
    archive.WriteCount(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) archive.Write(bytes.data(), bytes.size());
}

// A stored array, fitted to the size its bus mode gives.
std::vector<std::uint8_t> ReadBytes(plat::Archive& archive, std::size_t size)
{
    const std::uint32_t count = archive.ReadCount(1);
    std::vector<std::uint8_t> stored(count);
    if (count) archive.Read(stored.data(), count);
    // The fitting waits until the stored bytes are all consumed, so the archive stands at the next
    // field even when the array was longer than its bus mode needs.
    stored.resize(size, 0);
    return stored;
}

} // namespace

void WriteBatFile(plat::Archive& archive, const BatFileContents& contents)
{
    archive.WriteString(kBatFileHeader);
    archive << std::int32_t{1} << std::int32_t{0};
    archive << contents.busMode << contents.operatingMode;
    WriteBytes(archive, contents.checkMask);
    WriteBytes(archive, contents.violationFlags);
    if (contents.viewMode) archive << *contents.viewMode;
}

BatFileResult ReadBatFile(plat::Archive& archive, BatFileContents& contents, std::string* error)
{
    try {
        const std::string header = archive.ReadString();
        std::int32_t major = 0, minor = 0;
        archive >> major >> minor;
        // The version has already been read here, so a stream that ends before it counts as
        // Damaged, whatever its header says.
        if (header != kBatFileHeader) {
            if (error) *error = kNotBatFileText;
            return BatFileResult::NotBatFile;
        }
        if (major > 1 || minor > 0) {
            if (error) *error = kBatVersionText;
            return BatFileResult::BadVersion;
        }
        // Fields are gathered in a local and moved out at the end, so an archive error halfway
        // leaves the caller's contents intact.
        BatFileContents read;
        archive >> read.busMode >> read.operatingMode;
        const std::size_t size = CheckArraySize(read.busMode);
        read.checkMask = ReadBytes(archive, size);
        read.violationFlags = ReadBytes(archive, size);
        // The view word is optional and comes last; fewer than 4 bytes left means there is none.
        if (archive.Remaining() >= 4) {
            std::uint32_t mode = 0;
            archive >> mode;
            read.viewMode = mode;
        }
        contents = std::move(read);
        return BatFileResult::Ok;
    } catch (const plat::ArchiveError& e) {
        if (error) *error = e.what();
        return BatFileResult::Damaged;
    }
}

std::vector<std::uint8_t> BatFileBytes(const BatFileContents& contents)
{
    plat::MemoryStream stream;
    plat::Archive archive(stream, plat::Archive::Mode::Store);
    WriteBatFile(archive, contents);
    return stream.Bytes();
}

BatFileResult ReadBatFileBytes(const std::vector<std::uint8_t>& bytes, BatFileContents& contents, std::string* error)
{
    plat::MemoryStream stream(bytes);
    plat::Archive archive(stream, plat::Archive::Mode::Load);
    return ReadBatFile(archive, contents, error);
}

} // namespace pchk
