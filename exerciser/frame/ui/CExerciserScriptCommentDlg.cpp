/*
 * Asks for one line of comment text and accepts it only when IsCommentAccepted agrees. The text
 * reaches Comment on OK alone, so after Cancel it still returns what SetComment gave. The dialog's
 * width is read from the profile at construction and written when it ends.
 */
#include "exerciser/frame/ui/CExerciserScriptCommentDlg.h"

#include "appbase/FrameServices.h"
#include "exerciser/frame/ExerciserFrameRules.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr const char* kSection = "ExerciserInsertScriptDialog";
}

CExerciserScriptCommentDlg::CExerciserScriptCommentDlg(QWidget* parent) : QDialog(parent), field_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Insert Comment"));
    field_->setObjectName(QStringLiteral("Comment"));
    auto* layout = new QHBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Comment"), this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(field_);
    layout->addWidget(group, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0, Qt::AlignTop);
    resize(420, sizeHint().height());
    setMinimumWidth(300);
    // Fixing the height leaves only the width free to change.
    setFixedHeight(sizeHint().height());
    if (QScreen* s = screen()) setMaximumWidth(s->availableGeometry().width());
    appbase::IFrameServices& f = appbase::FrameServices();
    const std::uint32_t w = f.GetProfileInt(kSection, "Width", 0);
    // A missing entry reads as 0 and fails the test, so the width stays 420. A stored 5000 passes,
    // but resize still stops at the maximum width set from the screen.
    if (w >= 300 && w <= 10000) resize(static_cast<int>(w), height());
}

void CExerciserScriptCommentDlg::SetComment(const QString& text) {
    comment_ = text;
    field_->setText(text);
}

void CExerciserScriptCommentDlg::accept() {
    // A refused text stays in the field for editing, and comment_ is not touched.
    if (!exer::IsCommentAccepted(field_->text().toStdString())) {
        uikit::MessageBox(kTooLong, windowTitle().toStdString(), uikit::MB_OK | uikit::MB_ICONWARNING, this);
        field_->setFocus();
        return;
    }
    comment_ = field_->text();
    QDialog::accept();
}

// QDialog's accept and reject both end in done, so the width is stored after Cancel too.
void CExerciserScriptCommentDlg::done(int result) {
    appbase::FrameServices().WriteProfileInt(kSection, "Width", static_cast<std::uint32_t>(width()));
    QDialog::done(result);
}
