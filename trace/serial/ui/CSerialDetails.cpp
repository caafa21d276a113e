#include "trace/serial/ui/CSerialDetails.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "grid/ui/CPacketDetailsHistoryCtrl.h"
#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "trace/serial/SerialDetailsStyleSheet.h"
#include "uikit/HintMarkup.h"
#include "uikit/MdiFrame.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>

#include <algorithm>

namespace {

using res::MenuItem;
constexpr MenuItem Sep{};

constexpr MenuItem kPayloadColumns[] = {
    {"&Auto", 34223}, {"&1", 34224}, {"&2", 34225}, {"&4", 34226},
    {"&8", 34227},    {"1&6", 34228}, {"&32", 34229}, {"64", 34230},
};
constexpr MenuItem kTypeFormat[] = {
    {"&No Data", 34232},
    {"&1-byte Integer", 34233},
    {"&2-byte Integer", 34234},
    {"&4-byte Integer", 34235},
    {"&8-byte Integer", 34236},
    Sep,
    {"4-byte Floating &Point", 34237},
    {"8-byte &Floating Point", 34238},
};
constexpr MenuItem kIntegerFormat[] = {
    {"&Hexadecimal", 34240}, {"&Binary", 34241}, {"&Signed Decimal", 34242}, {"&Unsigned Decimal", 34243}};
constexpr MenuItem kContextMenu[] = {
    {"&Copy", 34221},
    Sep,
    {"&Header Data Decoded", 34244},
    Sep,
    {"&Payload Columns", 0, kPayloadColumns},
    {"Type &Format", 0, kTypeFormat},
    {"&Integer Format", 0, kIntegerFormat},
    {"&Big Endian", 34316},
    {"Show &Text", 34314},
    Sep,
    {"&Move Window to Top When Updated", 34303},
    Sep,
};

// The splitter bar's width: twice the border plus the frame (1 and 4 pixels).
constexpr int kBorder = 1, kFrame = 4;
constexpr int kHandleWidth = 2 * kBorder + kFrame;
// The header page's right edge is pulled back to the pane's right edge less this.
constexpr int kPullBack = -8 * (2 * kBorder - kFrame);

const QColor kHeadingColor(0, 0, 168);

} // namespace

std::string CSerialDetails::SettingsKey()
{
    return std::string("Software\\TRELAX\\Quorbit5\\") + serialpayload::kSection;
}

std::span<const res::MenuItem> CSerialDetails::ContextMenuItems() { return kContextMenu; }

CSerialDetails::CSerialDetails(QWidget* parent) : QWidget(parent)
{
    ReadSettings();
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("2116"));
    splitter_->setHandleWidth(kHandleWidth);
    header_ = new QTextBrowser(splitter_);
    header_->setObjectName(QStringLiteral("2113"));
    header_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    header_->setOpenLinks(false);
    header_->setContextMenuPolicy(Qt::NoContextMenu);   // the pane's menu
    list_ = new grid::CPacketDetailsHistoryCtrl(splitter_, kMaxLines);
    list_->setObjectName(QStringLiteral("2115"));
    list_->SetMaxLines(kMaxLines);
    // (the splitter may narrow either side; the layout pulls the header page back)
    header_->setMinimumWidth(1);
    list_->setMinimumWidth(1);
    splitter_->addWidget(header_);
    splitter_->addWidget(list_);
    // The split stays where the user moves it; until then the layout shares
    // the width out (a first layout while the pane was hidden at its
    // smallest does not stay).
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { laidOut_ = true; });
    connect(list_, &grid::CPacketDetailsHistoryCtrl::resized, this, [this] { OnPayloadListResized(); });
    connect(list_, &grid::CHistoryCtrl::contextMenuWanted, this, [this](const QPoint& pos) { ShowContextMenu(pos); });
    RegisterCommands();
}

CSerialDetails::~CSerialDetails() = default;

void CSerialDetails::ReadSettings()
{
    using namespace serialpayload;
    const plat::SettingsStore& s = plat::SettingsStore::User();
    const std::string key = SettingsKey();
    const Options d;
    options_.headerDataDecoded = ReadBoolean(s.GetDword(key, serialpayload::kHeaderDataDecoded, d.headerDataDecoded), d.headerDataDecoded);
    options_.dataWidth = ReadDataWidth(s.GetDword(key, kDataWidth, std::uint32_t(d.dataWidth)));
    options_.intFormat = ReadIntFormat(s.GetDword(key, kIntFormat, std::uint32_t(d.intFormat)));
    options_.dataPerRow = ReadDataPerRow(s.GetDword(key, kDataPerRow, std::uint32_t(d.dataPerRow)));
    options_.bigEndian = ReadBoolean(s.GetDword(key, serialpayload::kBigEndian, d.bigEndian), d.bigEndian);
    options_.showText = ReadBoolean(s.GetDword(key, serialpayload::kShowText, d.showText), d.showText);
    options_.moveToTop = ReadBoolean(s.GetDword(key, serialpayload::kMoveToTop, d.moveToTop), d.moveToTop);
}

