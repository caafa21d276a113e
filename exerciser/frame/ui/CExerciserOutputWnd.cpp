/*
 * Writes the exerciser's commands, answers and errors as coloured lines into a bounded history,
 * which can also be copied to a file. The write calls check the document's silent state first,
 * except for errors, and go through Add, or AppendToLine when a line is continued. The line limit
 * and the log file are read from the profile at construction and written back by SetSettings.
 * ApplyLogging is the one place that opens the file, from the current settings.
 */
#include "exerciser/frame/ui/CExerciserOutputWnd.h"

#include "appbase/FrameServices.h"
#include "appbase/OptionSettings.h"
#include "appbase/ui/OptionFont.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// A static inside a function is built on first use, so the provider can be set before a window
// exists, whatever the start-up order.
std::function<std::string()>& LogFolderProvider() {
    static std::function<std::string()> provider;
    return provider;
}

// The low byte is red and the third is blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

void CExerciserOutputWnd::SetLogFolderProvider(std::function<std::string()> provider) {
    LogFolderProvider() = std::move(provider);
}

std::string CExerciserOutputWnd::DefaultLogFileName() {
    // With no provider, or an empty folder from it, the result is the bare file name, which is
    // relative to the working directory.
    std::string folder = LogFolderProvider() ? LogFolderProvider()() : std::string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "exerciseroutput.log";
}

// Keeps 1..kMaxLineLimit. The constructor casts the stored number to signed first, so 0xFFFFFFFF
// counts as -1 and becomes 1, not the upper limit.
int CExerciserOutputWnd::ClampLines(long long n) {
    return static_cast<int>(std::clamp<long long>(n, 1, kMaxLineLimit));
}

CExerciserOutputWnd::CExerciserOutputWnd(QWidget* parent) : grid::CHistoryCtrl(parent, 1000) {
    setObjectName(QStringLiteral("ExerciserOutput"));
    SetLogForm(grid::CHistoryLog::Form::Plain);
    ApplySettings(true);
    appbase::IFrameServices& f = appbase::FrameServices();
    settings_.logEnable = f.GetProfileInt(kSection, "ExerciserOutputLogFileEnable", 0) != 0;
    settings_.logFileName = f.GetProfileString(kSection, "ExerciserOutputLogFileName", DefaultLogFileName());
    // Stored as a number the user could have edited: kept to what a log can hold.
    settings_.lines = ClampLines(static_cast<std::int32_t>(f.GetProfileInt(kSection, "ExerciserOutputNumberOfLines", 1000)));
    SetMaxLines(settings_.lines);
    ApplyLogging();
}

CExerciserOutputWnd::~CExerciserOutputWnd() {
    SetLogFile({});
    ClearHistory();
}

void CExerciserOutputWnd::ApplyLogging() {
    // Logging switched on with an empty file name leaves the log closed, though the setting itself
    // stays on.
    if (settings_.logEnable && !settings_.logFileName.empty()) SetLogFile(QString::fromStdString(settings_.logFileName));
    else SetLogFile({});
}

void CExerciserOutputWnd::ApplySettings(bool redraw) {
    const appbase::ExerciserOptions o = appbase::FrameServices().GetExerciserOptions();
    // The page's swatches by their names: "Commands" colours the command
    // lines, "Output" the exerciser's answers.
    commandColor_ = FromColorRef(o.commands);
    textColor_ = FromColorRef(o.output);
    errorColor_ = FromColorRef(o.error);
    QFont font = appbase::ToQFont(o.font);
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    if (redraw) viewport()->update();
}

// Without a document the window is not silent, so text written before SetDocument is shown.
bool CExerciserOutputWnd::Silent() const { return doc_ && doc_->IsRunningSilent(); }

void CExerciserOutputWnd::Add(const std::string& text, const QColor& colour) {
    AddLine(QString::fromStdString(text), colour, QColor(Qt::white), true);
}

void CExerciserOutputWnd::WriteCommand(const std::string& text) {
    if (Silent()) return;
    Add(" ", commandColor_);
    appbase::FrameServices().SetCurrentStatus(3, 0, text);
    Add("->" + text, commandColor_);
}

void CExerciserOutputWnd::WriteText(const std::string& text) {
    if (Silent()) return;
    Add(text, textColor_);
}

// Has no silent check: an error in a silent run still appears here and in the status row.
void CExerciserOutputWnd::WriteError(const std::string& text) {
    Add(text, errorColor_);
    appbase::FrameServices().SetCurrentStatus(3, 2, text);
}

void CExerciserOutputWnd::WriteStatus(const std::string& text) {
    if (Silent()) return;
    Add(text, textColor_);
    appbase::FrameServices().SetCurrentStatus(3, 0, text);
}

void CExerciserOutputWnd::AppendText(const std::string& text) {
    if (Silent()) return;
    AppendToLine(QString::fromStdString(text), true);
}

void CExerciserOutputWnd::SetSettings(const Settings& in) {
    appbase::IFrameServices& f = appbase::FrameServices();
    const int lines = ClampLines(in.lines);
    if (lines != settings_.lines) {
        settings_.lines = lines;
        SetMaxLines(lines);
        f.WriteProfileInt(kSection, "ExerciserOutputNumberOfLines", static_cast<std::uint32_t>(lines));
    }
    if (in.logFileName != settings_.logFileName) {
        // Closing the old file first makes the IsLogging test below fail, so ApplyLogging opens
        // the new name. When the name is unchanged and logging stays on, the open file is left
        // alone.
        SetLogFile({});
        settings_.logFileName = in.logFileName;
        f.WriteProfileString(kSection, "ExerciserOutputLogFileName", in.logFileName);
    }
    settings_.logEnable = in.logEnable;
    if (!IsLogging() || !settings_.logEnable) ApplyLogging();
    f.WriteProfileInt(kSection, "ExerciserOutputLogFileEnable", in.logEnable ? 1 : 0);
}

void CExerciserOutputWnd::keyPressEvent(QKeyEvent* event) {
    // A key the pane takes as an answer must not also scroll or edit the history.
    if (pane_ && pane_->HandleAnswerKeyEvent(*event)) {
        event->accept();
        return;
    }
    grid::CHistoryCtrl::keyPressEvent(event);
}
