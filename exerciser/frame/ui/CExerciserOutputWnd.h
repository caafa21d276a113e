#pragma once
// The output log of the exerciser window, its lower pane: the echo of the
// executed commands (after a line holding one space), the exerciser's
// answers and errors in their colours, kept up to a line limit and, when
// the user asks, copied to a plain log file. Errors and status texts also
// go to the main window's Current Status row of the exerciser. Keys that
// answer a prompt go to the command input pane first.

#include "exerciser/ExerciserDocSeams.h"
#include "grid/ui/CHistoryCtrl.h"

#include <functional>
#include <string>

class CExerciserCommandInputFormView;
class CExerciserDoc;

class CExerciserOutputWnd : public grid::CHistoryCtrl, public IExerciserOutput {
    Q_OBJECT
public:
    static constexpr const char* kSection = "ExerciserOutputWndSettings";
    static constexpr int kMaxLineLimit = 1000000;

    explicit CExerciserOutputWnd(QWidget* parent = nullptr);
    ~CExerciserOutputWnd() override;

    void SetDocument(const CExerciserDoc* document) { doc_ = document; }
    void SetPane(CExerciserCommandInputFormView* pane) { pane_ = pane; }
    // The log folder of the program (the default log file's folder).
    static void SetLogFolderProvider(std::function<std::string()> provider);
    static std::string DefaultLogFileName();

    // IExerciserOutput
    void WriteCommand(const std::string& text) override;
    void WriteText(const std::string& text) override;
    void WriteError(const std::string& text) override;
    void WriteStatus(const std::string& text) override;
    void AppendText(const std::string& text) override;

    struct Settings {
        int lines = 1000;
        bool logEnable = false;
        std::string logFileName;
        bool operator==(const Settings&) const = default;
    };
    Settings GetSettings() const { return settings_; }
    void SetSettings(const Settings& settings);
    void ApplySettings(bool redraw);

    QColor CommandColor() const { return commandColor_; }
    QColor TextColor() const { return textColor_; }
    QColor ErrorColor() const { return errorColor_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Silent() const;
    void Add(const std::string& text, const QColor& colour);
    void ApplyLogging();
    static int ClampLines(long long n);

    const CExerciserDoc* doc_ = nullptr;
    CExerciserCommandInputFormView* pane_ = nullptr;
    QColor commandColor_{0, 0, 255};
    QColor textColor_{0, 0, 0};
    QColor errorColor_{255, 0, 0};
    Settings settings_;
};
