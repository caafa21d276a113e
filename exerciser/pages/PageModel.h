#pragma once
// What every command page shares without Qt: its controls keyed by control
// id (the window state: text, selection, list items, shown and enabled,
// length limit), the command sink the page talks to, and the focus request
// a rule leaves for the widgets. The widgets only bind to these controls
// and call the page's handlers; the rules live in the page classes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace exer::pages {

enum class CtlKind { Label, Hex, HexReturn, Decimal, List, File, Check, Static };

struct Control {
    int id = 0;
    CtlKind kind = CtlKind::Label;
    std::string text;                 // edits and labels
    std::vector<std::string> items;   // lists
    int sel = -1;                     // lists
    bool checked = false;             // check boxes
    bool shown = true;
    bool enabled = true;
    int limit = 0;                    // edits: the most characters, 0 none
};

// Where a page's lines and answers go: the exerciser frame, or a spy.
class IPageSink {
public:
    virtual ~IPageSink() = default;
    virtual void ExecuteCommandLine(const std::string& line) = 0;
    virtual void SendStepCommand(std::uint32_t code, const std::string& text) = 0;
    // A message box (text, caption, MB_ type bits).
    virtual void ShowMessage(const std::string& text, const std::string& caption, unsigned type) = 0;
};

// The commands of the push-pin frame's buttons and the hex edits' Return.
inline constexpr int kCmdClose = 2121, kCmdExecute = 2122, kCmdQuit = 2123, kCmdNext = 2124, kCmdSame = 2125,
                     kCmdPrev = 2126, kCmdReturn = 33291;

// The message the pages' decimal edits give when they are empty.
inline constexpr const char* kEnterPositiveInteger = "Enter a positive integer.";

// Splits a list text whose items each end in a newline.
std::vector<std::string> SplitList(const char* text);

class PageModel {
public:
    virtual ~PageModel() = default;

    const std::string& Title() const { return title_; }
    void SetSink(IPageSink* sink) { sink_ = sink; }
    IPageSink* Sink() const { return sink_; }

    // Controls in creation order.
    const std::vector<int>& Order() const { return order_; }
    Control& C(int id) { return controls_.at(id); }
    const Control& C(int id) const { return controls_.at(id); }
    bool Has(int id) const { return controls_.count(id) != 0; }
    // Selects item index of a list control; an index outside its items selects nothing.
    void Select(int id, int index);

    // Handlers the widgets call after they have stored the user's edit or
    // selection in the control.
    virtual void OnKillFocus(int /*id*/) {}
    virtual void OnSelChange(int /*id*/) {}
    virtual void OnTextChanged(int /*id*/) {}
    virtual void OnCheck(int /*id*/) {}
    virtual void OnCommand(int /*command*/) {}   // 2122-2126
    virtual void OnReturnKey(int /*id*/) {}

    // The control a rule wants the focus on (its whole text selected), 0 none;
    // taking it clears it.
    int TakeFocusRequest() {
        const int id = focus_;
        focus_ = 0;
        return id;
    }

protected:
    Control& Add(int id, CtlKind kind, std::string text = {});
    void Show(int id, bool shown) { C(id).shown = shown; }
    void Enable(int id, bool enabled) { C(id).enabled = enabled; }
    void ShowEnable(int id, bool on) { C(id).shown = C(id).enabled = on; }
    void SetItems(int id, const char* listText);
    void SetItems(int id, std::vector<std::string> items);
    void Execute(const std::string& line) {
        if (sink_) sink_->ExecuteCommandLine(line);
    }
    void Step(std::uint32_t code, const std::string& text) {
        if (sink_) sink_->SendStepCommand(code, text);
    }
    void Message(const std::string& text, const std::string& caption, unsigned type) {
        if (sink_) sink_->ShowMessage(text, caption, type);
    }
    void RequestFocus(int id) { focus_ = id; }

    std::string title_;

private:
    std::map<int, Control> controls_;
    std::vector<int> order_;
    IPageSink* sink_ = nullptr;
    int focus_ = 0;
};

// Joins the arguments with blanks after dropping trailing ones: drop[i] tells
// whether argument i may go while it is last. The first argument that must
// stay keeps everything before it.
std::string JoinDropping(const std::vector<std::string>& args, const std::vector<bool>& drop);

} // namespace exer::pages
