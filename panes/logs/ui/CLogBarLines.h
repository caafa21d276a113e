#pragma once
// The Log list of a log bar with what both bars share: its settings
// ("TimeFormat", "LogToFile", "LogFileName", "LogEntries", "MoveToTop" in
// the bar's section), the time-stamped coloured lines, the log file written
// once per event-loop turn, and the options dialog's steps.

#include "panes/logs/LogFile.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

namespace grid { class CHistoryCtrl; }
namespace plat { class SettingsStore; }
class CLogOptionsDlg;

class CLogBarLines : public QObject {
    Q_OBJECT
public:
    // defaultFile: the log folder followed by the bar's file name.
    CLogBarLines(grid::CHistoryCtrl* list, plat::SettingsStore& store, std::string key, std::string defaultFile,
                 QObject* parent = nullptr);

    // Reads the settings and applies them (switching logging on opens the file).
    void Load();

    // A new line "<stamp> <text>" in the colour (0x00BBGGRR, or the normal colour).
    void Add(const std::string& text, std::uint32_t color);
    void Clear();
    void Flush() { file_.Flush(); }

    const std::string& TimeFormat() const { return timeFormat_; }
    bool GetMoveToTop() const { return moveToTop_; }
    void ToggleMoveToTop();

    // Fills the dialog, runs it and applies what it gives; false when cancelled.
    // formatChanged learns the new time format.
    bool RunOptions(CLogOptionsDlg& dialog, const std::string& logFolder,
                    const std::function<void(const std::string&)>& formatChanged = {});

    // A later change of the log folder (both with their trailing '/'): a file
    // still under its default name in the old folder moves on to the new
    // one, logging on as before; a name the user chose stays. An empty new
    // folder (not made) changes nothing. True when folder is to be kept.
    bool FollowLogFolder(const std::string& oldFolder, const std::string& newFolder, const std::string& fileName);

    logs::CLogFile& File() { return file_; }
    grid::CHistoryCtrl* List() const { return list_; }
    plat::SettingsStore& Store() const { return store_; }
    const std::string& Key() const { return key_; }

private:
    void ScheduleFlush();

    grid::CHistoryCtrl* list_;
    plat::SettingsStore& store_;
    std::string key_;
    std::string timeFormat_;
    bool moveToTop_ = true;
    bool flushQueued_ = false;
    logs::CLogFile file_;
};
