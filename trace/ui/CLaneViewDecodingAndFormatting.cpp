#include "trace/ui/CLaneViewDecodingAndFormatting.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CLaneViewDecodingAndFormatting::CLaneViewDecodingAndFormatting(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Decoding and Formatting"));
    auto* layout = new QVBoxLayout(this);
    globalBox_ = new QCheckBox(QStringLiteral("Enable &Global Decoding and Formatting"), this);
    globalBox_->setObjectName(QStringLiteral("1128"));
    layout->addWidget(globalBox_);
    auto* group = new QGroupBox(QStringLiteral("Show Lane Symols as"), this);
    auto* groupLayout = new QVBoxLayout(group);
    const char* texts[5] = {"&Value", "&Scrambled Value", "&10 Bit Code", "Symbol &Name", "&Mnemonic"};
    for (int i = 0; i < 5; ++i) {
        showAs_[i] = new QRadioButton(QString::fromLatin1(texts[i]), group);
        showAs_[i]->setObjectName(QString::number(2040 + i));
        groupLayout->addWidget(showAs_[i]);
    }
    layout->addWidget(group);
    kSymbolBox_ = new QCheckBox(QStringLiteral("'K' Symbol Decoded"), this);
    kSymbolBox_->setObjectName(QStringLiteral("2046"));
    layout->addWidget(kSymbolBox_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CLaneViewDecodingAndFormatting::TakeFlags(std::uint32_t flags)
{
    global = (flags & kGlobalFlag) ? 1 : 0;
    kSymbolDecoded = (flags & kKSymbolFlag) ? 1 : 0;
    showAs = 0;
    for (int i = 0; i < 5; ++i)
        if (flags & (0x40u << i)) {
            showAs = i;
            break;
        }
}

std::uint32_t CLaneViewDecodingAndFormatting::ApplyToFlags(std::uint32_t flags) const
{
    flags &= ~(kShowAsFlags | kGlobalFlag | kKSymbolFlag);
    const int chosen = showAs >= 0 && showAs < 5 ? showAs : 0;
    flags |= 0x40u << chosen;
    if (global)
        flags |= kGlobalFlag;
    if (kSymbolDecoded)
        flags |= kKSymbolFlag;
    return flags;
}

int CLaneViewDecodingAndFormatting::DoModal()
{
    globalBox_->setChecked(global != 0);
    kSymbolBox_->setChecked(kSymbolDecoded != 0);
    showAs_[static_cast<std::size_t>(showAs >= 0 && showAs < 5 ? showAs : 0)]->setChecked(true);
    return uikit::RunModal(*this);
}

void CLaneViewDecodingAndFormatting::accept()
{
    global = globalBox_->isChecked() ? 1 : 0;
    kSymbolDecoded = kSymbolBox_->isChecked() ? 1 : 0;
    for (int i = 0; i < 5; ++i)
        if (showAs_[i]->isChecked())
            showAs = i;
    QDialog::accept();
}
