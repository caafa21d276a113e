/*
 * Keeps the Log list, the log file and the stored settings of one log bar in step. Load brings the
 * settings into the members, the list and the file; Add then sends each line to the list and,
 * while logging is on, to the file. Lines for the file wait in file_ until a flush queued for the
 * next event-loop turn. RunOptions and FollowLogFolder change the file's path, and both switch
 * logging off before they do so.
 */
#include "panes/logs/ui/CLogBarLines.h"

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/LogFormat.h"
#include "panes/logs/ui/CLogOptionsDlg.h"
#include "platform/SettingsStore.h"

#include <QTimer>

CLogBarLines::CLogBarLines(grid::CHistoryCtrl* list, plat::SettingsStore& store, std::string key,
                           std::string defaultFile, QObject* parent)
    : QObject(parent), list_(list), store_(store), key_(std::move(key))
{
    file_.SetPath(defaultFile);
}

void CLogBarLines::Load()
{
    timeFormat_ = store_.GetString(key_, "TimeFormat", logs::kDefaultTimeFormat);
    // The constructor's default path is the fallback here, and the path has to be set before
    // logging is switched on, which opens the file.
    file_.SetPath(store_.GetString(key_, "LogFileName", file_.Path()));
    file_.SetLogging(store_.GetDword(key_, "LogToFile", 0) != 0);
    const auto entries = static_cast<std::int32_t>(store_.GetDword(key_, "LogEntries", 500));
    list_->SetMaxLines(logs::ClampLogEntries(entries));
    moveToTop_ = store_.GetDword(key_, "MoveToTop", 1) != 0;
}

void CLogBarLines::Add(const std::string& text, std::uint32_t color)
{
    const std::string line = logs::StampedLine(logs::FormatTimeStampNow(timeFormat_), text);
    const QColor back = list_->palette().color(QPalette::Base);
    const QColor fore = color == logs::kNormalColor ? list_->palette().color(QPalette::Text)
                                                    : QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    list_->AddLine(QString::fromStdString(line), fore, back);
    if (file_.IsLogging()) {
        file_.Append(line);
        ScheduleFlush();
    }
}

void CLogBarLines::Clear() { list_->ClearHistory(); }

void CLogBarLines::ScheduleFlush()
{
    if (flushQueued_) return;
    flushQueued_ = true;
    // Ten lines added in one handler cause one flush. The flag drops before Flush so that a later
    // line can queue the next one. With this as context, a queued flush is dropped if the object
    // is destroyed first.
    QTimer::singleShot(0, this, [this] {
        flushQueued_ = false;
        file_.Flush();
    });
}

bool CLogBarLines::FollowLogFolder(const std::string& oldFolder, const std::string& newFolder,
                                   const std::string& fileName)
{
    if (newFolder.empty()) return false;
    const std::string oldDefault = oldFolder + fileName, newDefault = newFolder + fileName;
    if (newDefault == oldDefault || file_.Path() != oldDefault) return true;
    const bool logging = file_.IsLogging();
    if (logging) file_.SetLogging(false);   // what waits goes to the old file
    file_.SetPath(newDefault);
    if (logging) file_.SetLogging(true);
    // Only a stored old default is rewritten; if no name was ever saved, the setting stays unset
    // and Load keeps using the constructor's default.
    if (store_.GetString(key_, "LogFileName", {}) == oldDefault) store_.SetString(key_, "LogFileName", newDefault);
    return true;
}

void CLogBarLines::ToggleMoveToTop()
{
    moveToTop_ = !moveToTop_;
    store_.SetDword(key_, "MoveToTop", moveToTop_ ? 1 : 0);
}

bool CLogBarLines::RunOptions(CLogOptionsDlg& dialog, const std::string& logFolder,
                              const std::function<void(const std::string&)>& formatChanged)
{
    CLogOptionsDlg::Fields f;
    f.logToFile = file_.IsLogging();
    f.fileName = file_.Path();
    f.entries = static_cast<unsigned>(list_->GetMaxLines());
    f.timeFormat = logs::TimeFormatIndex(timeFormat_);
    f.logFolder = logFolder;
    dialog.SetFields(f);
    if (dialog.DoModal() != QDialog::Accepted) return false;
    f = dialog.GetFields();
    timeFormat_ = logs::TimeFormatAt(f.timeFormat);
    if (formatChanged) formatChanged(timeFormat_);
    store_.SetString(key_, "TimeFormat", timeFormat_);
    // After a rename while logging, IsLogging() is false, so the test further down sees a
    // difference and opens the new file.
    if (f.fileName != file_.Path()) {
        if (file_.IsLogging()) file_.SetLogging(false);
        file_.SetPath(f.fileName);
    }
    store_.SetString(key_, "LogFileName", file_.Path());
    // Switching on again reopens the named file; a file already open stays.
    if (f.logToFile != file_.IsLogging() || (f.logToFile && !file_.IsOpen())) file_.SetLogging(f.logToFile);
    store_.SetDword(key_, "LogToFile", f.logToFile ? 1 : 0);
    list_->SetMaxLines(logs::ClampLogEntries(f.entries));
    store_.SetDword(key_, "LogEntries", f.entries);
    return true;
}
