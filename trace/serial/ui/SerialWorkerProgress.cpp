#include "trace/serial/ui/SerialWorkerProgress.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace serialprogress {

namespace {

struct RunningJob {
    QPointer<QWidget> parent;
    std::atomic<bool>* stop = nullptr;
    std::thread* worker = nullptr;
};

// The jobs running now, innermost last (GUI thread only).
std::vector<RunningJob*>& RunningJobs()
{
    static std::vector<RunningJob*> jobs;
    return jobs;
}

} // namespace

bool RunWithProgress(QWidget* parent, const QString& text, std::int64_t total, const Work& work)
{
    std::atomic<bool> stop{false}, finished{false};
    std::atomic<std::int64_t> done{0};
    bool complete = false;
    std::thread worker([&] {
        complete = work(stop, done);
        finished = true;
    });
    RunningJob job{parent, &stop, &worker};
    RunningJobs().push_back(&job);
    // On the heap: the parent may take the dialog with it while the loop
    // turns.
    QPointer<QProgressDialog> progress = new QProgressDialog(text, QStringLiteral("Cancel"), 0, 1000, parent);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
    // Escape closes the dialog (a rejection) as well as cancelling through
    // its shortcut: either way the work stops.
    QObject::connect(progress, &QDialog::rejected, progress, [&stop] { stop = true; });
    while (!finished.load()) {
        if (!progress) {
            stop = true;
            break;
        }
        progress->setValue(int(total > 0 ? done.load() * 1000 / total : 0));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (progress && progress->wasCanceled())
            stop = true;
        if (!finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (worker.joinable())
        worker.join();
    auto& jobs = RunningJobs();
    jobs.erase(std::remove(jobs.begin(), jobs.end(), &job), jobs.end());
    delete progress.data();
    return complete && !stop.load();
}

void StopWorkers(const QWidget* widget)
{
    if (!widget)
        return;
    for (RunningJob* job : RunningJobs()) {
        const QWidget* parent = job->parent ? job->parent.data() : nullptr;
        if (!parent || (parent != widget && !widget->isAncestorOf(parent)))
            continue;
        job->stop->store(true);
        if (job->worker->joinable())
            job->worker->join();
    }
}

} // namespace serialprogress
