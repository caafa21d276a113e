/*
 * Shows one tip at a time and remembers in the settings store where reading stopped. The
 * constructor opens the tip file, seeks to the stored position and reads the first tip.
 * ReadNextTip fills the text members and topic_, and ShowTexts copies them to the labels, so it
 * has to run after each change. The destructor stores the position, which means the store must
 * outlive the dialog; the start-up choice is saved only by accept.
 */
#include "panes/dialogs/ui/CTipDlg.h"

#include "platform/SettingsStore.h"
#include "uikit/MessageBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The last field of a tip keeps its line feed, which would show as an extra blank line in a label.
QString Trimmed(const std::string& s) {
    QString q = QString::fromStdString(s);
    while (q.endsWith('\n') || q.endsWith('\r')) q.chop(1);
    return q;
}

constexpr int kInset = 6;        // the white area inside the frame
constexpr int kBulbSize = 32;    // the bulb's square
constexpr int kBulbMargin = 8;   // around the bulb, inside the shadow strip

// A light bulb in the square: a yellow glass with a highlight, its neck and
// a threaded grey base, drawn on the strip's colour.
void DrawBulb(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.topLeft());
    // From here on, coordinates run on a grid of 32 by 32 whatever the size of the square; a
    // 64-pixel square doubles them.
    p.scale(r.width() / 32.0, r.height() / 32.0);
    const QColor outline(96, 72, 0);
    QRadialGradient glass(QPointF(13, 9), 12);
    glass.setColorAt(0, QColor(255, 252, 200));
    glass.setColorAt(1, QColor(240, 200, 20));
    QPainterPath bulb;
    bulb.addEllipse(QPointF(16, 12), 10, 10);
    QPainterPath neck;
    neck.moveTo(10, 17);
    neck.lineTo(22, 17);
    neck.lineTo(20, 23);
    neck.lineTo(12, 23);
    neck.closeSubpath();
    p.setPen(QPen(outline, 1.2));
    p.setBrush(glass);
    // Uniting the two shapes draws a single outline, without a seam where the neck overlaps the
    // glass.
    p.drawPath(bulb.united(neck));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(12.5, 8.5), 2.5, 3.5);
    // The base: three threads and the contact.
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(QColor(170, 170, 170));
    // The threads start at 23.5, 25.5 and 27.5 and are 2 high, so the last one ends at 29.5, where
    // the contact begins.
    for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(11.5, 23.5 + 2 * i, 9, 2), 1, 1);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(14, 29.5, 4, 1.5));
    p.restore();
}

// The tip's panel: white inside the frame, the bulb on a strip of the
// button-shadow colour at its left, and a line of that colour under the
// header from the strip to the right edge.
class TipPanel : public QFrame {
public:
    explicit TipPanel(QWidget* parent) : QFrame(parent) {}
    // Both pointers must be set before the first paint, as paintEvent uses them without a test.
    QWidget* bulb = nullptr;
    QLabel* header = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class draws the frame first; the fills below stay kInset pixels inside the edge
        // and leave it visible.
        QFrame::paintEvent(event);
        QPainter p(this);
        const QRect inset = rect().adjusted(kInset, kInset, -kInset, -kInset);
        const QColor shadow = palette().color(QPalette::Dark);
        p.fillRect(inset, Qt::white);
        const QRect mark = bulb->geometry();
        // QRect's right and bottom are the last pixels inside. A bulb at x 14 and 32 wide has its
        // right at 45, so the strip ends there and the header line starts at 46.
        p.fillRect(QRect(inset.topLeft(), QPoint(mark.right(), inset.bottom())), shadow);
        // Positions are read from the child widgets on each paint, so the strip and the line
        // follow the layout when the dialog is resized.
        const int y = header->geometry().bottom();
        p.setPen(shadow);
        p.drawLine(mark.right() + 1, y, inset.right(), y);
        DrawBulb(p, QRect(mark.topLeft(), QSize(kBulbSize, kBulbSize)));
    }
};

} // namespace

// The stored value is inverted: 0 means show. A missing value also reads as 0, so tips appear
// until the user turns them off.
bool CTipDlg::ShowAtStartUp(const plat::SettingsStore& store, const std::string& key) {
    return store.GetDword(key, "StartUp", 0) == 0;
}

