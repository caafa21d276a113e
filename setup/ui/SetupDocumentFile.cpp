#include "setup/ui/SetupDocumentFile.h"

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "setup/analyzer/SetupFileError.h"
#include "uikit/MessageBox.h"

namespace setupdoc {

bool OpenDocumentFile(const std::string& path, QWidget* boxParent, const std::function<void(plat::Archive&)>& serialize)
{
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        serialize(archive);
    } catch (const setup::SetupFileError& e) {
        plat::LogF(plat::LogLevel::Error, "Opening %s failed: %s", path.c_str(), e.what());
        uikit::MessageBox(e.what(), {}, uikit::MB_ICONERROR, boxParent);
        return false;
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "Opening %s failed: %s", path.c_str(), e.what());
        uikit::MessageBox(plat::Format("Failed to open document %s.\n%s", path.c_str(), e.what()), {},
                          uikit::MB_ICONERROR, boxParent);
        return false;
    }
    return true;
}

} // namespace setupdoc
