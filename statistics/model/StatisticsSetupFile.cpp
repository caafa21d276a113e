/*
 * Puts the setup and template records behind their file headers and reads them back in the same
 * order. The archive functions report failure by exception; the two path functions wrap them for
 * templates and turn exceptions into false and an error text.
 */
#include "statistics/model/StatisticsSetupFile.h"

#include "platform/Archive.h"
#include "setup/analyzer/SetupFile.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/StatisticsFileTexts.h"

namespace stats {

void StoreSetupFile(plat::Archive& ar, CStatisticsSetup& setup, CStatisticsViewState& view)
{
    setup::StoreFileHeader(ar, kSetupFileKind);
    view.Serialize(ar);
    setup.Serialize(ar);
}

void LoadSetupFile(plat::Archive& ar, CStatisticsSetup& setup, CStatisticsViewState& view)
{
    setup::LoadFileHeader(ar, kSetupFileKind, kNotSetupFileText, kUnknownVersionText);
    CStatisticsViewState loadedView;
    loadedView.Serialize(ar);
    CStatisticsSetup loaded;
    loaded.Serialize(ar);
    // Runs only after both records have been read. The previous setup moves into loaded and is
    // destroyed with it on return.
    setup.Swap(loaded);
    view = std::move(loadedView);
}

void StoreTemplateFile(plat::Archive& ar, CStatisticsSetup& setup)
{
    setup::StoreFileHeader(ar, setup::kTemplateFileKind);
    setup.SerializeTemplate(ar);
}

void LoadTemplateFile(plat::Archive& ar, CStatisticsSetup& setup)
{
    setup::LoadFileHeader(ar, setup::kTemplateFileKind, setup::kNotTemplateFileText, setup::kUnknownTemplateVersionText);
    // No copy is made here, unlike in LoadSetupFile, so leaving the setup unchanged on a failed
    // read rests with SerializeTemplate.
    setup.SerializeTemplate(ar);
}

bool SaveTemplateFile(const std::string& path, CStatisticsSetup& setup, std::string& error)
{
    try {
        plat::MemoryStream memory;
        plat::Archive ar(memory, plat::Archive::Mode::Store);
        // Serializing into memory first means that an exception from the setup comes before the
        // file is opened.
        StoreTemplateFile(ar, setup);
        plat::FileStream file(path, plat::FileStream::Mode::Write);
        // Commit is tried only after a complete write.
        if (!file.Write(memory.Bytes().data(), memory.Bytes().size()) || !file.Commit()) {
            error = "Unable to write the template file " + path + ".";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool LoadTemplateFile(const std::string& path, CStatisticsSetup& setup, std::string& error)
{
    try {
        plat::FileStream file(path, plat::FileStream::Mode::Read);
        // An empty file counts as success and leaves the setup as it is, without a header check.
        if (file.Remaining() == 0)
            return true;
        plat::Archive ar(file, plat::Archive::Mode::Load);
        LoadTemplateFile(ar, setup);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::string DefaultTemplatePath(const std::string& folder, const std::string& busName)
{
    return folder + "$DefaultStatisticsSetup$" + busName + ".tpl";
}

} // namespace stats
