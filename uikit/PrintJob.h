#pragma once
// Prints pages on a printer without holding up the GUI thread. The GUI
// thread draws one page an event-loop turn into a recording that reports
// the printer's metrics (so fonts and geometry come out as on the printer);
// a worker thread plays the recordings onto the printer, which does the
// heavy part (the print engine's output). The drawer only runs on the GUI
// thread, so it may read widgets and documents as painting does; the worker
// touches nothing but the printer and the recordings the job owns.
//
// A progress dialog shows "Printing page N of M" (M when the page count is
// known up front) and its Cancel ends the job after the page in hand.
// Output to a file goes to a temporary name beside it and is renamed over
// it when the last page is out: a cancelled or failed print leaves no file
// and an existing one as it was. Deleting the job (its owner closing)
// cancels it, waits for the page in hand and leaves nothing behind.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFont;
class QPainter;
class QPicture;
class QPrinter;
class QString;
class QProgressDialog;
class QTimer;
class QWidget;

namespace uikit {

// A printer's sheet in device pixels and its pixels a millimetre.
struct PrintSheet {
    QRect paper;
    double pxPerMm = 1.0;
};
PrintSheet SheetOf(const QPrinter& printer);
// The frame of a printed page: title centred in the top margin, pageText in
// the bottom one, in screenFont scaled to the sheet.
void PrintPageFrame(QPainter& painter, const PrintSheet& sheet, int marginMm, const QFont& screenFont,
                    const QString& title, const QString& pageText);

class PrintJob : public QObject {
    Q_OBJECT
public:
    // Draws page (from 1) on painter, whose device has the printer's
    // metrics; true when another page follows.
    using PageDrawer = std::function<bool(QPainter& painter, int page)>;

    // pageCount: the pages the drawer gives, 0 when only the drawer knows.
    // progressParent: the progress dialog's parent (it goes with the job).
    PrintJob(std::unique_ptr<QPrinter> printer, int pageCount, PageDrawer drawer, QWidget* progressParent);
    // A job that only draws the pages for sheet and keeps them (a print
    // preview shows them once they are all there): Recordings() when it
    // finished complete.
    PrintJob(const QPrinter& sheet, int pageCount, PageDrawer drawer, QWidget* progressParent);
    ~PrintJob() override;

    using Recordings = std::vector<std::shared_ptr<QPicture>>;
    const Recordings& GetRecordings() const { return recordings_; }
    // Plays recordings onto printer (drawn for its sheet), a page each.
    static void Play(QPrinter& printer, const Recordings& pages);
    // Starts the job and runs the event loop until it ends (the program
    // goes on meanwhile); true when it completed. The job may be deleted
    // meanwhile (its owner closing): false then, and it is not touched.
    static bool RunToEnd(PrintJob* job);

    // Opens the output and starts; false (ErrorText says why) when the
    // printer or the output file cannot be opened. Nothing runs then.
    bool Start();
    // Start, and when the job cannot start a box names the output and the
    // cause ("Cannot print to ...") and the job is dropped.
    static bool StartOrSay(std::unique_ptr<PrintJob>& job, const QString& output);
    // Ends the job after the page in hand (no file is left).
    void Cancel();

    bool IsRunning() const { return running_; }
    // The pages played onto the printer so far.
    int PagesPrinted() const { return printed_; }
    const std::string& ErrorText() const { return error_; }
    QProgressDialog* Progress() const { return progress_; }
    // The progress bar counts these instead of pages (the packet display
    // counts its rows): value of maximum.
    void SetProgressUnits(int value, int maximum);

    // At most this many drawn pages wait for the worker.
    static constexpr int kPagesAhead = 3;

signals:
    // Once, when the job is over: completed when every page is out.
    void finished(bool completed);

private:
    struct Shared;
    void DrawNextPage();
    void OnPagePlayed(int printed);
    void OnWorkerDone(bool ok);
    void Finish(bool completed);
    void StopWorker(bool cancel);
    void UpdateProgress();
    void Init(int pageCount, QWidget* progressParent);

    std::shared_ptr<Shared> shared_;
    PageDrawer drawer_;
    int pageCount_ = 0;
    int drawn_ = 0;
    int printed_ = 0;
    int unitValue_ = -1, unitMax_ = -1;
    bool drawing_ = false;
    bool recordOnly_ = false;
    Recordings recordings_;
    bool running_ = false;
    bool over_ = false;
    std::string error_;
    std::string finalPath_, tempPath_;
    QPointer<QProgressDialog> progress_;
    QTimer* pump_ = nullptr;
};

} // namespace uikit
