#pragma once
// What the exerciser document needs of the windows around it, as small
// interfaces: the output window's writers, the command input pane's
// fill-ins, the message boxes and file dialogs, the file system's checks,
// the posted commands (33289 to the pane, 33290 to the frame) with the
// window title, and the frame's wait timer. The exerciser window supplies
// them; tests pass doubles. GUI thread only.

#include "exerciser/ExerciserFileSystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The output window. The document applies the silent rule itself: while a
// script runs silent only WriteError reaches the writer. WriteStatus and
// WriteError also go to the status log; that is the writer's job.
class IExerciserOutput {
public:
    virtual ~IExerciserOutput() = default;
    virtual void WriteCommand(const std::string& text) = 0;   // "->text", blue
    virtual void WriteText(const std::string& text) = 0;
    virtual void WriteStatus(const std::string& text) = 0;
    virtual void WriteError(const std::string& text) = 0;
    virtual void AppendText(const std::string& text) = 0;     // to the current line
};

// The command input pane's starting texts of its address and value fields.
class IExerciserPane {
public:
    virtual ~IExerciserPane() = default;
    virtual void SetAddress(std::uint64_t address) = 0;
    virtual void SetValue(std::uint64_t value) = 0;
    virtual void SetConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                  std::uint32_t reg) = 0;
};

// One filter of a file dialog: its text and its pattern.
using ExerciserFileFilter = std::pair<std::string, std::string>;

struct ExerciserFileDialog {
    std::string title;
    std::vector<ExerciserFileFilter> filters;
    std::string folder;            // first folder
    std::string defaultName;       // save dialogs
    std::string defaultExtension;  // save dialogs, without the dot
    // Save dialogs: the user chose another file type (1-based); returns the
    // extension to put on the name ("drd", "bin"), empty to leave it.
    std::function<std::string(int type)> typeChanged;
};

// Message boxes and file dialogs.
class IExerciserPrompts {
public:
    virtual ~IExerciserPrompts() = default;
    virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;   // question icon
    virtual void ShowError(const std::string& title, const std::string& text) = 0;
    virtual void Beep() = 0;
    // The chosen path, or none on Cancel.
    virtual std::optional<std::string> OpenFile(const ExerciserFileDialog& dialog) = 0;
    virtual std::optional<std::string> SaveFile(const ExerciserFileDialog& dialog) = 0;
};

// The file system's checks beyond existence; the document reads and writes
// the files itself.
class IExerciserDocFileSystem : public IExerciserFileSystem {
public:
    virtual bool IsReadOnly(const std::string& path) const = 0;
    // Free bytes in the folder; none when it cannot be told.
    virtual std::optional<std::uint64_t> FreeSpace(const std::string& folder) const = 0;
};
// The real file system.
IExerciserDocFileSystem& PlatformExerciserDocFileSystem();

// Posted commands, the window title and the wait timer.
class IExerciserWindows {
public:
    static constexpr unsigned kCommandDone = 33289;     // to the command input pane
    static constexpr unsigned kRunNextScriptLine = 33290;   // to the exerciser frame
    static constexpr unsigned kWaitTimerId = 895;
    virtual ~IExerciserWindows() = default;
    // Posts command 33289 to the pane's window.
    virtual void PostCommandDone() = 0;
    // Posts command 33290 to the frame's window; false when it cannot be posted.
    virtual bool PostRunNextScriptLine() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The frame's window timer; false when it cannot be created.
    virtual bool StartTimer(unsigned id, std::uint32_t milliseconds) = 0;
    virtual void KillTimer(unsigned id) = 0;
};
