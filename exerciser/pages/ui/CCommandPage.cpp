/*
 * Shows a page model as Qt widgets and keeps the two in step. Build creates one widget per model
 * control and lays them out by the given rows. A user action copies the widget's state into the
 * model, calls the model's handler, and then Sync pushes the whole model back, since a rule may
 * have changed other controls. While Sync runs, syncing_ is set so that handlers ignore the
 * changes it makes itself.
 */
#include "exerciser/pages/ui/CCommandPage.h"

#include "grid/ui/CHexEdit.h"
#include "grid/ui/CHexEditWithReturn.h"
#include "platform/Files.h"
#include "uikit/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace exer::pages {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Also finds the edit inside the holder of a File control; null for widgets without one.
QLineEdit* EditOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    return w ? w->findChild<QLineEdit*>() : nullptr;
}

} // namespace

// The base class is built before model_ takes over the pointer, so the title is read while the
// parameter still owns the model.
CCommandPage::CCommandPage(std::unique_ptr<PageModel> model, std::vector<Row> rows, QWidget* parent)
    : uikit::PropertyPage(Q(model->Title()), parent), model_(std::move(model)), rows_(std::move(rows)) {
    setObjectName(Q(model_->Title()));
    Build();
}

CCommandPage::~CCommandPage() = default;

QWidget* CCommandPage::Control(int id) const {
    const auto it = widgets_.find(id);
    return it == widgets_.end() ? nullptr : it->second.data();
}

void CCommandPage::SetFileDialog(const std::string& title, bool mustExist, std::string folder) {
    fileTitle_ = title;
    fileMustExist_ = mustExist;
    folder_ = std::move(folder);
}

void CCommandPage::Build() {
    for (int id : model_->Order()) {
        const exer::pages::Control& c = model_->C(id);
        QWidget* w = nullptr;
        switch (c.kind) {
        case CtlKind::Label: w = new QLabel(Q(c.text), this); break;
        case CtlKind::Static: {
            auto* l = new QLabel(Q(c.text), this);
            l->setWordWrap(true);
            w = l;
            break;
        }
        case CtlKind::Hex: w = new grid::CHexEdit(this); break;
        case CtlKind::HexReturn: {
            auto* e = new grid::CHexEditWithReturn(this);
            e->SetNotifyWnd(this);
            connect(e, &grid::CHexEditWithReturn::command, this, [this, id](int) {
                if (QLineEdit* edit = EditOf(Control(id))) model_->C(id).text = edit->text().toStdString();
                model_->OnReturnKey(id);
                Sync();
            });
            w = e;
            break;
        }
        case CtlKind::Decimal: {
            auto* e = new QLineEdit(this);
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            w = e;
            break;
        }
        case CtlKind::List: {
            auto* box = new QComboBox(this);
            connect(box, &QComboBox::activated, this, [this, id](int index) {
                if (syncing_) return;
                model_->C(id).sel = index;
                model_->OnSelChange(id);
                Sync();
            });
            w = box;
            break;
        }
        case CtlKind::File: {
            auto* holder = new QWidget(this);
            auto* h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            auto* e = new QLineEdit(holder);
            auto* b = new QToolButton(holder);
            b->setText(QStringLiteral("..."));
            b->setObjectName(QStringLiteral("browse"));
            h->addWidget(e, 1);
            h->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, id] { Browse(id); });
            w = holder;
            break;
        }
        case CtlKind::Check: {
            auto* box = new QCheckBox(Q(c.text), this);
            // setChecked emits toggled as well, so without the syncing_ test Sync would report its
            // own changes as clicks.
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                if (syncing_) return;
                model_->C(id).checked = on;
                model_->OnCheck(id);
                Sync();
            });
            w = box;
            break;
        }
        }
        w->setObjectName(QStringLiteral("c%1").arg(id));
        widgets_[id] = w;
        if (QLineEdit* e = EditOf(w)) {
            ids_[e] = id;
            e->installEventFilter(this);
            // textEdited fires for typing but not for setText, so Sync cannot trigger it. Only a
            // file name syncs at once, because it can fill in the addresses; other text waits
            // until the edit loses the focus.
            connect(e, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                model_->C(id).text = text.toStdString();
                model_->OnTextChanged(id);
                if (model_->C(id).kind == CtlKind::File) Sync();
            });
        }
    }
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    std::map<int, int> next;   // column -> next row
    for (const Row& r : rows_) {
        const int row = next[r.column]++;
        // Each page column takes three grid columns, for label, input and extra, so page column 1
        // starts at grid column 3.
        const int col = r.column * 3;
        // The buddy is the inner edit where there is one, so the label's shortcut letter leads to
        // the text box and not to its holder.
        if (QWidget* l = Control(r.label)) {
            grid->addWidget(l, row, col);
            if (auto* label = qobject_cast<QLabel*>(l))
                if (QWidget* buddy = Control(r.input)) label->setBuddy(EditOf(buddy) ? EditOf(buddy) : buddy);
        }
        // An input with neither label nor extra spreads over two columns.
        if (QWidget* in = Control(r.input)) grid->addWidget(in, row, col + 1, 1, r.extra || r.label ? 1 : 2);
        if (QWidget* x = Control(r.extra)) grid->addWidget(x, row, col + 2);
    }
    // The first row below the longest column takes the spare height, which keeps the controls at
    // the top.
    int last = 0;
    for (const auto& [column, rows] : next) last = std::max(last, rows);
    grid->setRowStretch(last, 1);
    Sync();
}

