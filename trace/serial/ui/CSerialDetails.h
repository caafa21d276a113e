#pragma once
// The "Packet Details" pane: on the left the decoded header of the packet
// that the active serial trace view selected (an HTML page the view makes),
// on the right the payload dump under the pane's seven options, with a
// splitter between them. The options come from and go to the settings
// section "PacketDetails"; its context menu's commands reach it through
// the main frame's command table (OnCmdMsg / OnUpdateCmdUI), or directly
// when it stands alone.

#include "resources/ResourceIds.h"
#include "resources/MenuResources.h"
#include "trace/serial/SerialPayloadText.h"
#include "uikit/CommandTarget.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QMenu;
class QSplitter;
class QTextBrowser;
namespace grid { class CPacketDetailsHistoryCtrl; }
namespace uikit { class View; }

class CSerialDetails : public QWidget, public uikit::CommandTarget {
    Q_OBJECT
public:
    // Commands of the pane's context menu (menu resource 370).
    static constexpr res::Id kMenuResource = 370;
    static constexpr res::Id kCopy = 34221;
    static constexpr res::Id kColumnsAuto = 34223;       // 34223 to 34230: auto, 1, 2, 4, 8, 16, 32, 64
    static constexpr res::Id kColumnsLast = 34230;
    static constexpr res::Id kTypeNoData = 34232;        // 34232 to 34238: data width 0 to 6
    static constexpr res::Id kTypeLast = 34238;
    static constexpr res::Id kIntHex = 34240;            // 34240 to 34243: integer format 0 to 3
    static constexpr res::Id kIntLast = 34243;
    static constexpr res::Id kHeaderDataDecoded = 34244;
    static constexpr res::Id kMoveToTop = 34303;
    static constexpr res::Id kShowText = 34314;
    static constexpr res::Id kBigEndian = 34316;
    // Posted to the view that last filled the pane (wParam the view): rebuild the panes.
    static constexpr std::uint32_t kMsgRefreshPanes = 33299;
    static constexpr int kMaxLines = 4100;
    // The settings key of the section "PacketDetails".
    static std::string SettingsKey();
    // The context menu's items (the first pop-up of resource 370).
    static std::span<const res::MenuItem> ContextMenuItems();

    explicit CSerialDetails(QWidget* parent = nullptr);
    ~CSerialDetails() override;

    // The view (null: none, and the payload is emptied) and its header HTML.
    void SetDetails(uikit::View* view, const std::string& html);
    // A new payload: a copy of lengthDwords DWs of bytes (limited to
    // bytes.size() / 4), dumped into the payload list. Ignored while a dump
    // is being made and before the font is known.
    void BuildPayloadText(std::uint64_t address, std::span<const std::uint8_t> bytes, int lengthDwords,
                          int firstByteEnables, int lastByteEnables);
    // The trace display options' font (from the frame), then ApplyFont.
    void BuildStyleSheet(bool redraw);
    // The pane's font: the payload list's, and the header page's style sheet.
    void ApplyFont(const QFont& font, bool redraw);
    bool GetMoveToTop() const { return options_.moveToTop; }
    bool IsHeaderDataDecoded() const { return options_.headerDataDecoded; }
    const serialpayload::Options& GetOptions() const { return options_; }
    uikit::View* GetView() const { return view_; }
    const std::string& GetHeaderHtml() const { return html_; }
    const std::string& GetStyleSheet() const { return styleSheet_; }
    int GetCharWidth() const { return charWidth_; }
    int GetElementsPerRow() const { return perRow_; }
    int GetBuildCount() const { return builds_; }
    QTextBrowser* HeaderPage() const { return header_; }
    grid::CPacketDetailsHistoryCtrl* PayloadList() const { return list_; }
    QSplitter* Splitter() const { return splitter_; }
    // The lines of the payload list (the heading first).
    std::vector<std::string> PayloadLines() const;

    // The context menu of the main frame's actions (so that its commands
    // are routed through the frame), its states updated; none outside a
    // frame. Show pops it up at a global position (it deletes itself when
    // closed).
    QMenu* CreateContextMenu();
    QMenu* ShowContextMenu(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RegisterCommands();
    void ReadSettings();
    void WriteSetting(const char* name, std::uint32_t value);
    void Rebuild();          // the stored copy again
    void Format();
    void LayOut();
    // The payload list's width for a row of that many elements in the
    // current formats (with its frame and scroll bar).
    int PayloadWidth(int elements) const;
    void ShowHeader();
    void OnPayloadListResized();

    QSplitter* splitter_ = nullptr;
    QTextBrowser* header_ = nullptr;
    grid::CPacketDetailsHistoryCtrl* list_ = nullptr;
    bool busy_ = false;
    int charWidth_ = 0;
    serialpayload::Options options_;
    QFont font_;
    QPointer<uikit::View> view_;
    std::string html_;
    std::string styleSheet_;
    std::uint64_t address_ = 0;
    std::vector<std::uint8_t> payload_;
    int lengthDwords_ = 0;
    int firstByteEnables_ = 0, lastByteEnables_ = 0;
    int perRow_ = 0;
    int builds_ = 0;
    bool laidOut_ = false;
    QPointer<QMenu> menu_;
};
