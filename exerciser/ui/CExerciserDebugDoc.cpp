/*
 * Claims the consumer slot on construction, refuses to open when another object already holds it,
 * and passes the two kinds of debug reply to the first debug view. holdsSlot_ records the outcome
 * of the claim for OnNewDocument and the destructor.
 */
#include "exerciser/ui/CExerciserDebugDoc.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "exerciser/ui/CExerciserDebugView.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"

#include <QApplication>

CExerciserDebugDoc::CExerciserDebugDoc()
{
    appbase::IFrameServices& frame = appbase::FrameServices();
    if (frame.GetDataConsumer(kConsumerSlot) == nullptr) {
        frame.SetDataConsumer(kConsumerSlot, this);
        holdsSlot_ = true;
    }
    for (res::Id id : {res::ID_FILE_SAVE, res::ID_FILE_SAVE_AS}) {
        OnCommand(id, [] {});
        OnUpdate(id, [](uikit::CmdUI& ui) { ui.Enable(false); });
    }
}

CExerciserDebugDoc::~CExerciserDebugDoc()
{
    appbase::IFrameServices& frame = appbase::FrameServices();
    // The slot is cleared only if it still points to this document, so another consumer is not
    // removed by mistake.
    if (holdsSlot_ && frame.GetDataConsumer(kConsumerSlot) == this) frame.SetDataConsumer(kConsumerSlot, nullptr);
}

bool CExerciserDebugDoc::OnNewDocument()
{
    if (!holdsSlot_) {
        QApplication::beep();
        return false;
    }
    return CQuorbitDocument::OnNewDocument();
}

CExerciserDebugView* CExerciserDebugDoc::FirstView() const
{
    for (uikit::View* view : Views())
        if (auto* v = dynamic_cast<CExerciserDebugView*>(view)) return v;
    return nullptr;
}

// True means that the message was taken and deleted here, even when no view exists to show it;
// false leaves it with the caller. The view must not keep a reference to it after OnReply.
bool CExerciserDebugDoc::OnDeviceMessage(CMessage* message)
{
    if (!message) return false;
    const std::uint16_t code = message->GetCommand();
    if (code != HOST_CMD_DEBUG_MEMORY_ACCESS && code != HOST_CMD_READ_RAW_TRACE) return false;
    if (CExerciserDebugView* view = FirstView()) view->Monitor().OnReply(*message);
    delete message;
    return true;
}

bool CExerciserDebugDoc::DoSave(const std::string&, bool) { return false; }
