// The trace grid's two field dialogs: the field insertion dialog (Insert,
// Insert Field(s), a double click on a field heading) and Decoding &
// Formatting of the current field.
#include "trace/parallel/ui/CTraceGrid.h"

#include "model/CModelDefinition.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceField.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "uikit/Document.h"
#include "uikit/ModalDialog.h"

#include <QPointer>

#include <algorithm>

CFieldDefinitionArray CTraceGrid::GetFieldDefinitionsForView() const
{
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    if (!model || !source_)
        return {};
    const int mode = static_cast<int>(source_->Info()[CTraceInfo::kSamplingMode]);
    const CFieldDefinitionArray* fields = model->GetFieldDefinitions(waveform_ ? 2 : 1, mode, 0);
    return fields ? *fields : CFieldDefinitionArray();
}

void CTraceGrid::InsertFields()
{
    const CFieldDefinitionArray all = GetFieldDefinitionsForView();
    if (all.empty())
        return;
    CFieldDefinitionArray shown;
    const CTraceFieldSet& set = FieldSet(waveform_ ? 1 : 0);
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        if (const CTraceField* f = set.GetAt(i); f && f->GetDefinition())
            shown.push_back(f->GetDefinition());
    CQBTrace* trace = trace_;
    int insertMode = insertMode_;
    int hideInserted = hideInserted_;
    // The trace window may close while the dialog runs: the dialog sits over
    // the main window, and the grid is checked after it.
    const QPointer<CTraceGrid> self(this);
    CInsertFieldColumnDlg dialog(
        window(), panes::FieldNameSource::SetupInterface,
        [self, trace](const std::string& name) { return self ? trace->ExpandExtFieldName(name) : name; }, all, shown,
        insertMode,
        hideInserted);
    if (uikit::RunModal(dialog) != QDialog::Accepted || !self)
        return;
    insertMode_ = insertMode;
    hideInserted_ = hideInserted;
    const CFieldDefinitionArray chosen = dialog.GetSelectedFields();   // the last chosen first
    if (chosen.empty())
        return;
    setUpdatesEnabled(false);
    const int firstCol = std::max(GetCurrentCol(), 1);
    for (CFieldDefinition* definition : chosen)
        InsertField(waveform_ ? 1 : 0, definition, insertMode_ == 1);
    if (!waveform_) {
        const int from = insertMode_ == 1 && GetCurrentCol() > 0 ? firstCol + 1 : firstCol;
        BestFit(from, std::min(from + int(chosen.size()) - 1, GetNumberCols() - 1), 50);
    }
    if (view_ && view_->GetDocument())
        view_->GetDocument()->SetModifiedFlag(true);
    setUpdatesEnabled(true);
    RedrawAll();
    setFocus();
}

void CTraceGrid::OnDecodingAndFormatting()
{
    CTraceFieldSet& set = FieldSet(waveform_ ? 1 : 0);
    const int index = std::max(waveform_ ? GetCurrentRow() - FixedRows() : GetCurrentCol() - 1, 0);
    CTraceField* field = std::size_t(index) < set.GetCount() ? set.GetAt(std::size_t(index)) : nullptr;
    const std::uint32_t before = decodeFlags_;
    const QPointer<CTraceGrid> self(this);
    CDecodingAndFormattingDlg dlg(window());
    dlg.global = (before & kDecodeGlobal) ? 1 : 0;
    dlg.mnemonics = (before & kDecodeMnemonics) ? 1 : 0;
    if (field) {
        dlg.field = (field->GetFlags() & CTraceField::kFlagDecode) ? 1 : 0;
        dlg.fieldName = QString::fromStdString(field->GetName());
    }
    if (dlg.DoModal() != 1 || !self)
        return;
    const bool globalChanged = (dlg.global != 0) != ((before & kDecodeGlobal) != 0);
    const bool mnemonicsChanged = (dlg.mnemonics != 0) != ((before & kDecodeMnemonics) != 0);
    bool fieldChanged = false;
    if (field) {
        const std::uint32_t flags = dlg.field ? field->GetFlags() | CTraceField::kFlagDecode
                                              : field->GetFlags() & ~CTraceField::kFlagDecode;
        fieldChanged = flags != field->GetFlags();
        field->SetFlags(flags);
    }
    SetDecodeFlags((dlg.global ? kDecodeGlobal : 0) | (dlg.mnemonics ? kDecodeMnemonics : 0),
                   (dlg.global ? 0 : kDecodeGlobal) | (dlg.mnemonics ? 0 : kDecodeMnemonics));
    if (!waveform_ && GetNumberCols() > 1) {
        if (globalChanged)
            BestFit(1, GetNumberCols() - 1, 50);
        else if (fieldChanged || mnemonicsChanged)
            BestFit(index + 1, index + 1, 50);
    }
    if ((globalChanged || mnemonicsChanged || fieldChanged) && view_ && view_->GetDocument())
        view_->GetDocument()->SetModifiedFlag(true);
    if (source_)
        source_->InvalidateLine();
    RedrawAll();
}
