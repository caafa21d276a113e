#include "trace/serial/ui/SerialWorkerProgress.h"

#include <QApplication>
#include <QProgressDialog>

#include <chrono>
#include <thread>

namespace serialprogress {

bool RunWithProgress(QWidget* parent, const QString& text, std::int64_t total, const Work& work)
{
    std::atomic<bool> stop{false}, finished{false};
    std::atomic<std::int64_t> done{0};
    bool complete = false;
    std::thread worker([&] {
        complete = work(stop, done);
        finished = true;
    });
    QProgressDialog progress(text, QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Escape closes the dialog (a rejection) as well as cancelling through
    // its shortcut: either way the work stops.
    QObject::connect(&progress, &QDialog::rejected, &progress, [&stop] { stop = true; });
    while (!finished.load()) {
        progress.setValue(int(total > 0 ? done.load() * 1000 / total : 0));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (progress.wasCanceled())
            stop = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    progress.reset();
    return complete && !stop.load();
}

} // namespace serialprogress
