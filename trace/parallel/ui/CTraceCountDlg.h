#pragma once
// "Trace Counting": statistics over a range of an analyzer or a serial
// trace. "Count" hands the range to the dialog's worker, which feeds every
// sample or packet into the bus model's statistics and lists the values of
// the model's charts; the list can be copied and saved as a report. The
// worker never touches a widget: its progress and results reach the dialog
// by queued calls.

#include "comm/BasicThread.h"
#include "platform/Event.h"
#include "trace/parallel/TraceCountReport.h"
#include "trace/parallel/TraceCountJob.h"
#include "trace/parallel/TraceCountRange.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CQBTrace;
class CSerialTrace;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CTraceCountDlg : public QDialog, public CBasicThread {
    Q_OBJECT
public:
    static constexpr const char* kSection = "TraceCountDialog";
    static constexpr const char* kReadOnlyText = "Unable to save read only file %s";

    // Exactly one of the two traces is set.
    CTraceCountDlg(CQBTrace* trace, CSerialTrace* serialTrace, QWidget* parent = nullptr);
    ~CTraceCountDlg() override;

    // The default range (relative to the trigger), set before DoModal.
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::string rangeText = "00000000-FFFFFFFF";
    bool wide = false;   // "&64 Bit"
    int direction = 2;   // 0 "&Down", 1 "&Up", 2 "&Both" (serial traces)

    // 1 OK, 2 Cancel (the dialog ends only through Cancel).
    int DoModal();
    // "Count": takes the controls' values and starts the worker's count.
    void OnCount();
    // Cancel: stops a running count and, once it has ended, closes the
    // dialog unless a save runs (the save then closes it).
    void OnCancel();
    // The main frame's request to end the dialog.
    void CancelFromOutside() { OnCancel(); }
    void OnFromEdited();
    void OnToEdited();
    void OnRangeEdited();
    void On64Bit();
    // Copy: the selected lines to the clipboard; Clear Result; Save (the
    // report file; false when nothing was written).
    void OnCopy();
    void OnClearResult();
    bool OnSave();

    std::vector<TraceCountLine> Lines() const;
    const std::string& GetReportHeader() const { return header_; }
    bool IsCounting() const { return counting_.load(); }
    int CountsDone() const { return countsDone_; }

    QLineEdit* FromEdit() const { return fromEdit_; }
    QLineEdit* ToEdit() const { return toEdit_; }
    QLineEdit* RangeEdit() const { return rangeEdit_; }
    QCheckBox* WideBox() const { return wideBox_; }
    QLabel* FromLabel() const { return fromLabel_; }
    QLabel* ToLabel() const { return toLabel_; }
    QLabel* RangeLabel() const { return rangeLabel_; }
    QRadioButton* DirectionButton(int i) const { return directionButtons_[static_cast<std::size_t>(i)]; }
    QProgressBar* Progress() const { return progress_; }
    QTreeWidget* List() const { return list_; }
    QPushButton* CountButton() const { return countButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    // Tests stand in their own readers (none: the traces' own).
    using SourceMaker = std::function<std::unique_ptr<ITraceCountSource>(CQBTrace*, CSerialTrace*)>;
    static void SetSourceMaker(SourceMaker maker);

    void reject() override { OnCancel(); }
    void accept() override { OnCount(); }

protected:
    bool Init() override;
    int Run() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void ReadControls();
    void ShowValues();
    void CountOnce();
    // The trace's numbers: trigger T and count N (from the first saved record).
    void GetLimits(std::int64_t& trigger, std::int64_t& count);
    void ShowResults(std::vector<TraceCountLine> lines, std::string header);
    void CloseNow();

    CQBTrace* trace_;
    CSerialTrace* serial_;
    std::shared_ptr<plat::Event> startEvent_;
    std::mutex lock_;              // held while a count runs
    std::atomic<bool> counting_{false};
    bool saving_ = false;
    bool closed_ = false;
    int countsDone_ = 0;
    std::string header_;
    // The values the worker counts with (written before the start event).
    std::int32_t countFrom_ = 0;
    std::int32_t countTo_ = 0;
    std::string countRange_;
    int countDirection_ = 2;

    QProgressBar* progress_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLineEdit* rangeEdit_ = nullptr;
    QLineEdit* toEdit_ = nullptr;
    QLineEdit* fromEdit_ = nullptr;
    QCheckBox* wideBox_ = nullptr;
    QLabel* fromLabel_ = nullptr;
    QLabel* toLabel_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    std::array<QRadioButton*, 3> directionButtons_{};
    QPushButton* countButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