CTipDlg::CTipDlg(plat::SettingsStore& store, std::string key, const std::string& helpFolder, Help help, QWidget* parent)
    : QDialog(parent), store_(store), key_(std::move(key)), help_(std::move(help)) {
    setWindowTitle(QStringLiteral("Tip of the Day"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new TipPanel(this);
    frame->setObjectName(QStringLiteral("1043"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(white);
    auto* panel = new QHBoxLayout(frame);
    panel->setContentsMargins(kInset + kBulbMargin, kInset + kBulbMargin, kInset + kBulbMargin, kInset + kBulbMargin);
    panel->setSpacing(kBulbMargin * 2);
    // Marks where the bulb is drawn; shows nothing itself.
    auto* bulb = new QWidget(frame);
    bulb->setObjectName(QStringLiteral("119"));
    bulb->setFixedSize(kBulbSize, kBulbSize);
    panel->addWidget(bulb, 0, Qt::AlignTop);
    auto* inner = new QVBoxLayout;
    panel->addLayout(inner, 1);
    header_ = new QLabel(frame);
    header_->setObjectName(QStringLiteral("380"));
    QFont arial(QStringLiteral("Arial"));
    arial.setStyleHint(QFont::SansSerif);
    arial.setPointSize(14);
    arial.setBold(true);
    header_->setFont(arial);
    tip_ = new QLabel(frame);
    tip_->setObjectName(QStringLiteral("1042"));
    tip_->setWordWrap(true);
    // Plain text keeps markup characters in a tip from being interpreted.
    tip_->setTextFormat(Qt::PlainText);
    tip_->setMinimumSize(360, 120);
    tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    footer_ = new QLabel(frame);
    footer_->setObjectName(QStringLiteral("379"));
    footer_->setAlignment(Qt::AlignRight);
    inner->addWidget(header_);
    inner->addWidget(tip_, 1);
    inner->addWidget(footer_);
    frame->bulb = bulb;
    frame->header = header_;
    layout->addWidget(frame, 1);
    auto* row = new QHBoxLayout;
    startUp_ = new QCheckBox(QStringLiteral("&Show Tips on StartUp"), this);
    startUp_->setObjectName(QStringLiteral("1040"));
    more_ = new QPushButton(QStringLiteral("Tell Me &More"), this);
    more_->setObjectName(QStringLiteral("1044"));
    next_ = new QPushButton(QStringLiteral("&Next Tip"), this);
    next_->setObjectName(QStringLiteral("1041"));
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("1"));
    close_->setDefault(true);
    // An auto-default button becomes the default when it gets the focus; switching that off keeps
    // Enter on Close.
    for (QPushButton* b : {more_, next_}) b->setAutoDefault(false);
    row->addWidget(startUp_, 1);
    row->addWidget(more_);
    row->addWidget(next_);
    row->addWidget(close_);
    layout->addLayout(row);
    connect(next_, &QPushButton::clicked, this, [this] { OnNextTip(); });
    connect(more_, &QPushButton::clicked, this, [this] { OnTellMeMore(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    startUp_->setChecked(ShowAtStartUp(store_, key_));
    const std::uint64_t position = store_.GetDword(key_, "FilePos", 0);
    // The name is appended without a separator, so helpFolder must end with one.
    const std::string path = helpFolder + "Quorbit.tip";
    dialogs::TipFile::Status status = dialogs::TipFile::Status::kMissing;
    file_ = dialogs::TipFile::Open(path, &status);
    // Must come before ReadNextTip, which disables the button again when the file holds no tip.
    next_->setEnabled(file_.has_value());
    if (file_) {
        const std::string stamp = dialogs::TipFileTimeStamp(path);
        std::uint64_t start = position;
        // A byte position only fits the file it was taken from, so a different time stamp discards
        // it. With an equal stamp, reading continues after the last tip shown.
        if (stamp != store_.GetString(key_, "TimeStamp", "")) {
            start = 0;   // a new file starts at its first tip
            store_.SetString(key_, "TimeStamp", stamp);
        }
        file_->Seek(start);
        ReadNextTip();
    } else if (status == dialogs::TipFile::Status::kUnreadable) {
        // The stored position stays for a file that reads again.
        uikit::MessageBox("Trouble reading the tips file", {}, uikit::MB_OK, parent);
    } else {
        // A missing file is reported inside the panel, without a message box; topic_ is not set
        // here.
        headerText_ = "Oops!";
        tipText_ = "Tips file does not exist in the prescribed directory";
    }
    ShowTexts();
}

// The position already lies behind the tip on show, so the next session starts with the following
// one. If no file was opened, the stored value is left alone. The cast loses nothing: the position
// is either a stored 32-bit value or lies within a file of at most kMaxSize bytes.
CTipDlg::~CTipDlg() {
    if (file_) store_.SetDword(key_, "FilePos", static_cast<std::uint32_t>(file_->Position()));
}

void CTipDlg::ReadNextTip() {
    if (!file_) return;
    const std::optional<dialogs::Tip> tip = file_->ReadNext();
    if (!tip) {
        // No tip in the whole file.
        headerText_ = dialogs::kDefaultTipHeader;
        tipText_.clear();
        footerText_.clear();
        // All four values are reset so that nothing of an earlier tip remains, and Next is
        // disabled because another pass would find nothing either.
        topic_ = 0;
        next_->setEnabled(false);
        return;
    }
    tipText_ = tip->text;
    headerText_ = tip->header;
    footerText_ = tip->footer;
    topic_ = tip->topic;
}

void CTipDlg::ShowTexts() {
    header_->setText(Trimmed(headerText_));
    tip_->setText(Trimmed(tipText_));
    footer_->setText(Trimmed(footerText_));
    // The order of the tests matters: the callback is called only once it is known to be set. A
    // topic without a page disables the button just as topic 0 does.
    more_->setEnabled(topic_ != 0 && help_.topicPage && !help_.topicPage(topic_).empty());
}

void CTipDlg::OnNextTip() {
    ReadNextTip();
    ShowTexts();
}

void CTipDlg::OnTellMeMore() {
    // Repeats the conditions of ShowTexts and also requires showPage, which the button's state
    // does not take into account. The page is looked up afresh for each click.
    if (topic_ == 0 || !help_.topicPage || !help_.showPage) return;
    const std::string page = help_.topicPage(topic_);
    if (!page.empty()) help_.showPage(page);
}

// Runs for Close and for Enter on the default button. Escape goes through reject instead, so a
// changed check box is dropped there, while the destructor still saves the position.
void CTipDlg::accept() {
    store_.SetDword(key_, "StartUp", startUp_->isChecked() ? 0 : 1);
    QDialog::accept();
}