void CSerialDetails::WriteSetting(const char* name, std::uint32_t value)
{
    plat::SettingsStore::User().SetDword(SettingsKey(), name, value);
}

void CSerialDetails::RegisterCommands()
{
    using namespace serialpayload;
    OnCommand(kCopy, [this] { list_->CopySelection(); });
    OnUpdate(kCopy, [this](uikit::CmdUI& ui) { ui.Enable(list_->HasSelection(), "no payload text is selected"); });
    OnCommandRange(kColumnsAuto, kColumnsLast, [this](res::Id id) {
        options_.dataPerRow = id == kColumnsAuto ? 0 : kRowLengths[id - kColumnsAuto - 1];
        WriteSetting(kDataPerRow, std::uint32_t(options_.dataPerRow));
        Rebuild();
    });
    OnUpdateRange(kColumnsAuto, kColumnsLast, [this](uikit::CmdUI& ui) {
        const int n = ui.id == kColumnsAuto ? 0 : kRowLengths[ui.id - kColumnsAuto - 1];
        ui.SetCheck(options_.dataPerRow == n);
    });
    OnCommandRange(kTypeNoData, kTypeLast, [this](res::Id id) {
        options_.dataWidth = int(id - kTypeNoData);
        WriteSetting(kDataWidth, std::uint32_t(options_.dataWidth));
        Rebuild();
    });
    OnUpdateRange(kTypeNoData, kTypeLast, [this](uikit::CmdUI& ui) {
        ui.SetCheck(options_.dataWidth == int(ui.id - kTypeNoData));
    });
    OnCommandRange(kIntHex, kIntLast, [this](res::Id id) {
        options_.intFormat = int(id - kIntHex);
        WriteSetting(kIntFormat, std::uint32_t(options_.intFormat));
        Rebuild();
    });
    OnUpdateRange(kIntHex, kIntLast, [this](uikit::CmdUI& ui) { ui.SetCheck(options_.intFormat == int(ui.id - kIntHex)); });
    OnCommand(kBigEndian, [this] {
        options_.bigEndian = !options_.bigEndian;
        WriteSetting(serialpayload::kBigEndian, options_.bigEndian);
        Rebuild();
    });
    OnUpdate(kBigEndian, [this](uikit::CmdUI& ui) {
        ui.Enable(options_.dataWidth > kInt1, "the data width has a single byte or none");
        ui.SetCheck(options_.bigEndian);
    });
    OnCommand(kShowText, [this] {
        options_.showText = !options_.showText;
        WriteSetting(serialpayload::kShowText, options_.showText);
        Rebuild();
    });
    // ("No Data" always shows the text.)
    OnUpdate(kShowText, [this](uikit::CmdUI& ui) { ui.SetCheck(options_.showText || options_.dataWidth == kNoData); });
    OnCommand(kHeaderDataDecoded, [this] {
        options_.headerDataDecoded = !options_.headerDataDecoded;
        WriteSetting(serialpayload::kHeaderDataDecoded, options_.headerDataDecoded);
        if (view_)
            plat::MessageBus::Main().Post(kMsgRefreshPanes, reinterpret_cast<std::uintptr_t>(view_.data()));
    });
    OnUpdate(kHeaderDataDecoded, [this](uikit::CmdUI& ui) { ui.SetCheck(options_.headerDataDecoded); });
    OnCommand(kMoveToTop, [this] {
        options_.moveToTop = !options_.moveToTop;
        WriteSetting(serialpayload::kMoveToTop, options_.moveToTop);
    });
    OnUpdate(kMoveToTop, [this](uikit::CmdUI& ui) { ui.SetCheck(options_.moveToTop); });
}

void CSerialDetails::SetDetails(uikit::View* view, const std::string& html)
{
    view_ = view;
    html_ = html;
    ShowHeader();
    if (!view)
        BuildPayloadText(0, {}, 0, 0, 0);
}

void CSerialDetails::ShowHeader()
{
    header_->document()->setDefaultStyleSheet(QString::fromStdString(styleSheet_));
    header_->setHtml(uikit::TranslateHintMarkup(QString::fromStdString(html_)));
}

