#include "panes/dialogs/ui/CTipDlg.h"

#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Trimmed(const std::string& s) {
    QString q = QString::fromStdString(s);
    while (q.endsWith('\n') || q.endsWith('\r')) q.chop(1);
    return q;
}

} // namespace

bool CTipDlg::ShowAtStartUp(const plat::SettingsStore& store, const std::string& key) {
    return store.GetDword(key, "StartUp", 0) == 0;
}

CTipDlg::CTipDlg(plat::SettingsStore& store, std::string key, const std::string& helpFolder, Help help, QWidget* parent)
    : QDialog(parent), store_(store), key_(std::move(key)), help_(std::move(help)) {
    setWindowTitle(QStringLiteral("Tip of the Day"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("1043"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(white);
    auto* inner = new QVBoxLayout(frame);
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
    tip_->setTextFormat(Qt::PlainText);
    tip_->setMinimumSize(360, 120);
    tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    footer_ = new QLabel(frame);
    footer_->setObjectName(QStringLiteral("379"));
    footer_->setAlignment(Qt::AlignRight);
    inner->addWidget(header_);
    inner->addWidget(tip_, 1);
    inner->addWidget(footer_);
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
    const std::string path = helpFolder + "Quorbit.tip";
    file_ = dialogs::TipFile::Open(path);
    next_->setEnabled(file_.has_value());
    if (file_) {
        const std::string stamp = dialogs::TipFileTimeStamp(path);
        std::uint64_t start = position;
        if (stamp != store_.GetString(key_, "TimeStamp", "")) {
            start = 0;   // a new file starts at its first tip
            store_.SetString(key_, "TimeStamp", stamp);
        }
        file_->Seek(start);
        ReadNextTip();
    } else {
        headerText_ = "Oops!";
        tipText_ = "Tips file does not exist in the prescribed directory";
    }
    ShowTexts();
}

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
    more_->setEnabled(topic_ != 0 && help_.topicPage && !help_.topicPage(topic_).empty());
}

void CTipDlg::OnNextTip() {
    ReadNextTip();
    ShowTexts();
}

void CTipDlg::OnTellMeMore() {
    if (topic_ == 0 || !help_.topicPage || !help_.showPage) return;
    const std::string page = help_.topicPage(topic_);
    if (!page.empty()) help_.showPage(page);
}

void CTipDlg::accept() {
    store_.SetDword(key_, "StartUp", startUp_->isChecked() ? 0 : 1);
    QDialog::accept();
}
