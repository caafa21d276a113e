#include "app/ui/AboutDlg.h"

#include "app/AppVersion.h"
#include "app/ui/Bitmaps.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Quorbit"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(bitmaps::Load(bitmaps::kSplash));
    layout->addWidget(picture);
    auto* row = new QHBoxLayout;
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("VersionLine"));
    // No installer record exists on this system: the built-in version is shown.
    version_->setText(QString::fromStdString("Version " + ChooseVersion({})));
    row->addWidget(version_);
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    row->addStretch(1);
    layout->addLayout(row);
}

std::string CAboutDlg::ChooseVersion(const std::string& installed) {
    return !installed.empty() && installed > app::kProgramVersion ? installed : std::string(app::kProgramVersion);
}

QString CAboutDlg::VersionLine() const { return version_->text(); }