void CCommandPage::Sync() {
    syncing_ = true;
    for (int id : model_->Order()) {
        QWidget* w = Control(id);
        if (!w) continue;
        const exer::pages::Control& c = model_->C(id);
        w->setVisible(c.shown);
        w->setEnabled(c.enabled);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text() != Q(c.text)) l->setText(Q(c.text));
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (const std::string& s : c.items) items << Q(s);
            QStringList now;
            for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
            if (now != items) {
                box->clear();
                box->addItems(items);
            }
            box->setCurrentIndex(c.sel);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setChecked(c.checked);
        } else if (QLineEdit* e = EditOf(w)) {
            const int text = static_cast<int>(c.text.size());
            // QLineEdit cuts its text to the maximum length, so the maximum is made to fit the new
            // text before setText. A text of 7 characters with a limit of 4 gets a maximum of 7
            // and shows in full.
            e->setMaxLength(c.limit > 0 ? std::max(c.limit, text) : 32767);
            if (e->text() != Q(c.text)) e->setText(Q(c.text));
            if (c.limit > 0 && text <= c.limit) e->setMaxLength(c.limit);
        }
    }
    // Cleared before the focus moves, so that the edit losing the focus still runs its rule
    // through eventFilter.
    syncing_ = false;
    if (const int id = model_->TakeFocusRequest())
        if (QLineEdit* e = EditOf(Control(id))) {
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
        }
}

bool CCommandPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto it = ids_.find(watched);
        // Sync can hide or disable the edit that has the focus, which also sends FocusOut;
        // syncing_ keeps that from running a rule in the middle of the update.
        if (it != ids_.end() && !syncing_) {
            const int id = it->second;
            if (auto* e = qobject_cast<QLineEdit*>(watched)) model_->C(id).text = e->text().toStdString();
            model_->OnKillFocus(id);
            Sync();
        }
    }
    return uikit::PropertyPage::eventFilter(watched, event);
}

void CCommandPage::Browse(int id) {
    uikit::FileDialogRequest request;
    request.title = fileTitle_;
    request.folder = folder_;
    request.fileName = model_->C(id).text;
    request.filters = {{"Exerciser Memory ASCII Files (*.drd)", "*.drd"},
                       {"Exerciser Memory Binary Files (*.bin)", "*.bin"},
                       {"All Files (*.*)", "*"}};
    request.defaultExtension = "drd";
    // One flag selects both the kind of dialog and the check for an existing file, while the
    // folder has to exist either way.
    request.open = fileMustExist_;
    request.fileMustExist = fileMustExist_;
    request.pathMustExist = true;
    const uikit::FileDialogResult r = uikit::RunFileDialog(request, this);
    if (!r.accepted) return;
    // The program keeps the folder of a confirmed file as its Documents
    // folder; this page's next dialog opens there as well.
    if (!r.path.empty()) folder_ = plat::FolderOf(r.path);
    model_->C(id).text = r.path;
    // A chosen file takes the same path through the model as a typed name.
    model_->OnTextChanged(id);
    Sync();
}

void CCommandPage::Command(int command) {
    // Leaving an edit by a button click runs its rule first, as a lost focus does.
    if (QWidget* f = focusWidget()) {
        const auto it = ids_.find(f);
        if (it != ids_.end()) {
            if (auto* e = qobject_cast<QLineEdit*>(f)) model_->C(it->second).text = e->text().toStdString();
        }
    }
    // The focused edit's text is already in the model at this point, so the handler works on what
    // the user sees.
    model_->OnCommand(command);
    Sync();
    // Sent last, when the widgets already show the result of the command.
    emit commandDone();
}

// Shows changes the model received while another page was in front.
void CCommandPage::OnSetActive() { Sync(); }

} // namespace exer::pages
