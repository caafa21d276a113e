/*
 * Shows a copy of one workspace folder and lets the user choose which set-up is run. Build copies
 * texts, frames and images from the bar's tree; accept changes the images in the copy first and
 * then hands them to the workspace by frame. The copy has the same order as its source, and the
 * way back depends on that.
 */
#include "panes/workspace/ui/CSelectTraceRunDlg.h"

#include "panes/workspace/WorkspaceFolders.h"
#include "panes/workspace/ui/CFileTree.h"
#include "panes/workspace/ui/CWorkSpace.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace workspace {

// With markAlways false, OK marks an item only if it shows the folder's normal window picture; an
// item with another picture is left as it is.
CSelectTraceRunDlg::CSelectTraceRunDlg(CWorkSpace& workSpace, QWidget* parent)
    : CSelectTraceRunDlg(workSpace, kAnalyzerSetup, QStringLiteral("Analyzer Setup"), false, parent)
{
}

CSelectTraceRunDlg::CSelectTraceRunDlg(CWorkSpace& workSpace, unsigned templateId, const QString& rootText,
                                       bool markAlways, QWidget* parent)
    : CResizableDialog("SelectSetupToRun", parent), workSpace_(workSpace), templateId_(templateId),
      rootText_(rootText), markAlways_(markAlways)
{
    setWindowTitle(QStringLiteral("Select Setup To Run"));
    auto* layout = new QHBoxLayout(this);
    tree_ = new CFileTree(this);
    tree_->setObjectName(QStringLiteral("SetupTree"));
    AddToolTip(tree_, QStringLiteral("Shows all open setup documents tagged with the icon for trace and statistics run."));
    layout->addWidget(tree_, 1);
    auto* buttons = new QVBoxLayout;
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 240);
    Build();
}

void CSelectTraceRunDlg::SetDocumentType(unsigned templateId, const QString& rootText)
{
    templateId_ = templateId;
    rootText_ = rootText;
    Build();
}

void CSelectTraceRunDlg::OnInitDialog() { Build(); }

// Starts from an empty tree each time, so it can run again after the document type changes. If the
// workspace has no such folder, only the root is shown.
void CSelectTraceRunDlg::Build()
{
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, QStringList{rootText_});
    CFileTree::SetItemImage(root, kImageFolder);
    const int folder = FolderIndex(TypeName(templateId_));
    if (QTreeWidgetItem* source = workSpace_.FolderItem(folder)) {
        for (int n = 0; n < source->childCount(); ++n) {
            QTreeWidgetItem* window = source->child(n);
            auto* item = new QTreeWidgetItem(root, QStringList{window->text(0)});
            CFileTree::SetItemFrame(item, CFileTree::ItemFrame(window));
            CFileTree::SetItemImage(item, CFileTree::ItemImage(window), CFileTree::ItemSelectedImage(window));
        }
    }
    {
        // Expanded by the dialog, not the user: the root keeps its image.
        const QSignalBlocker quiet(tree_);
        root->setExpanded(true);
    }
    tree_->setCurrentItem(root);
}

void CSelectTraceRunDlg::accept()
{
    QTreeWidgetItem* selected = tree_->currentItem();
    const int folder = FolderIndex(TypeName(templateId_));
    // A folder number of -1 gives -1 for both pictures, and the marking below is then skipped.
    const int run = folder >= 0 ? Folders()[static_cast<std::size_t>(folder)].runImage : -1;
    const int normal = folder >= 0 ? Folders()[static_cast<std::size_t>(folder)].windowImage : -1;
    if (selected && run >= 0) {
        if (markAlways_ || CFileTree::ItemImage(selected) == normal)
            CFileTree::SetItemImage(selected, run);
        // Takes the mark from the siblings so that one stays marked: with B marked among A, B and
        // C, choosing C gives C the run picture and B the normal one. Siblings with other pictures
        // are not touched.
        if (QTreeWidgetItem* parent = selected->parent())
            for (int n = 0; n < parent->childCount(); ++n)
                if (parent->child(n) != selected && CFileTree::ItemImage(parent->child(n)) == run)
                    CFileTree::SetItemImage(parent->child(n), normal);
    }
    // The marks go back to the bar's items side by side; the workspace's
    // modified flag stays as it is.
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    QTreeWidgetItem* source = workSpace_.FolderItem(folder);
    if (root && source) {
        const bool wasModified = workSpace_.IsModified();
        // Collected completely before the first change, because SetWindowImage can run Sync, which
        // rewrites the very items read here.
        std::vector<std::pair<const uikit::MdiChildFrame*, int>> marks;
        // Item n of the copy belongs to item n of the source. The double bound stops at the
        // shorter list if the number of windows has changed since Build.
        for (int n = 0; n < root->childCount() && n < source->childCount(); ++n)
            marks.emplace_back(CFileTree::ItemFrame(source->child(n)), CFileTree::ItemImage(root->child(n)));
        for (const auto& [frame, image] : marks)
            workSpace_.SetWindowImage(frame, image);
        workSpace_.SetModified(wasModified);
    }
    CResizableDialog::accept();
}

} // namespace workspace
