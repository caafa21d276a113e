#pragma once
// The rules by which a serial trace document closes while its trace is
// being saved, and its save bookkeeping: the close-pending flag, the
// modified flag of the running save, the open modal dialog and a close
// that waits for it. The flags are read and changed under one lock (the
// save worker asks IsClosePending); the callers show their questions
// outside it and ask again afterwards.

#include <cstdint>
#include <mutex>

class CSerialTraceCloseRules {
public:
    static constexpr const char* kCancelSaveQuestion =
        "Trace is currently being saved.\nDo you really want to cancel saving?";
    // Appended to the window title while a save runs.
    static constexpr const char* kSaveWaitNote = "   (Wait while save operation is in progress!)";

    // What the document knows when a close is asked for.
    struct Facts {
        bool currentTraceOffline = false;   // the instrument's trace while no instrument is connected
        bool saving = false;                // the trace's save worker runs
        bool complianceOpen = false;        // the compliance test sheet is open
    };
    enum class CloseAction {
        kClose,          // close now
        kMarkedPending,  // the close now waits for the save (the view shows the save)
        kAskCancel,      // a close already waits: ask whether to cancel the save
        kEndDialog,      // end the open dialog (result 3); its opener closes the document
    };
    // SaveModified's first step before the framework's question.
    enum class SaveQuestion {
        kAskCancelMayClose,   // compliance sheet: Yes lets the close go on, No waits for the save
        kAskCancelOnly,       // a close waits: Yes cancels the save; the answer is 0 either way
        kAskSaveChanges,      // the framework's question when the document is modified
    };
    // What a save result (33275 done, 33276 failed, 33277 aborted) asks of the document.
    struct ResultActions {
        bool close = false;             // close the document (after the lock is released)
        bool saveOver = false;          // tell the view the save is over
        bool restoreModified = false;   // the modified flag becomes ModifiedBeforeSave()
    };

    CloseAction DecideClose(const Facts& facts);
    SaveQuestion DecideSaveModified(const Facts& facts) const;
    // After a "No" with the compliance sheet open, or after a Yes to the
    // framework's question that started a save: marks the close pending when
    // a save still runs and none was pending. true when newly marked.
    bool MarkPendingIfSaving(bool saving);
    ResultActions OnSaveResult(std::uint32_t command, bool hasView, bool complianceOpen);

    bool IsClosePending() const;
    void SetClosePending(bool pending);
    // The modified flag when the last save started.
    void SaveStarted(bool modified);
    bool ModifiedBeforeSave() const;

    // A modal dialog of the document is open (save file, save range, trace information).
    void SetModalOpen(bool open);
    bool IsModalOpen() const;
    // Taken once by the dialog's opener when the dialog returns: true when a
    // close arrived meanwhile (the opener then closes the document).
    bool TakeCloseRequest();

private:
    mutable std::mutex lock_;
    bool closePending_ = false;
    bool modifiedBeforeSave_ = false;
    bool modalOpen_ = false;
    bool closeRequested_ = false;
};