void CSerialDetails::BuildPayloadText(std::uint64_t address, std::span<const std::uint8_t> bytes, int lengthDwords,
                                      int firstByteEnables, int lastByteEnables)
{
    if (busy_ || charWidth_ == 0)
        return;
    address_ = address;
    firstByteEnables_ = firstByteEnables;
    lastByteEnables_ = lastByteEnables;
    const std::size_t dwords = std::min(bytes.size() / 4, std::size_t(std::max(lengthDwords, 0)));
    payload_.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(dwords * 4));
    lengthDwords_ = int(dwords);
    Format();
}

void CSerialDetails::Rebuild()
{
    if (busy_ || charWidth_ == 0)
        return;
    Format();
}

void CSerialDetails::Format()
{
    busy_ = true;
    perRow_ = serialpayload::ElementsPerRow(options_, address_, list_->viewport()->width(), charWidth_);
    const serialpayload::Dump dump = serialpayload::BuildDump(address_, payload_, lengthDwords_, firstByteEnables_,
                                                              lastByteEnables_, options_, perRow_);
    list_->ClearHistory();
    if (dump.heading)
        list_->AddLine(QString::fromLatin1(serialpayload::kHeading), kHeadingColor, list_->palette().color(QPalette::Base));
    QStringList rows;
    rows.reserve(qsizetype(dump.rows.size()));
    for (const std::string& row : dump.rows)
        rows.push_back(QString::fromLatin1(row.data(), qsizetype(row.size())));
    if (!rows.isEmpty())
        list_->AddLineLocked(rows, true);
    ++builds_;
    busy_ = false;
}

void CSerialDetails::BuildStyleSheet(bool redraw)
{
    ApplyFont(appbase::ToQFont(appbase::FrameServices().GetTraceOptions().font), redraw);
}

void CSerialDetails::ApplyFont(const QFont& font, bool redraw)
{
    font_ = font;
    charWidth_ = std::max(1, QFontMetrics(font_).horizontalAdvance(QLatin1Char('X')));
    const int pixels = QFontInfo(font_).pixelSize();
    const int size = serialdetails::StyleSheetPointSize(pixels, header_->logicalDpiY());
    styleSheet_ = serialdetails::BuildStyleSheet(size, font_.family().toStdString());
    list_->setFont(font_);
    ShowHeader();
    if (redraw) {
        header_->viewport()->update();
        list_->viewport()->update();
    }
}

std::vector<std::string> CSerialDetails::PayloadLines() const
{
    std::vector<std::string> out;
    for (int i = 0; i < list_->GetCount(); ++i)
        out.push_back(list_->Lines().LineText(i));
    return out;
}

void CSerialDetails::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    splitter_->setGeometry(rect());
    LayOut();
}

void CSerialDetails::LayOut()
{
    const int w = width();
    if (w <= 0)
        return;
    const QList<int> sizes = splitter_->sizes();
    if (!laidOut_ || sizes.value(0) <= 0) {
        // Seven eighths for the header page, unless that leaves the payload
        // list less than a row of four DWs (as far as half the pane).
        const int list = std::min(w / 2, PayloadWidth(4));
        const int left = std::min(w * 7 / 8, w - list - kHandleWidth);
        splitter_->setSizes({left, std::max(0, w - left - kHandleWidth)});
    } else if (sizes.value(0) > w - kPullBack) {
        const int left = std::max(0, w - kPullBack);
        splitter_->setSizes({left, std::max(0, w - left - kHandleWidth)});
    }
}

int CSerialDetails::PayloadWidth(int elements) const
{
    // The narrowest list the automatic row length fills with that many
    // elements after a 64-bit address.
    serialpayload::Options automatic = options_;
    automatic.dataPerRow = 0;
    const int step = std::max(charWidth_, 1);
    int client = step;
    while (client < 4096 && serialpayload::ElementsPerRow(automatic, ~std::uint64_t{0}, client, step) < elements)
        client += step;
    return client + 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width();
}

void CSerialDetails::OnPayloadListResized()
{
    if (options_.dataPerRow == 0)
        Rebuild();
}

QMenu* CSerialDetails::CreateContextMenu()
{
    // (a floating pane is a window of its own: the frame is its parent)
    uikit::MdiFrame* frame = nullptr;
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = dynamic_cast<uikit::MdiFrame*>(w);
    if (!frame)
        return nullptr;
    return frame->CreateContextMenu(kContextMenu, this, menu_, QStringLiteral("PacketDetails"));
}

QMenu* CSerialDetails::ShowContextMenu(const QPoint& globalPos)
{
    QMenu* menu = CreateContextMenu();
    if (menu)
        menu->popup(globalPos);
    return menu;
}

void CSerialDetails::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}
