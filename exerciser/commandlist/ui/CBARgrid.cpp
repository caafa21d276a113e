/*
 * Shows the BAR entries as an editable grid and reads them back; the cells are the only copy of
 * the table the grid keeps. ShowBars writes entries into cells, a list pick or a finished edit
 * calls the dialog's NormalizeBars, and ReadBars rebuilds entries from the cell texts. Whether a
 * row offers three or five kinds is read from its cell too, so ShowBars must fill a row before it
 * is read or edited.
 */
#include "exerciser/commandlist/ui/CBARgrid.h"

#include "exerciser/commandlist/CommandListRow.h"
#include "exerciser/commandlist/ui/CTargetE2Dlg.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CGridHexEdit.h"
#include "uikit/GridCell.h"
#include "uikit/GridDropListType.h"
#include "uikit/GridMarkedTypes.h"

#include <QLineEdit>
#include <QTimer>

using namespace cmdlist;

CBARgrid::CBARgrid(CTargetE2Dlg* dialog, QWidget* parent) : uikit::GridCtrl(parent), dialog_(dialog) {
    setObjectName(QStringLiteral("c1955"));
    OnSetup();
}

// hexEdit_ needs no delete here: the viewport is its Qt parent and destroys it.
CBARgrid::~CBARgrid() { delete hex_; }

void CBARgrid::OnSetup() {
    // The constructor calls this method; a further call would otherwise add a second editor and
    // cell type and drop the rows.
    if (hexEdit_) return;
    hexEdit_ = new grid::CGridHexEdit(viewport());
    hexEdit_->setObjectName(QStringLiteral("c2118"));
    hexEdit_->setProperty("controlId", kEditId);
    hexEdit_->hide();
    hex_ = new uikit::CUGHexType;
    hexIndex_ = AddCellType(hex_);
    SetNumberCols(3, false);
    SetNumberRows(0, false);
    const char* const headings[] = {"Type", "Address", "Size-1"};
    for (int c = 0; c < 3; ++c) {
        uikit::GridCell cell;
        cell.SetText(QString::fromLatin1(headings[c]));
        SetCell(c, -1, cell);
    }
    uikit::GridCell corner;
    corner.SetText(QStringLiteral("BAR no"));
    SetCell(-1, -1, corner);
}

QString CBARgrid::Text(int col, std::int32_t row) {
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    return cell.GetText();
}

// ShowBars ends each choice with a newline, the last one included, so three newlines mean three
// choices.
bool CBARgrid::IsThreeChoiceRow(std::int32_t row) {
    uikit::GridCell cell;
    GetCell(0, row, &cell);
    return cell.GetLabelText().count(QLatin1Char('\n')) == 3;
}

void CBARgrid::ShowBars(const std::vector<BarEntry>& bars) {
    const bool full = UsedBarNumbers(bars) >= kBarNumbers;
    const std::vector<std::string> numbers = BarNumberTexts(bars);
    SetNumberRows(static_cast<std::int32_t>(numbers.size()), false);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const BarEntry& b = bars[i];
        const auto row = static_cast<std::int32_t>(i);
        // Row 5 has at most one number left, and once six are used a 32-bit row cannot grow to 64
        // bits. Kinds 3, 3, 1, 1 use six: rows 0 and 1 offer five choices, rows 2 and 3 three.
        const bool three = i == 5 || (full && !Is64BitBar(b.kind));
        uikit::GridCell kind;
        QString label;
        for (const std::string& c : BarKindChoices(three)) label += QString::fromStdString(c) + QLatin1Char('\n');
        kind.SetCellType(kTypeDropList);
        kind.SetCellTypeEx(0x200);
        kind.SetLabelText(label);
        const int pos = BarChoiceOfKind(b.kind, three);
        // A 64-bit kind has no position in the short list and shows as blank text, which ReadBars
        // would return as kind 1.
        kind.SetText(pos < 0 ? QString() : QString::fromStdString(BarKindChoices(three)[static_cast<std::size_t>(pos)]));
        SetCell(0, row, kind);
        for (int col = 1; col <= 2; ++col) {
            uikit::GridCell cell;
            cell.SetCellType(hexIndex_);
            cell.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell.SetText(QString::fromStdString(BarHex(col == 1 ? b.base : b.sizeMinus1)));
            SetCell(col, row, cell);
        }
        uikit::GridCell side;
        side.SetText(QString::fromStdString(numbers[i]));
        SetCell(-1, row, side);
    }
    RedrawAll();
}

