/*
 * Writes and reads setup files and template files, each a common header followed by its body. The
 * store and load functions of a pair must handle the parts in the same order, since the archive is
 * read as a plain sequence. A load checks the header before it touches the caller's objects.
 */
#include "setup/analyzer/SetupFile.h"

#include "platform/Archive.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/SetupFileError.h"

namespace setup {

namespace {

constexpr std::uint32_t kMajor = 1;
constexpr std::uint32_t kMinor = 0;

} // namespace

void StoreFileHeader(plat::Archive& ar, const char* kind) { ar << std::string(kind) << kMajor << kMinor; }

void LoadFileHeader(plat::Archive& ar, const char* kind, const char* notKindText, const char* versionText)
{
    if (ar.ReadString() != kind)
        throw SetupFileError(notKindText);
    const std::uint32_t major = ReadU32(ar);
    const std::uint32_t minor = ReadU32(ar);
    // Versions 0.9 and 1.0 pass, while 1.1 and 2.0 are refused.
    if (major > kMajor || (major == kMajor && minor > kMinor))
        throw SetupFileError(versionText);
}

void StoreSetupFile(plat::Archive& ar, CSetup& setup, CSetupViewState& view)
{
    StoreFileHeader(ar, kSetupFileKind);
    view.Serialize(ar);
    setup.Serialize(ar);
}

void LoadSetupFile(plat::Archive& ar, CSetup& setup, CSetupViewState& view)
{
    LoadFileHeader(ar, kSetupFileKind, kNotSetupFileText, kUnknownVersionText);
    // Both parts are read into locals, so an exception from either Serialize leaves setup and view
    // as they were.
    CSetupViewState loadedView;
    loadedView.Serialize(ar);
    CSetup loaded;
    loaded.Serialize(ar);
    setup.Swap(loaded);
    view = std::move(loadedView);
}

void StoreTemplateFile(plat::Archive& ar, CSetup& setup)
{
    StoreFileHeader(ar, kTemplateFileKind);
    setup.SerializeTemplate(ar);
}

void LoadTemplateFile(plat::Archive& ar, CSetup& setup)
{
    LoadFileHeader(ar, kTemplateFileKind, kNotTemplateFileText, kUnknownTemplateVersionText);
    setup.SerializeTemplate(ar);
}

} // namespace setup
