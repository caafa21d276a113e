#include "setup/ui/SetupDocumentFile.h"

#include "comm/DeviceMessageConsumer.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "setup/analyzer/SetupFileError.h"
#include "uikit/Document.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/WinApp.h"

namespace setupdoc {

namespace {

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

} // namespace

QWidget* BoxParent()
{
    return uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
}

bool OpenDocument(uikit::Document& document, const std::string& path)
{
    if (!OpenDocumentFile(path, BoxParent(), [&document](plat::Archive& ar) { document.Serialize(ar); }))
        return false;
    document.SetModifiedFlag(false);
    return true;
}

void ReleaseConsumerSlot(int slot, const IDeviceMessageConsumer* consumer)
{
    if (ISetupDocHost* host = ISetupDocHost::Get(); host && host->GetDataConsumer(slot) == consumer)
        host->SetDataConsumer(slot, nullptr);
}

bool SerializeTemplateFile(plat::Archive& ar, const std::function<void(plat::Archive&)>& store,
                           const std::function<void(plat::Archive&)>& load)
{
    if (ar.IsStoring()) {
        store(ar);
        return true;
    }
    try {
        load(ar);
    } catch (const setup::SetupFileError& e) {
        uikit::MessageBox(e.what(), {}, uikit::MB_ICONERROR, BoxParent());
        return false;
    }
    return true;
}

} // namespace setupdoc