std::vector<BarEntry> CBARgrid::ReadBars() {
    std::vector<BarEntry> out;
    for (std::int32_t row = 0; row < GetNumberRows(); ++row) {
        // The text must be looked up in the row's own list: "I/O" is position 2 of three but 4 of
        // five, and both have to give kind 5.
        const bool three = IsThreeChoiceRow(row);
        const auto& choices = BarKindChoices(three);
        const std::string text = Text(0, row).toStdString();
        int pos = -1;
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == text) pos = static_cast<int>(i);
        BarEntry b;
        b.kind = BarKindOfChoice(pos, three);
        // Kind 0 would end the list and cut off the rows below.
        if (b.kind == 0) b.kind = 1;   // a text off the list: the default kind
        b.base = ReadHex(Text(1, row).toStdString());
        b.sizeMinus1 = ReadHex(Text(2, row).toStdString());
        out.push_back(b);
    }
    return out;
}

void CBARgrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int) {
    if (row < 0 || col < 0) return;
    if (col >= 1) StartEdit();
}

void CBARgrid::OnCharDown(QChar* character, int processed) {
    if (processed || GetCurrentRow() < 0 || GetCurrentCol() < 0 || !character->isPrint()) return;
    // The kind is picked from its list and cannot be typed; in the hex columns the typed character
    // is handed to the editor.
    if (GetCurrentCol() == 0) {
        grid::ErrorBeep(0);
        return;
    }
    StartEdit(character->unicode());
}

int CBARgrid::OnCellTypeNotify(int, int col, std::int32_t row, int code, const uikit::CellTypeParam&) {
    if (code == uikit::GridDropListType::kNotifySelected && col == 0 && row >= 0) {
        // A new kind can change the address width and the BAR numbers of the rows below, so the
        // whole table is normalised, not just this row.
        dialog_->NormalizeBars();
        BestFit(0, 0, GetNumberRows());
        RedrawAll();
    }
    return 1;
}

int CBARgrid::OnEditStart(int col, std::int32_t row, QLineEdit** edit) {
    if (col < 1 || col > 2 || row < 0) return 0;
    // A three-choice row has no 64-bit kind, so it stays at 8 hex digits, 32 bits; the two 64-bit
    // kinds of the long list get 16.
    const bool three = IsThreeChoiceRow(row);
    const std::string text = Text(0, row).toStdString();
    bool wide = false;
    if (!three) {
        const auto& choices = BarKindChoices(false);
        wide = text == choices[2] || text == choices[3];
    }
    hexEdit_->setMaxLength(wide ? 16 : 8);
    *edit = hexEdit_;
    return 1;
}

int CBARgrid::OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) {
    if (cancelled || col < 1 || col > 2 || row < 0 || !edit) return 1;
    // The text goes into the cell first, because ReadBars takes its values from the cells.
    QuickSetText(col, row, text);
    dialog_->NormalizeBars();
    BestFit(col, col, GetNumberRows());
    // The kit stores the typed text into the cell after this answer: the
    // table is normalised again right after, from the same text.
    QTimer::singleShot(0, this, [this] {
        // The grid is the timer's context object, so Qt drops this call if the grid is destroyed
        // first.
        dialog_->NormalizeBars();
        RedrawAll();
    });
    return 1;
}
