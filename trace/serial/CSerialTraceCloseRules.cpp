/*
 * Decides what a document does when it is asked to close during a save or while a modal dialog is
 * open. DecideClose leaves a mark, either the pending flag or the close request; OnSaveResult uses
 * up the first and TakeCloseRequest the second. Each method locks the same non-recursive mutex, so
 * none may call another.
 */
#include "trace/serial/CSerialTraceCloseRules.h"

#include "trace/TraceMessages.h"

// During a save the first close gives kMarkedPending and the next one kAskCancel. An open
// compliance sheet gives kClose in either branch.
CSerialTraceCloseRules::CloseAction CSerialTraceCloseRules::DecideClose(const Facts& facts)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!facts.currentTraceOffline) {
        if (!facts.saving || facts.complianceOpen)
            return CloseAction::kClose;
        if (!closePending_) {
            closePending_ = true;
            return CloseAction::kMarkedPending;
        }
        return CloseAction::kAskCancel;
    }
    if (!modalOpen_ || facts.complianceOpen)
        return CloseAction::kClose;
    closeRequested_ = true;
    return CloseAction::kEndDialog;
}

// Only reads the flags; marking a close as pending is left to MarkPendingIfSaving.
CSerialTraceCloseRules::SaveQuestion CSerialTraceCloseRules::DecideSaveModified(const Facts& facts) const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!facts.currentTraceOffline && facts.saving) {
        if (facts.complianceOpen)
            return SaveQuestion::kAskCancelMayClose;
        if (closePending_)
            return SaveQuestion::kAskCancelOnly;
    }
    return SaveQuestion::kAskSaveChanges;
}

bool CSerialTraceCloseRules::MarkPendingIfSaving(bool saving)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!saving || closePending_)
        return false;
    closePending_ = true;
    return true;
}

CSerialTraceCloseRules::ResultActions CSerialTraceCloseRules::OnSaveResult(std::uint32_t command, bool hasView,
                                                                           bool complianceOpen)
{
    std::lock_guard<std::mutex> guard(lock_);
    ResultActions actions;
    // The flag is cleared up front, so one save result settles one pending close. The default case
    // puts it back for a command that is no save result.
    const bool pending = closePending_;
    closePending_ = false;
    switch (command) {
    case WM_TRACE_SAVE_DONE:
        if (pending) {
            actions.close = hasView && !complianceOpen;
            // A document that stays open shows its view again.
            actions.saveOver = !actions.close;
        }
        break;
    case WM_TRACE_SAVE_FAILED:
        // A failed save never closes the document, even when a close was pending.
        actions.saveOver = pending;
        actions.restoreModified = true;
        break;
    case WM_TRACE_SAVE_ABORTED:
        if (pending) {
            actions.close = hasView && !complianceOpen;
            actions.saveOver = !actions.close;
        }
        // A cancelled save that does not close keeps the document's changes.
        actions.restoreModified = !actions.close;
        break;
    default:
        closePending_ = pending;
        break;
    }
    return actions;
}

bool CSerialTraceCloseRules::IsClosePending() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return closePending_;
}

void CSerialTraceCloseRules::SetClosePending(bool pending)
{
    std::lock_guard<std::mutex> guard(lock_);
    closePending_ = pending;
}

// The value is kept until the next save starts, so it is still there when the result arrives.
void CSerialTraceCloseRules::SaveStarted(bool modified)
{
    std::lock_guard<std::mutex> guard(lock_);
    modifiedBeforeSave_ = modified;
}

bool CSerialTraceCloseRules::ModifiedBeforeSave() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return modifiedBeforeSave_;
}

void CSerialTraceCloseRules::SetModalOpen(bool open)
{
    std::lock_guard<std::mutex> guard(lock_);
    modalOpen_ = open;
}

bool CSerialTraceCloseRules::IsModalOpen() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return modalOpen_;
}

bool CSerialTraceCloseRules::TakeCloseRequest()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Read and cleared under one lock. SetModalOpen does not clear a request, so the opener has to
    // take it here.
    const bool requested = closeRequested_;
    closeRequested_ = false;
    return requested;
}
