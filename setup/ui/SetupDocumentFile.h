#pragma once
// What the setup-kind documents (analyzer and statistics setups) do alike:
// a new setup for the connected board's bus, opening a file through the
// document's Serialize (a refused file is logged and shown in a box, leaving
// the document as it was), the file's view layout and load into copies,
// the template file with its refusal box, and giving the host's consumer
// slot back.

#include "platform/Archive.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/ui/SetupDocHost.h"

#include <functional>
#include <string>

class IDeviceMessageConsumer;
class QWidget;
namespace uikit { class Document; }

namespace setupdoc {

// The window the documents' boxes belong to: the main window, if any.
QWidget* BoxParent();

// Reads the file through the document's Serialize and marks it unmodified;
// false after the file's message when it cannot be taken.
bool OpenDocument(uikit::Document& document, const std::string& path);

// Clears the host's consumer slot when it still names the consumer.
void ReleaseConsumerSlot(int slot, const IDeviceMessageConsumer* consumer);

// Replaces the setup by a new one for the bus of the host's board record;
// false, the setup unchanged, without a host, for a board of no known bus or
// a bus without sub-setups. The statistics setup's bus model ids are the
// analyzer setup's bus types.
template <class Setup>
bool NewSetupForBoard(Setup& setup)
{
    ISetupDocHost* host = ISetupDocHost::Get();
    if (!host)
        return false;
    const HwInfo_T record = host->GetHwInfo();
    const std::optional<setup::SetupBusType> bus = setup::SetupBusTypeFromBoard(record.busType);
    if (!bus)
        return false;
    Setup fresh;
    fresh.InitForBus(static_cast<int>(*bus), record.capabilityFlags);
    if (fresh.GetSubSetupCount() == 0)
        return false;
    setup.Swap(fresh);
    return true;
}

// The document file. Storing writes the setup with the open view's layout
// (the held one without a view); loading reads into copies, so that a file
// refused at any point leaves the document as it was, and takes them whole.
// True when a file was loaded.
template <class Setup, class ViewState, class View>
bool SerializeSetupFile(plat::Archive& ar, Setup& setup, ViewState& held, const View* view,
                        void (*store)(plat::Archive&, Setup&, ViewState&),
                        void (*load)(plat::Archive&, Setup&, ViewState&))
{
    if (ar.IsStoring()) {
        ViewState state = view ? view->GetViewState() : held;
        store(ar, setup, state);
        return false;
    }
    Setup loaded;
    ViewState state;
    load(ar, loaded, state);
    setup.Swap(loaded);
    held = state;
    return true;
}

// The template file: written, or read with a refused file's message in a
// box (false).
bool SerializeTemplateFile(plat::Archive& ar, const std::function<void(plat::Archive&)>& store,
                           const std::function<void(plat::Archive&)>& load);

} // namespace setupdoc
