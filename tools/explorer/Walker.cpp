/*
 * Walks through the application's own windows in this process, with steps drawn at random or read
 * from a replay, and ends the process when a fault shows. RunWalk opens the log, prepares a
 * private environment and program folder, and starts the Walker before the program itself runs. A
 * repeating timer leads to NextStep, which takes a step from the replay or from Choose; Run logs
 * it, and Execute finds its widget by path and sends it the events. Steps are plain text with
 * widget paths, so both sources share the code that carries them out. A second thread watches a
 * heartbeat that the timer sets, and the two threads share the log and g_failed. The process
 * leaves through _Exit once a walk is under way, so no destructor may hold work that matters.
 */
#include "Walker.h"

#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/HostExerciserPort.h"
#include "comm/SimulatorPorts.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Socket.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <csignal>
#include <pthread.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace explorer {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Declared weak, so its address is null when no sanitizer runtime is linked in; that is why the
// callers test it before the call.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

// ---- the log, written unbuffered so that a crash keeps every line -------

int g_logFd = -1;
// The main thread and the watchdog can both find a fault; whoever exchanges this first writes the
// FAIL line, so the log gets one such line and not two.
std::atomic<bool> g_failed{false};

void WriteLog(const std::string& line)
{
    // The line and its newline go out in one write, so that lines of the main thread and the
    // watchdog do not mix. While g_logFd is still -1 the line is dropped.
    const std::string text = line + "\n";
    if (g_logFd >= 0)
        [[maybe_unused]] ssize_t n = ::write(g_logFd, text.data(), text.size());
}

// A fault the walk saw: named on stderr and as the log's last line, then
// the walk ends at once (nothing after it can be trusted).
[[noreturn]] void Fail(const std::string& kind, const std::string& text)
{
    // exchange returns the old value: the first caller sees false and reports, a later one sees
    // true and goes straight to the exit.
    if (!g_failed.exchange(true)) {
        const std::string line = "FAIL: " + kind + ": " + text;
        WriteLog(line);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    // _Exit runs no destructors and no exit handlers, so tearing down a broken program cannot
    // crash again or hide the exit code. Nothing buffered is flushed either, hence the fflush
    // above.
    std::_Exit(kFailed);
}

// The main thread's stack, asked for by the watchdog when the event loop
// is blocked: printed by the sanitizers' runtime when there is one.

void PrintStackAndExit(int)
{
    // This is a signal handler that runs on the main thread wherever that is stuck, perhaps inside
    // stdio, so it uses write and not fprintf, which could wait for a lock the same thread holds.
    // The -1 leaves out the string's closing null.
    static const char title[] = "the main thread's stack:\n";
    [[maybe_unused]] ssize_t n = ::write(2, title, sizeof title - 1);
    if (__sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
    // Ends the process from the handler, normally well within the three seconds for which Watch
    // waits after sending the signal.
    std::_Exit(kFailed);
}

// ---- Qt's messages ------------------------------------------------------

// Warnings that say the program touched a deleted or invalid object, a null
// pointer, or painted inside a paint.
bool IsFaultWarning(const QString& message)
{
    // Compiled once and searched for anywhere in the text, in either case. For example "A paint
    // device can only be painted by one painter at a time." matches by its middle part; a warning
    // with none of these phrases is printed and the walk goes on.
    static const QRegularExpression fault(
        QStringLiteral("recursive repaint|deleted|dangling|invalid (object|pointer|parameter|nullptr)|"
                       "null ?pointer|nullptr|null (object|widget|receiver|sender)|"
                       "paint device can only be painted by one painter|"
                       "painter not active|Cannot send events to objects owned by a different thread"),
        QRegularExpression::CaseInsensitiveOption);
    return fault.match(message).hasMatch();
}

// Replaces Qt's default output, so each message is printed here first and then judged. Debug and
// info messages are printed and nothing more.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = message.toStdString();
    std::fprintf(stderr, "qt: %s\n", text.c_str());
    // Qt aborts the process once the handler returns from a fatal message; Fail exits before that,
    // so the log still gets its FAIL line and the exit code is kFailed.
    if (type == QtFatalMsg)
        Fail("qt-fatal", text);
    if ((type == QtWarningMsg || type == QtCriticalMsg) && IsFaultWarning(message))
        Fail("qt-warning", text);
}

void OnTerminate()
{
    // Where it was thrown: with no handler, the stack is not unwound.
    if (__sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
    // Stays "unknown" when terminate was called without an exception in flight, or when what was
    // thrown does not derive from std::exception.
    std::string what = "unknown";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = std::string(typeid(e).name()) + ": " + e.what();
        } catch (...) {
        }
    }
    Fail("uncaught-exception", what);
}

// ---- object paths -------------------------------------------------------

QString Key(const QObject* o) { return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName(); }

// "name#n": the n-th child of its parent with that name (or class).
QString Segment(const QWidget* w)
{
    // Counts the earlier siblings with the same key: the second unnamed QPushButton of a parent
    // gives "QPushButton#1". Resolve counts in the same way, so the two have to change together,
    // or replays written before no longer find their widgets.
    const QString key = Key(w);
    int n = 0;
    if (const QObject* parent = w->parent())
        for (const QObject* o : parent->children()) {
            if (o == w)
                break;
            if (o->isWidgetType() && Key(o) == key)
                ++n;
        }
    return key + QLatin1Char('#') + QString::number(n);
}

// ---- the walk -----------------------------------------------------------

struct Choice {
    // A share of the list's sum, not a percentage: 8 beside 80 is chosen 8 times in 88.
    int weight;
    // Returns nothing when this kind of step is not possible at the moment; PickWeighted then
    // draws again.
    std::function<std::optional<Step>()> make;
};

// Lives on the main thread, apart from Watch, which runs on a thread of its own. It is a QObject
// so that it can filter the application's events and be the context of its timers.
class Walker : public QObject {
public:
    // The seed fixes the sequence of random numbers. What a number picks also depends on the
    // widgets that are up at that tick, so the log keeps the steps themselves and not just the
    // seed.
    explicit Walker(const WalkOptions& options) : options_(options), random_(options.seed) {}

    // Must be called on the main thread, with the QApplication made and the program folder set.
    // The timer fires only once the program runs its event loop, so no step comes before that. For
    // a random walk the replay is empty.
    void Begin(std::vector<Step> replay)
    {
        replay_ = std::move(replay);
        replaying_ = !options_.replayPath.empty();
        started_ = Clock::now();
        // Set before the watchdog starts, so that it does not compare the time with the initial
        // zero.
        heartbeat_.store(Clock::now().time_since_epoch().count());
        files_ = options_.folder + "/files";
        plat::MakeFolders(files_ + "/");
        plat::MakeFolders(files_ + "/readonly/");
        ::chmod((files_ + "/readonly").c_str(), 0555);
        // Reads the program folder, which RunWalk has pointed at the walk's own copy before this
        // call.
        CollectSamples();
        // A filter on the application object sees the events of the main thread's objects before
        // they do, so windows of the program need no hook of their own.
        qApp->installEventFilter(this);
        timer_.setInterval(15);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start();
        // Kept for the watchdog, which sends SIGUSR2 to this very thread: the handler prints the
        // stack of the thread it runs on.
        mainThread_ = ::pthread_self();
        ::signal(SIGUSR2, PrintStackAndExit);
        // Watch has no way out but the end of the process, so the thread is detached; destroying a
        // std::thread that is still joinable would call terminate.
        watchdog_ = std::thread([this] { Watch(); });
        watchdog_.detach();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            // Qt::Popup includes the Qt::Window bit; with that masked out, the bit left is one
            // that popups, tool windows, tooltips and splash screens have in common and that plain
            // windows and dialogs lack. MDI subwindows are not windows in this sense and get a
            // test of their own below.
            const bool window = w->isWindow() && !(w->windowFlags() & (Qt::Popup & ~Qt::Window)) &&
                                w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup &&
                                w->windowType() != Qt::SplashScreen;
            // Checked when it first opens, not when it shows again.
            if ((window || qobject_cast<QMdiSubWindow*>(w)) && !w->property("explorerSeen").toBool()) {
                // The mark sits on the widget itself and goes with it, so a new window of the same
                // class is checked again.
                w->setProperty("explorerSeen", true);
                // Only noted here, in the middle of the show event; CheckOpenedWindows measures it
                // at the next step, when its size and place are settled.
                opened_.push_back(w);
            }
        }
        // False lets the event go on to its receiver; the filter just looks.
        return false;
    }

private:
    // ---- the timer's step ----
    // Qt never runs a timer's handler inside itself, so the repeating timer
    // only starts each step, on a timer of the step's own: a step whose
    // dialog runs a modal loop leaves the repeating timer free to start the
    // next step inside that loop.
    void Tick()
    {
        // Set here and not in NextStep, because the timer also fires inside the modal loops of
        // dialogs. A step that waits in a dialog keeps the heartbeat going; code that does not
        // return to an event loop stops it.
        heartbeat_.store(Clock::now().time_since_epoch().count());
        armed_.store(true);
        // One step waits at a time. Without this test the ticks during a slow step would queue up
        // and then run as a burst.
        if (stepPending_)
            return;
        stepPending_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the step runs. If it were cleared afterwards, a step that opens a
            // modal dialog would keep it set until the dialog closes, and no step could ever close
            // the dialog.
            stepPending_ = false;
            NextStep();
        });
    }

    // Can be entered again while an earlier call is still inside Run, from the loop of a dialog
    // that step opened. So whatever state the next call reads has to be up to date before Run is
    // called.
    void NextStep()
    {
        // Comes before the choice of a step, so that a window is checked as it opened and not
        // after the walk has moved or resized it.
        CheckOpenedWindows();
        if (done_)
            return;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
        if (replaying_) {
            if (next_ >= replay_.size()) {
                // Time for what the last steps started to show.
                if (!settleUntil_)
                    settleUntil_ = Clock::now() + std::chrono::milliseconds(1500);
                // Returning leaves the event loop to work; the following ticks come back here
                // until the 1.5 seconds are over.
                if (Clock::now() < *settleUntil_)
                    return;
                // A dialog still up closes with Escape, pressed a few times.
                if (QWidget* modal = QApplication::activeModalWidget(); modal && !QApplication::activePopupWidget()) {
                    // Another dialog on top starts a count of its own, so a chain of dialogs gets
                    // five presses for each.
                    if (modal != modal_) {
                        modal_ = modal;
                        closing_ = 0;
                    }
                    // closing_ counts ticks here. Escape goes out at 0, 20, 40, 60 and 80, and at
                    // 100 the dialog counts as stuck; at 15 ms a tick that is about 300 ms between
                    // presses and 1.5 s in all.
                    if (closing_ >= 5 * 20)
                        Fail("dialog-cannot-close", PathOf(modal) + " \"" + modal->windowTitle().toStdString() +
                                                        "\" stays open after Escape, pressed 5 times");
                    // Logged like other steps, with count_ as its index because the replay's own
                    // steps are used up.
                    if (closing_++ % 20 == 0)
                        Run(Step{"key", PathOf(modal), {std::to_string(Qt::Key_Escape), "0"}}, count_);
                    return;
                }
                Finish();
                return;
            }
            // The reference stays good through nested calls, since replay_ does not change after
            // Begin.
            const Step& step = replay_[next_];
            if (!Resolvable(step)) {
                // The wait starts with the first tick that does not find the widget, and is reset
                // once the step runs or is skipped.
                if (!waitingSince_)
                    waitingSince_ = Clock::now();
                // A step waits for its widget: longer while the program
                // starts and connects, briefly after.
                const auto patience = std::chrono::milliseconds(next_ < 3 || elapsed < 8 ? 15000 : 1000);
                // The patience is worked out anew at each tick. A step past the third that starts
                // waiting at 7.5 s has 15 s at first, but from 8 s on just 1 s, so it is skipped
                // at about 8.5 s.
                if (Clock::now() - *waitingSince_ < patience)
                    return;
                QWidget* up = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                 : QApplication::activeModalWidget();
                // A skipped step is not added to count_. The line names the popup or dialog that
                // was up instead, which tells why the replay went another way.
                WriteLog("skip " + std::to_string(next_) + "\t" + FormatStep(step) + "\t(" +
                         (up ? PathOf(up) : std::string("no dialog up")) + ")");
                waitingSince_.reset();
                ++next_;
                return;
            }
            waitingSince_.reset();
            // Advanced before Run: if the step opens a dialog, the next step is taken from inside
            // that call and has to see the new position.
            const std::size_t index = next_++;
            Run(step, index);
            return;
        }
        if ((options_.maxSteps > 0 && count_ >= static_cast<std::size_t>(options_.maxSteps)) ||
            (options_.maxSteps == 0 && elapsed >= options_.seconds)) {
            Finish();
            return;
        }
        // In the middle of each stretch of 300 steps the board goes and
        // comes back, as the user disconnects and connects it again.
        std::optional<Step> step;
        // Disconnects at counts 150, 450, 750 and connects at 151, 451, 751. If a dialog or popup
        // is up at that moment an ordinary step runs instead and moves count_ on, so that half of
        // the pair is left out for this stretch.
        if (count_ % 300 == 150 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
            options_.board != "none" && !ExcludedMenu({QStringLiteral("Tools"), QStringLiteral("Hardware Disconnect")}))
            step = Step{"menu", "main", {"Tools", "Hardware Disconnect"}};
        else if (count_ % 300 == 151 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
                 options_.board != "none" &&
                 !ExcludedMenu({QStringLiteral("Tools"), QStringLiteral("Hardware Connection...")}))
            step = Step{"menu", "main", {"Tools", "Hardware Connection..."}};
        else
            step = Choose();
        // Nothing could be chosen, for instance before the main window is up. count_ stays as it
        // is and the next tick tries again.
        if (!step)
            return;
        Run(*step, count_);
    }

    // The one way to carry out a step. It may return long after it was called, since Execute waits
    // for a modal dialog that the step opens.
    void Run(const Step& step, std::size_t index)
    {
        ++count_;
        // Logged before it is carried out, so that after a crash the step that caused it is the
        // last one in the log.
        WriteLog("step " + FormatStep(step));
        current_ = FormatStep(step);
        currentIndex_ = index;
        Execute(step);
    }

    void Finish()
    {
        // Finish also works from a nested call: it does not unwind the loops beneath it but leaves
        // the process from where it stands.
        done_ = true;
        WriteLog("done " + std::to_string(count_) + " steps");
        std::fflush(stderr);
        // The walk ends here, inside whatever modal loops are running.
        std::_Exit(0);
    }

    // The event loop runs: the timer's step sets the heartbeat at least
    // every few dozen milliseconds, unless the loop is blocked.
    void Watch()
    {
        // Looks four times a second, so a block is noticed at most about 250 ms after the limit is
        // passed.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            // Before the first tick there is no event loop to judge: building the main window may
            // take longer than the limit.
            if (!armed_.load())
                continue;
            // An atomic holds the bare count of clock ticks; here it is turned back into a time
            // point of the same clock.
            const auto beat = Clock::time_point(Clock::duration(heartbeat_.load()));
            const double blocked = std::chrono::duration<double>(Clock::now() - beat).count();
            if (blocked > 5.0) {
                // When the main thread has already reported a fault its line stands, and this
                // thread only sees to it that the process ends.
                if (!g_failed.exchange(true)) {
                    const std::string line = "FAIL: event-loop-blocked: no event for " +
                                             std::to_string(static_cast<int>(blocked)) + " s during step " +
                                             std::to_string(currentIndex_) + " (" + current_ + ")";
                    WriteLog(line);
                    std::fprintf(stderr, "%s\n", line.c_str());
                    std::fflush(stderr);
                }
                // Where it is blocked: the main thread prints its stack and ends the walk.
                ::pthread_kill(mainThread_, SIGUSR2);
                // Time for the handler to print the stack and exit. If the main thread cannot run
                // the handler, or the printing hangs, the line after this ends the process.
                std::this_thread::sleep_for(std::chrono::seconds(3));
                std::_Exit(kFailed);
            }
        }
    }

    // A window that opened is big enough to use and on the screen.
    void CheckOpenedWindows()
    {
        // The list is taken over in one go, so a window is checked once and one that opens from
        // now on waits for the next step.
        std::vector<QPointer<QWidget>> opened;
        opened.swap(opened_);
        for (const QPointer<QWidget>& w : opened) {
            // Deleted since it opened, which leaves the QPointer null, or closed or hidden again:
            // there is nothing to measure.
            if (!w || !w->isVisible())
                continue;
            const QString name = QString::fromLatin1(w->metaObject()->className()) + " \"" + w->windowTitle() + "\"";
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w.data())) {
                // A minimized subwindow is little more than its title bar, so its size says
                // nothing about the window.
                if (sub->isMinimized())
                    continue;
            }
            // A message box is as large as its text (Qt sizes it); every
            // other window has room for what it holds.
            if ((w->width() < 200 || w->height() < 100) && !qobject_cast<QMessageBox*>(w.data()))
                Fail("small-window", name.toStdString() + " opened " + std::to_string(w->width()) + " x " +
                                         std::to_string(w->height()) + " px");
            // A subwindow lies within the MDI area and has no place on the screen of its own.
            // Maximized and full-screen windows take their size from the screen.
            if (w->isWindow() && !w->isMaximized() && !w->isFullScreen()) {
                QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
                // The frame has to lie wholly on the screen that SetEnvironment describes, 1920 x
                // 1080: a window 200 px wide opened at x = 1800 would reach x = 1999 and fail.
                const QRect frame = w->frameGeometry();
                if (screen && !screen->geometry().contains(frame))
                    Fail("off-screen-window",
                         name.toStdString() + " opened at " + std::to_string(frame.x()) + "," +
                             std::to_string(frame.y()) + " " + std::to_string(frame.width()) + " x " +
                             std::to_string(frame.height()) + ", the screen is " +
                             std::to_string(screen->geometry().width()) + " x " +
                             std::to_string(screen->geometry().height()));
            }
        }
    }

    // ---- random choices ----
    int Uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    // True with probability p. Uniform takes both of its ends as possible results, which is why
    // the callers write count - 1.
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    // The list must not be empty: Uniform(0, -1) breaks the distribution's precondition, so
    // callers test first. The result refers into the list passed in.
    template <class T>
    const T& Pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(Uniform(0, static_cast<int>(items.size()) - 1))]; }

    // Draws up to four times, as long as the kind drawn has no step to offer, and then gives up
    // for this tick.
    std::optional<Step> PickWeighted(const std::vector<Choice>& choices)
    {
        int total = 0;
        for (const Choice& c : choices)
            total += c.weight;
        for (int attempt = 0; attempt < 4 && total > 0; ++attempt) {
            // With the weights 20, 3, 10, 5, 62 the total is 100. A draw of 31 passes 20 and
            // leaves 11, passes 3 and leaves 8, and 8 < 10 takes the third choice.
            int at = Uniform(0, total - 1);
            for (const Choice& c : choices) {
                if (at < c.weight) {
                    if (std::optional<Step> step = c.make())
                        return step;
                    // The kind drawn had nothing to offer: leave the list and draw again, rather
                    // than fall through to its neighbour and give that one a larger share.
                    break;
                }
                at -= c.weight;
            }
        }
        return std::nullopt;
    }

    // ---- paths ----
    CMainFrame* Frame() const
    {
        // Null until the program has made its application object, so callers have to expect a null
        // frame.
        CQuorbit2000App* app = CQuorbit2000App::Get();
        return app ? app->GetMainFrame() : nullptr;
    }

    // A popup is tested for first, as Choose does, since it lies on top of a dialog that may be
    // active at the same time. The prefix records the role, so a replay finds the window by role
    // and class and not by an address.
    QString RootName(QWidget* top) const
    {
        const QString cls = QString::fromLatin1(top->metaObject()->className());
        if (top == QApplication::activePopupWidget())
            return QStringLiteral("popup:") + cls;
        if (top == QApplication::activeModalWidget())
            return QStringLiteral("modal:") + cls;
        if (top == Frame())
            return QStringLiteral("main");
        // RootOf has no case for this prefix, so a path that starts with it resolves to nothing.
        return QStringLiteral("window:") + cls;
    }

    // Climbs to the window and puts the segments in front as it goes. The second unnamed push
    // button directly in an active QDialog gives "modal:QDialog/QPushButton#1".
    std::string PathOf(QWidget* w) const
    {
        QStringList parts;
        QWidget* at = w;
        while (at && !at->isWindow()) {
            parts.prepend(Segment(at));
            at = at->parentWidget();
        }
        if (!at)
            return {};
        parts.prepend(RootName(at));
        return parts.join(QLatin1Char('/')).toStdString();
    }

    // The class has to match as well as the role, so a step meant for one dialog is not sent to
    // another kind that happens to be up.
    QWidget* RootOf(const QString& name) const
    {
        if (name == QStringLiteral("main"))
            return Frame();
        auto classOf = [](QWidget* w) { return QString::fromLatin1(w->metaObject()->className()); };
        if (name.startsWith(QStringLiteral("popup:"))) {
            QWidget* popup = QApplication::activePopupWidget();
            // Both prefixes, "popup:" and "modal:", are six characters long, hence the 6 here and
            // below.
            return popup && classOf(popup) == name.mid(6) ? popup : nullptr;
        }
        if (name.startsWith(QStringLiteral("modal:"))) {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && classOf(modal) == name.mid(6) ? modal : nullptr;
        }
        return nullptr;
    }

    // The inverse of PathOf: starts at the root and takes the n-th child with the wanted key at
    // each segment. Null if a segment has no match.
    QWidget* Resolve(const std::string& path) const
    {
        const QStringList parts = QString::fromStdString(path).split(QLatin1Char('/'));
        QWidget* at = RootOf(parts.value(0));
        for (int i = 1; at && i < parts.size(); ++i) {
            // The last '#' divides the name from the number, as an object name may contain one
            // itself.
            const int hash = parts[i].lastIndexOf(QLatin1Char('#'));
            const QString key = parts[i].left(hash);
            const int wanted = parts[i].mid(hash + 1).toInt();
            QWidget* found = nullptr;
            int n = 0;
            for (QObject* o : at->children()) {
                if (!o->isWidgetType() || Key(o) != key)
                    continue;
                // Counts the children with this key from zero, as Segment does, so "#0" is the
                // first of them.
                if (n++ == wanted) {
                    found = static_cast<QWidget*>(o);
                    break;
                }
            }
            at = found;
        }
        // A hidden or disabled widget counts as not there. A replay therefore waits until a button
        // is enabled, as a user would.
        if (at && (!at->isVisible() || !at->isEnabled()))
            return nullptr;
        return at;
    }

    // Used by replays, which ask before each step whether its target is there yet. A random step
    // is built from what is up at the moment and needs no such test.
    bool Resolvable(const Step& step) const
    {
        // The action of a menu item could be triggered from code even beneath a dialog; a user
        // could not reach it there, so the step waits until no dialog or popup is up.
        if (step.action == "menu")
            return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && MenuItemAt(step.args);
        if (step.action == "mdi")
            return Frame() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
        if (step.action == "menuitem")
            return qobject_cast<QMenu*>(Resolve(step.path)) != nullptr;
        if (step.action == "connect") {
            // Once the device search has listed the entry.
            auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(Resolve(step.path));
            QTreeWidget* list = sheet ? sheet->DevicesPage().List() : nullptr;
            // The rows come in as the search finds devices, so the step is retried tick by tick
            // until its entry is among them. Without a sheet the list is null and the loop does
            // not start.
            for (int row = 0; list && row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(0).toStdString() == Arg(step, 0))
                    return true;
            return false;
        }
        return Resolve(step.path) != nullptr;
    }

    // ---- the temporary exclusions ----
    // Shapes of faults known and being mended elsewhere; the walk steps
    // around them until the mends are in, so that it finds others.
    // Notes in the log, once a walk, that a temporary exclusion held.
    void Excluded(const std::string& name)
    {
        if (excludedNoted_.insert(name).second)
            WriteLog("note: excluded " + name);
    }
    bool TraceWindowOpen() const
    {
        if (CMainFrame* frame = Frame())
            if (auto* area = frame->findChild<QMdiArea*>())
                for (QMdiSubWindow* sub : area->subWindowList())
                    if (sub->windowTitle().contains(QStringLiteral("Trace")))
                        return true;
        return false;
    }
    // Takes captions as Caption gives them, without ampersands and shortcuts. Only the first and
    // last are compared, so an Exit inside a submenu of File is left out too.
    bool ExcludedMenu(const QStringList& captions) const
    {
        // No item was reached, so there is nothing to trigger.
        if (captions.isEmpty())
            return true;
        // Ends the walk: not a step of it.
        if (captions.first() == QStringLiteral("File") && captions.last() == QStringLiteral("Exit"))
            return true;
        return false;
    }

    // The text of an item as the user reads it. "Save &As\tCtrl+S" becomes "Save As". Steps store
    // this form, and each lookup of a menu item compares with it.
    static QString Caption(const QAction* a)
    {
        QString text = a->text();
        // A doubled ampersand is shown as a single one. It is parked as \x01 while the marks of
        // shortcut letters are removed, then put back: "R&&D" ends as "R&D" and not as "RD".
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        // What follows a tab is the shortcut shown beside the item, not part of its name.
        const int tab = text.indexOf(QLatin1Char('\t'));
        return tab < 0 ? text : text.left(tab);
    }

    // ---- choosing a step ----
    std::optional<Step> Choose()
    {
        // The order follows who gets the input: a popup before a dialog, a dialog before the main
        // window.
        if (QWidget* popup = QApplication::activePopupWidget())
            return ChoosePopup(popup);
        if (QWidget* modal = QApplication::activeModalWidget())
            return ChooseModal(modal);
        // With no dialog up the memory of the last one is dropped, so that a dialog object shown a
        // second time starts its step count afresh.
        modal_.clear();
        CMainFrame* frame = Frame();
        if (!frame || !frame->isVisible())
            return std::nullopt;
        // A list that just opened (a grid cell's drop list) mostly gets an entry chosen.
        if (auto* list = qobject_cast<QAbstractItemView*>(QApplication::focusWidget()))
            if (list->window() == frame && list->isVisible() && list->model() &&
                list->model()->rowCount(list->rootIndex()) > 0 && Chance(0.6)) {
                const int rows = list->model()->rowCount(list->rootIndex());
                // The path names the viewport and not the view, because DoItem clicks the viewport
                // and finds the view as its parent.
                return Step{"item", PathOf(list->viewport()), {std::to_string(Uniform(0, rows - 1)), "0", "click"}};
            }
        // These weights add up to 100 and can be read as percentages. A change to one shifts the
        // share of the others.
        return PickWeighted({
            {20, [this] { return ChooseMainMenu(); }},
            {3, [this, frame] { return ChooseMenuBar(frame); }},
            {10, [this, frame] { return ChooseKey(frame); }},
            {5, [this, frame] { return ChooseMdi(frame); }},
            {62, [this, frame] { return ChooseWidget(frame); }},
        });
    }

    // Picks a menu item or a list entry, and in any other popup presses Escape, so a popup does
    // not hold up the walk for long.
    std::optional<Step> ChoosePopup(QWidget* popup)
    {
        const std::string root = PathOf(popup);
        if (Chance(0.1))
            return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            // Lets the program bring its items up to date before their enabled state is read.
            emit menu->aboutToShow();
            std::vector<QAction*> items;
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                    items.push_back(a);
            if (items.empty())
                return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
            // The list is not empty here, as Pick requires. If Exit is drawn the menu is closed
            // with Escape instead, so the walk goes on.
            QAction* a = Pick(items);
            if (a->text() == QStringLiteral("E&xit") || Caption(a) == QStringLiteral("Exit"))
                return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
            return Step{"menuitem", root, {Caption(a).toStdString()}};
        }
        // The popup may be the list itself or a frame around one, as with a combo box, so the view
        // is looked for in it as well.
        auto* view = qobject_cast<QAbstractItemView*>(popup);
        if (!view)
            view = popup->findChild<QAbstractItemView*>();
        if (view)
            if (view->model() && view->model()->rowCount() > 0)
                return Step{"item", PathOf(view->viewport()),
                            {std::to_string(Uniform(0, view->model()->rowCount() - 1)), "0", "click"}};
        return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
    }

    // The push buttons a user could press, at whatever depth in the dialog. ChooseModal steps
    // through this list by position when it tries to close a dialog.
    std::vector<QAbstractButton*> Buttons(QWidget* in) const
    {
        std::vector<QAbstractButton*> buttons;
        for (QPushButton* b : in->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled())
                buttons.push_back(b);
        return buttons;
    }

    // Plays in a dialog for up to 150 turns and then sets about closing it. Dialogs that need a
    // certain answer for the walk to get on are handled before the random part.
    std::optional<Step> ChooseModal(QWidget* modal)
    {
        const std::string root = PathOf(modal);
        // A dialog that opens on top takes over these counters, so on coming back the one beneath
        // starts again from zero.
        if (modal_ != modal) {
            modal_ = modal;
            modalSteps_ = 0;
            closing_ = -1;
        }
        // Turns are counted, including those that yield no step, such as waiting for the device
        // search.
        ++modalSteps_;
        // A dialog up for long is closed: Escape, then each of its buttons;
        // one that none of them closes is a fault.
        if (modalSteps_ > 150) {
            // Read again at each turn, since pressing one button may enable, disable or remove
            // others.
            const std::vector<QAbstractButton*> buttons = Buttons(modal);
            ++closing_;
            if (closing_ == 0)
                return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
            // Stage 0 was Escape, so stage 1 presses button 0, stage 2 button 1 and so on.
            if (closing_ <= static_cast<int>(buttons.size()))
                return Step{"click", PathOf(buttons[static_cast<std::size_t>(closing_ - 1)]), {"500", "500", "1", "0"}};
            // After the last button the dialog has 40 more turns to go. With three buttons, stage
            // 0 is Escape, 1 to 3 are the buttons, 4 to 43 wait and 44 is the fault.
            if (closing_ > static_cast<int>(buttons.size()) + 40)
                Fail("dialog-cannot-close", root + " \"" + modal->windowTitle().toStdString() +
                                                "\" stays open after Escape and each of its buttons");
            return std::nullopt;
        }
        // Nine times in ten the board is connected at once; otherwise the sheet gets random steps
        // like other dialogs, so its other controls are used too.
        if (auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(modal))
            if (options_.board != "none" && Chance(0.9)) {
                // "host" has an entry of its own in the list. The other boards all go through the
                // simulator entry, and the bus is chosen later, in the simulator's settings
                // dialog.
                const QString entry = options_.board == "host" ? QStringLiteral("Host exerciser (127.0.0.1)")
                                                               : QStringLiteral("Simulator (127.0.0.1)");
                QTreeWidget* list = sheet->DevicesPage().List();
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    if (list->topLevelItem(row)->text(0) == entry)
                        return Step{"connect", root, {entry.toStdString()}};
                return std::nullopt;   // the device search is still running
            }
        if (qobject_cast<CSimulatorSettingsDialog*>(modal) && Chance(0.9)) {
            // PCIe is what a board gets that none of the names below match.
            int bus = CSimulatorSettingsDialog::kPcie;
            if (options_.board == "pci") bus = CSimulatorSettingsDialog::kPci;
            if (options_.board == "pcix") bus = CSimulatorSettingsDialog::kPciX;
            if (options_.board == "vme") bus = CSimulatorSettingsDialog::kVme;
            return Step{"simbus", root, {std::to_string(bus)}};
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (Chance(0.15))
                return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
            return Step{"file", root, {ChooseFilePath(dialog)}};
        }
        // A message box has little but its buttons, so it is answered at once; another dialog gets
        // a button in one turn of four and random steps in the rest.
        const bool box = qobject_cast<QMessageBox*>(modal) != nullptr;
        if (box || Chance(0.25)) {
            const std::vector<QAbstractButton*> buttons = Buttons(modal);
            // Escape is pressed in one case of five even with buttons there, since closing a
            // dialog that way may take another path than its Cancel button.
            if (buttons.empty() || Chance(0.2))
                return Step{"key", root, {std::to_string(Qt::Key_Escape), "0"}};
            return Step{"click", PathOf(Pick(buttons)), {"500", "500", "1", "0"}};
        }
        return PickWeighted({
            {8, [this, modal] { return ChooseKey(modal); }},
            {80, [this, modal] { return ChooseWidget(modal); }},
        });
    }

    // Gives a name with the "$FILES" or "$PROGRAM" prefix, which Expand turns into a real path
    // when the step is carried out.
    std::string ChooseFilePath(QFileDialog* dialog)
    {
        const bool save = dialog->acceptMode() == QFileDialog::AcceptSave;
        const std::string name = "walk" + std::to_string(Uniform(0, 9));
        std::vector<std::string> saved;
        std::error_code ec;
        // Collects files that earlier steps saved, so that they can be opened again. If the folder
        // cannot be read the list just stays empty.
        for (const auto& e : fs::directory_iterator(files_, ec))
            if (e.is_regular_file())
                saved.push_back("$FILES/" + e.path().filename().string());
        // A directory is read in no fixed order; sorted, the same random number picks the same
        // file.
        std::sort(saved.begin(), saved.end());
        // Of 100 draws when saving, 60 are good names, 15 lie in a missing folder, 15 in the
        // read-only one and 10 are too long. When opening, it is 55 samples, 20 saved files, 10
        // missing files, 7 missing folders and 8 the folder itself.
        const int pick = Uniform(0, 99);
        if (save) {
            if (pick < 60) return std::string("$FILES/") + name;
            if (pick < 75) return std::string("$FILES/") + "no such folder/" + name;
            if (pick < 90) return std::string("$FILES/") + "readonly/" + name;
            // 300 characters are more than the 255 bytes that common file systems allow for one
            // name.
            return std::string("$FILES/") + std::string(300, 'n');
        }
        // With no samples such a draw falls through to the saved files, and with none of those
        // either to the missing file, so a path always comes out.
        if (pick < 55 && !samples_.empty()) return Pick(samples_);
        if (pick < 75 && !saved.empty()) return Pick(saved);
        if (pick < 85) return std::string("$FILES/") + "missing.trc";
        if (pick < 92) return std::string("$FILES/") + "no such folder/" + name;
        return "$FILES";   // a folder: the dialog goes into it
    }

    // Descends from the menu bar, picking one item at each level, until it reaches one without a
    // submenu. Choose calls it only when the main window exists.
    std::optional<Step> ChooseMainMenu()
    {
        CMainFrame* frame = Frame();
        QList<QAction*> level = frame->menuBar()->actions();
        QStringList captions;
        // At most six levels. A path cut off at a submenu is no item, and MenuItemAt would not
        // accept it.
        for (int depth = 0; depth < 6; ++depth) {
            std::vector<QAction*> items;
            for (QAction* a : level) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                    continue;
                // An item listed twice is drawn twice as often: with eight menus, File comes up in
                // 2 of 9 draws and not in 1 of 8.
                items.push_back(a);
                // The file menu twice: it opens the documents.
                if (depth == 0 && Caption(a) == QStringLiteral("File"))
                    items.push_back(a);
            }
            if (items.empty())
                return std::nullopt;
            QAction* a = Pick(items);
            captions << Caption(a);
            QMenu* menu = a->menu();
            if (!menu)
                break;
            // The program may fill or update a submenu when it is about to show, so the signal has
            // to come before its actions are read.
            emit menu->aboutToShow();
            level = menu->actions();
        }
        if (ExcludedMenu(captions))
            return std::nullopt;
        std::vector<std::string> args;
        for (const QString& c : captions)
            args.push_back(c.toStdString());
        // The whole path of captions is the argument, so that MenuItemAt can follow it again.
        return Step{"menu", "main", args};
    }

    // Just opens a menu with a click on the bar; the next steps then find it as the active popup
    // and go on in ChoosePopup. ChooseMainMenu takes the other way and triggers the item directly.
    std::optional<Step> ChooseMenuBar(CMainFrame* frame)
    {
        std::vector<QAction*> items;
        for (QAction* a : frame->menuBar()->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                items.push_back(a);
        if (items.empty())
            return std::nullopt;
        return Step{"menubar", PathOf(frame->menuBar()), {Caption(Pick(items)).toStdString()}};
    }

    // Of 100 draws 30 are function keys, 25 Ctrl with a letter, 15 Alt with a letter, and 30 come
    // from the list of editing and cursor keys.
    std::optional<Step> ChooseKey(QWidget* top)
    {
        // Keys go to the widget with the focus if it belongs to this window, otherwise to the
        // window itself.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != top)
            target = top;
        static const std::vector<int> keys{Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_Tab,
                                           Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                           Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                                           Qt::Key_Space, Qt::Key_Insert, Qt::Key_Backspace};
        int key = 0;
        int mods = 0;
        const int kind = Uniform(0, 99);
        if (kind < 30) {
            // The key codes of F1 to F12 follow one another, as those of A to Z do below, so an
            // offset picks one.
            key = Qt::Key_F1 + Uniform(0, 11);
            if (Chance(0.3)) mods = Chance(0.5) ? Qt::ShiftModifier : Qt::ControlModifier;
        } else if (kind < 55) {
            key = Qt::Key_A + Uniform(0, 25);
            mods = Qt::ControlModifier;
            if (Chance(0.15)) mods |= Qt::ShiftModifier;
        } else if (kind < 70) {
            key = Qt::Key_A + Uniform(0, 25);
            mods = Qt::AltModifier;
        } else {
            key = Pick(keys);
            if (Chance(0.15)) mods = Qt::ControlModifier;
        }
        // Ctrl+Q and Alt+F4 end the program, not a step of the walk.
        if ((key == Qt::Key_Q && mods == Qt::ControlModifier) || (key == Qt::Key_F4 && (mods & Qt::AltModifier)))
            return std::nullopt;
        return Step{"key", PathOf(target), {std::to_string(key), std::to_string(mods)}};
    }

    // Acts on the document windows as a whole. A window is named by its position in the area's
    // list, which DoMdi reads in the same order.
    std::optional<Step> ChooseMdi(CMainFrame* frame)
    {
        auto* area = frame->findChild<QMdiArea*>();
        if (!area)
            return std::nullopt;
        const QList<QMdiSubWindow*> windows = area->subWindowList();
        static const std::vector<std::string> ops{"activate", "maximize", "minimize", "normal", "close", "cascade", "tile"};
        const std::string op = Pick(ops);
        // Without documents only cascade and tile make sense, as they need no window of their own.
        if (windows.isEmpty() && op != "cascade" && op != "tile")
            return std::nullopt;
        // cascade and tile ignore the index; 0 just fills the place when there are no windows.
        const int index = windows.isEmpty() ? 0 : Uniform(0, static_cast<int>(windows.size()) - 1);
        if (op == "close" && windows[index]->windowTitle().contains(QStringLiteral("Trace")) && Chance(0.5))
            return std::nullopt;
        return Step{"mdi", "main", {op, std::to_string(index)}};
    }

    // The widgets a user can reach in a window: visible, enabled, with room.
    void Collect(QWidget* w, std::vector<QWidget*>& out) const
    {
        // A widget goes into the list before its children, and containers count like controls: a
        // panel with nine buttons adds ten entries.
        for (QObject* o : w->children()) {
            if (!o->isWidgetType())
                continue;
            auto* child = static_cast<QWidget*>(o);
            // Leaving out a widget leaves out all it contains as well. Child windows such as
            // dialogs are chosen through the popup and modal paths.
            if (child->isWindow() || !child->isVisible() || !child->isEnabled() || child->width() <= 1 ||
                child->height() <= 1)
                continue;
            if (qobject_cast<QMenuBar*>(child))
                continue;
            out.push_back(child);
            Collect(child, out);
        }
    }

    // Each widget collected has the same chance, so a window full of small controls is mostly
    // walked through those controls.
    std::optional<Step> ChooseWidget(QWidget* top)
    {
        std::vector<QWidget*> widgets;
        QWidget* from = top;
        // Mostly inside the active document window.
        if (top == Frame() && Chance(0.6))
            if (auto* area = top->findChild<QMdiArea*>())
                if (QMdiSubWindow* active = area->activeSubWindow(); active && active->isVisible())
                    from = active;
        Collect(from, widgets);
        if (widgets.empty())
            return std::nullopt;
        return ChooseAction(Pick(widgets));
    }

    // A position in thousandths of the widget's width or height, not in pixels, so that a replay
    // still hits about the same spot if the widget has another size.
    std::string Fraction() { return std::to_string(Uniform(0, 999)); }

    // Values around the limits of number fields: 2147483647 and 2147483648 on either side of the
    // signed 32-bit limit, 4294967295 and 4294967296 for unsigned 32 bits, and the pair of 20
    // digits for 64. The rest tries wrong forms, very long text, other scripts and format marks.
    const std::vector<std::string>& Texts()
    {
        static const std::vector<std::string> texts{
            "", "7", "x", "abc", "0", "-1", "0x", "0xFFFFFFFF", "FFFFFFFF", "2147483647", "2147483648",
            "4294967295", "4294967296", "18446744073709551615", "18446744073709551616",
            "99999999999999999999999", std::string(300, 'A'), "Grüße ☃ 日本語 Ω", "%s%n%x", "..", "/", " ",
            "1.5", "1e9", "1,5", "*", "?", "10:20", "0b101"};
        return texts;
    }

    // Expects the widget that takes the text. For combo boxes the caller passes the line edit
    // inside, so the path leads there.
    Step TypeStep(QWidget* w)
    {
        static const std::vector<std::string> ends{"none", "enter", "tab", "escape"};
        return Step{"type", PathOf(w), {Pick(Texts()), Pick(ends)}};
    }

    // Of 100 draws 35 are clicks, 20 double clicks, 15 right clicks, 12 drags and 18 turns of the
    // wheel.
    std::optional<Step> MouseStep(QWidget* w)
    {
        const std::string path = PathOf(w);
        const int kind = Uniform(0, 99);
        const std::string mods = std::to_string(Chance(0.15) ? (Chance(0.5) ? Qt::ControlModifier : Qt::ShiftModifier) : 0);
        // The elements of a braced list are evaluated from left to right, so the draws for x and y
        // keep their order for a given seed.
        if (kind < 35) return Step{"click", path, {Fraction(), Fraction(), "1", mods}};
        if (kind < 55) return Step{"dclick", path, {Fraction(), Fraction(), mods}};
        if (kind < 70) return Step{"click", path, {Fraction(), Fraction(), "2", mods}};
        if (kind < 82) return Step{"drag", path, {Fraction(), Fraction(), Fraction(), Fraction(), mods}};
        // 120 is one notch of a usual wheel in Qt's units, so this is one to three notches up or
        // down.
        const int delta = (Chance(0.5) ? 120 : -120) * Uniform(1, 3);
        return Step{"wheel", path, {Fraction(), Fraction(), std::to_string(delta),
                                    std::to_string(Chance(0.4) ? Qt::ControlModifier : 0)}};
    }

    // The kind of widget decides what is likely to do something; the tests run from the particular
    // to the general, and what none of them knows gets the mouse or text.
    std::optional<Step> ChooseAction(QWidget* w)
    {
        const std::string path = PathOf(w);
        if (path.empty())
            return std::nullopt;
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            if (tabs->count() == 0)
                return std::nullopt;
            if (Chance(0.8))
                return Step{"tab", path, {std::to_string(Uniform(0, tabs->count() - 1))}};
            return MouseStep(w);
        }
        if (qobject_cast<QAbstractButton*>(w)) {
            if (Chance(0.9))
                return Step{"click", path, {"500", "500", "1", "0"}};
            return MouseStep(w);
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable() && Chance(0.4))
                if (QLineEdit* edit = combo->lineEdit())
                    return TypeStep(edit);
            // Changes the entry without opening the list, which takes another path through the
            // program than choosing from the list does.
            if (combo->count() > 0 && Chance(0.3))
                return Step{"key", path, {std::to_string(Chance(0.5) ? Qt::Key_Down : Qt::Key_Up), "0"}};
            return Step{"click", path, {"500", "500", "1", "0"}};   // its list opens
        }
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            static const std::vector<std::string> ends{"min", "max", "past-max", "past-min"};
            // These two classes give their limits, which DoSpinEnd needs. Other spin boxes get
            // text typed into their line edit.
            if (qobject_cast<QSpinBox*>(spin) || qobject_cast<QDoubleSpinBox*>(spin))
                if (Chance(0.7))
                    return Step{"spinend", path, {Pick(ends)}};
            if (QLineEdit* edit = spin->findChild<QLineEdit*>())
                return TypeStep(edit);
            return std::nullopt;
        }
        if (qobject_cast<QAbstractSlider*>(w)) {
            if (Chance(0.6))
                return Step{"key", path, {std::to_string(Chance(0.5) ? Qt::Key_Home : Qt::Key_End), "0"}};
            return MouseStep(w);
        }
        if (qobject_cast<QLineEdit*>(w)) {
            if (Chance(0.8))
                return TypeStep(w);
            return MouseStep(w);
        }
        // Item views take the mouse on their viewport, so it is the viewport that is picked and
        // its parent that is asked for the model.
        if (auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget()); view && view->viewport() == w) {
            if (view->model() && view->model()->rowCount(view->rootIndex()) > 0 && Chance(0.6)) {
                static const std::vector<std::string> how{"click", "click", "dclick", "rclick", "check"};
                const int rows = view->model()->rowCount(view->rootIndex());
                // At least 1, so that a model with rows but no columns does not lead to Uniform(0,
                // -1).
                const int cols = std::max(1, view->model()->columnCount(view->rootIndex()));
                return Step{"item", path, {std::to_string(Uniform(0, rows - 1)), std::to_string(Uniform(0, cols - 1)), Pick(how)}};
            }
        }
        if (qobject_cast<QHeaderView*>(w))
            return MouseStep(w);
        // Text views, grids, trace views, charts, waveforms, meters, state
        // diagrams: the mouse, the wheel, and text typed into them.
        const bool text = qobject_cast<QTextEdit*>(w->parentWidget()) || qobject_cast<QPlainTextEdit*>(w->parentWidget());
        // The widget picked is the viewport of a text view when its parent is one. There typing
        // makes up half the steps; elsewhere it is 12 in 100.
        if (Chance(text ? 0.5 : 0.12))
            return TypeStep(w);
        return MouseStep(w);
    }

    // ---- doing a step ----
    static std::string Arg(const Step& step, std::size_t i) { return i < step.args.size() ? step.args[i] : std::string(); }
    // The arguments of a step are text and may come from a file. A missing one, one that is no
    // number or one beyond the range of int gives the fallback.
    static int Int(const Step& step, std::size_t i, int fallback = 0)
    {
        if (i >= step.args.size())
            return fallback;
        try {
            return std::stoi(step.args[i]);
        } catch (const std::exception&) {
            return fallback;
        }
    }
    // Turns thousandths into a point inside the widget. At width 200, 500 gives 100 and 999 gives
    // 199; 1000 would give 200 and is cut to 199. The inner max keeps the upper bound from
    // dropping below zero for an empty widget.
    static QPoint At(QWidget* w, int fx, int fy)
    {
        return QPoint(std::clamp(w->width() * fx / 1000, 0, std::max(0, w->width() - 1)),
                      std::clamp(w->height() * fy / 1000, 0, std::max(0, w->height() - 1)));
    }

    // Carries out one step of either source. The events are sent directly to the widget, so its
    // handlers, and the modal loops they start, run within this call.
    void Execute(const Step& step)
    {
        const std::string& a = step.action;
        // These two act through the menus or the MDI area and do not use the step's path.
        if (a == "menu") return DoMenu(step);
        if (a == "mdi") return DoMdi(step);
        QWidget* w = Resolve(step.path);
        if (!w) {
            WriteLog("missing " + step.path);
            return;
        }
        // An event can make the program delete the widget. The guard turns null then, and is asked
        // before each further event of the same step.
        QPointer<QWidget> guard(w);
        if (a == "click") {
            // An argument of 2 means the right button, anything else the left one.
            const Qt::MouseButton button = Int(step, 2, 1) == 2 ? Qt::RightButton : Qt::LeftButton;
            const QPoint at = At(w, Int(step, 0, 500), Int(step, 1, 500));
            const auto mods = Qt::KeyboardModifiers(Int(step, 3));
            QTest::mousePress(w, button, mods, at);
            if (guard)
                QTest::mouseRelease(w, button, mods, at);
            // A right click also asks for the context menu, as the window system does.
            if (guard && button == Qt::RightButton) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at), mods);
                QApplication::sendEvent(w, &menu);
            }
        } else if (a == "dclick") {
            DoubleClick(w, At(w, Int(step, 0), Int(step, 1)), Qt::KeyboardModifiers(Int(step, 2)));
        } else if (a == "drag") {
            const auto mods = Qt::KeyboardModifiers(Int(step, 4));
            const QPoint from = At(w, Int(step, 0), Int(step, 1));
            const QPoint to = At(w, Int(step, 2), Int(step, 3));
            QTest::mousePress(w, Qt::LeftButton, mods, from);
            // Four moves at a quarter, a half, three quarters and the whole of the way; for a drag
            // from 0 to 100 that is 25, 50, 75 and 100. Several moves are needed because programs
            // tell a drag from a click by the distance covered.
            for (int i = 1; guard && i <= 4; ++i) {
                const QPoint p = from + (to - from) * i / 4;
                // In a move no button changes, hence NoButton, while the left one is held down,
                // which drag handlers look at.
                QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
                QApplication::sendEvent(w, &move);
            }
            if (guard)
                QTest::mouseRelease(w, Qt::LeftButton, mods, to);
        } else if (a == "wheel") {
            const QPoint at = At(w, Int(step, 0), Int(step, 1));
            // The pixel delta stays empty and the angle delta carries the turn, as with a plain
            // mouse wheel.
            QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, Int(step, 2, 120)), Qt::NoButton,
                              Qt::KeyboardModifiers(Int(step, 3)), Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &wheel);
        } else if (a == "key") {
            QTest::keyClick(w, Qt::Key(Int(step, 0)), Qt::KeyboardModifiers(Int(step, 1)));
        } else if (a == "type") {
            DoType(w, step);
        } else if (a == "tab") {
            auto* tabs = qobject_cast<QTabBar*>(w);
            const int index = Int(step, 0);
            // In a replay the bar may have fewer tabs than when the step was chosen; then nothing
            // is clicked.
            if (tabs && index < tabs->count())
                QTest::mouseClick(w, Qt::LeftButton, {}, tabs->tabRect(index).center());
        } else if (a == "item") {
            DoItem(w, step);
        } else if (a == "menuitem") {
            DoMenuItem(qobject_cast<QMenu*>(w), step);
        } else if (a == "menubar") {
            auto* bar = qobject_cast<QMenuBar*>(w);
            for (QAction* item : bar ? bar->actions() : QList<QAction*>())
                if (Caption(item).toStdString() == Arg(step, 0)) {
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
                    break;
                }
        } else if (a == "spinend") {
            DoSpinEnd(w, step);
        } else if (a == "connect") {
            DoConnect(w, step);
        } else if (a == "simbus") {
            auto* dialog = qobject_cast<CSimulatorSettingsDialog*>(w);
            const int bus = Int(step, 0, CSimulatorSettingsDialog::kPcie);
            if (!dialog || bus < 0 || bus > 3)
                return;
            // A radio button takes a click on its mark or text, and the widget may be wider than
            // both, so the click goes 6 px from the left edge and not to the centre.
            if (QRadioButton* radio = dialog->Button(bus); radio && radio->isVisible() && radio->isEnabled())
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            if (auto* simulate = dialog->findChild<QPushButton*>(QStringLiteral("Simulate")))
                QTest::mouseClick(simulate, Qt::LeftButton);
        } else if (a == "file") {
            // The object name of the name field in Qt's own file dialog. A native dialog would
            // have no such widget, which is why RunWalk turns those off.
            auto* edit = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit)
                return;
            // Put in whole and not typed key by key; Return then accepts the dialog as a user
            // would.
            edit->setText(QString::fromStdString(Expand(Arg(step, 0))));
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            WriteLog("unknown action " + a);
        }
    }

    // Press, release, double click, release, as the window system sends
    // them; the widget may go at any of them.
    static void DoubleClick(QWidget* w, QPoint at, Qt::KeyboardModifiers mods)
    {
        // The guard is asked before each of the later events, since the first press alone may
        // close the widget.
        QPointer<QWidget> guard(w);
        QTest::mousePress(w, Qt::LeftButton, mods, at);
        if (guard)
            QTest::mouseRelease(w, Qt::LeftButton, mods, at);
        if (guard) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
            QApplication::sendEvent(w, &twice);
        }
        if (guard) {
            QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
            QApplication::sendEvent(w, &up);
        }
    }

    // Typed a character at a time: a key may close the widget.
    static void TypeText(QWidget* w, const QString& text)
    {
        QPointer<QWidget> guard(w);
        for (const QChar c : text) {
            if (!guard)
                return;
            // Printable ASCII has keys that QTest can press, so a program that looks at key codes
            // sees the right ones. 'ü' is 0xFC and takes the way below.
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
                QTest::keyClicks(w, QString(c));
                continue;
            }
            // A character of no key of its own, as an input method sends it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            if (!guard)
                return;
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }

    // A path of a step: "$FILES" the walk's folder for files, "$PROGRAM"
    // its program folder, so that a replay finds them in its own walk.
    std::string Expand(const std::string& path) const
    {
        // "$FILES" is six characters and the slash after it is kept: "$FILES/walk3" becomes the
        // files folder followed by "/walk3".
        if (path.rfind("$FILES", 0) == 0)
            return files_ + path.substr(6);
        // Nine characters, slash included, since the folder set from PrivateProgramFolder already
        // ends in one.
        if (path.rfind("$PROGRAM/", 0) == 0)
            return plat::ProgramFolder() + path.substr(9);
        return path;
    }

    // Replaces what the widget holds: focus, select everything, type, and then one closing key.
    void DoType(QWidget* w, const Step& step)
    {
        QPointer<QWidget> guard(w);
        w->setFocus(Qt::OtherFocusReason);
        // Selects the old content, so the first character typed takes its place.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (!guard)
            return;
        const QString text = QString::fromStdString(Arg(step, 0));
        // With no text to type nothing would replace the selection, so Delete empties the field.
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
        else
            TypeText(w, text);
        if (!guard)
            return;
        // "none", or no argument at all, leaves the text typed but not confirmed.
        const std::string end = Arg(step, 1);
        if (end == "enter") QTest::keyClick(w, Qt::Key_Return);
        else if (end == "tab") QTest::keyClick(w, Qt::Key_Tab);
        else if (end == "escape") QTest::keyClick(w, Qt::Key_Escape);
    }

    // Types a limit, or a value just outside it, and confirms with Return, so that the spin box
    // and the program's handlers both deal with it. An end that is not named here counts as
    // "past-min".
    void DoSpinEnd(QWidget* w, const Step& step)
    {
        QString text;
        const std::string end = Arg(step, 0);
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // Worked out in long long: a spin box whose maximum is 2147483647 gives 2147483648,
            // which int could not hold.
            const long long value = end == "min" ? spin->minimum() : end == "max" ? spin->maximum()
                                  : end == "past-max" ? static_cast<long long>(spin->maximum()) + 1
                                                      : static_cast<long long>(spin->minimum()) - 1;
            text = QString::number(value);
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
            const double value = end == "min" ? spin->minimum() : end == "max" ? spin->maximum()
                               : end == "past-max" ? spin->maximum() + 1 : spin->minimum() - 1;
            // Written with as many decimals as the box shows: with a maximum of 99.99 and two
            // decimals, one past it is typed as "100.99".
            text = QString::number(value, 'f', spin->decimals());
        } else {
            return;
        }
        QPointer<QWidget> guard(w);
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (guard)
            TypeText(w, text);
        if (guard)
            QTest::keyClick(w, Qt::Key_Return);
    }

    void DoItem(QWidget* viewport, const Step& step)
    {
        auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
        if (!view || !view->model())
            return;
        // In a replay the list may be shorter than it was; the index is then invalid and the step
        // does nothing.
        const QModelIndex index = view->model()->index(Int(step, 0), Int(step, 1), view->rootIndex());
        if (!index.isValid())
            return;
        // Has to come before the rectangle is read, because that is relative to the viewport and
        // changes with scrolling.
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        // An item that is not shown, such as one in a hidden column, has no rectangle to click.
        if (rect.isEmpty())
            return;
        const std::string how = Arg(step, 2);
        if (how == "dclick") {
            DoubleClick(viewport, rect.center(), {});
        } else if (how == "rclick") {
            QTest::mouseClick(viewport, Qt::RightButton, {}, rect.center());
            if (view) {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, rect.center(), viewport->mapToGlobal(rect.center()));
                QApplication::sendEvent(viewport, &menu);
            }
        } else if (how == "check") {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
            if (view && view->model() && (index.flags() & Qt::ItemIsUserCheckable)) {
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                view->model()->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
        } else {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
        }
    }

    void DoMenuItem(QMenu* menu, const Step& step)
    {
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || Caption(a).toStdString() != Arg(step, 0))
                continue;
            // The item is there but cannot be chosen now; it is not clicked, and no later item
            // with the same caption is looked for.
            if (!a->isEnabled())
                return;
            const QRect rect = menu->actionGeometry(a);
            // A click opens the submenu, which is then the active popup for the next step.
            if (a->menu()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, rect.center());
            } else if (rect.isValid()) {
                QTest::mouseMove(menu, rect.center());
                QTest::mouseClick(menu, Qt::LeftButton, {}, rect.center());
            } else {
                // Without a rectangle there is no place to click, so the action is triggered
                // directly.
                a->trigger();
            }
            return;
        }
    }

    // The enabled item of the main menu at this path of captions, its menus
    // opened on the way (which updates their items); null without one.
    QAction* MenuItemAt(const std::vector<std::string>& captions) const
    {
        CMainFrame* frame = Frame();
        if (!frame || captions.empty())
            return nullptr;
        QList<QAction*> level = frame->menuBar()->actions();
        for (std::size_t i = 0; i < captions.size(); ++i) {
            QAction* found = nullptr;
            // The first visible item with the caption is the one that counts. If it is disabled
            // the result is null, even if a later one of the same name is enabled.
            for (QAction* a : level)
                if (!a->isSeparator() && a->isVisible() && Caption(a).toStdString() == captions[i]) {
                    found = a;
                    break;
                }
            if (!found || !found->isEnabled())
                return nullptr;
            QMenu* menu = found->menu();
            // The last caption has to be an item and the ones before it menus; a path that stops
            // at a submenu, or goes on past an item, gives null.
            if (i + 1 == captions.size())
                return menu ? nullptr : found;
            if (!menu)
                return nullptr;
            emit menu->aboutToShow();
            level = menu->actions();
        }
        return nullptr;
    }

    // trigger returns only when the program has dealt with the item; if that runs a dialog, the
    // following steps come from the dialog's loop while this call waits.
    void DoMenu(const Step& step)
    {
        if (QAction* item = MenuItemAt(step.args))
            item->trigger();
        else
            WriteLog("missing menu item " + (step.args.empty() ? std::string() : step.args.back()));
    }

    void DoMdi(const Step& step)
    {
        CMainFrame* frame = Frame();
        auto* area = frame ? frame->findChild<QMdiArea*>() : nullptr;
        if (!area)
            return;
        const std::string op = Arg(step, 0);
        if (op == "cascade") return area->cascadeSubWindows();
        if (op == "tile") return area->tileSubWindows();
        // The position was taken at the time of the choice, so it is checked against the windows
        // there are now.
        const QList<QMdiSubWindow*> windows = area->subWindowList();
        const int index = Int(step, 1);
        if (index < 0 || index >= windows.size())
            return;
        QMdiSubWindow* sub = windows[index];
        if (op == "activate") area->setActiveSubWindow(sub);
        else if (op == "maximize") sub->showMaximized();
        else if (op == "minimize") sub->showMinimized();
        else if (op == "normal") sub->showNormal();
        else if (op == "close") sub->close();
    }

    // Checks the wanted entry, unchecks the others and presses OK. The callers have seen the entry
    // in the list before, through ChooseModal or Resolvable.
    void DoConnect(QWidget* w, const Step& step)
    {
        auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(w);
        if (!sheet)
            return;
        QTreeWidget* list = sheet->DevicesPage().List();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            // The others are unchecked on purpose, so that an entry checked earlier is not
            // connected as well.
            item->setCheckState(0, item->text(0).toStdString() == Arg(step, 0) ? Qt::Checked : Qt::Unchecked);
        }
        if (QAbstractButton* ok = sheet->OkButton())
            QTest::mouseClick(ok, Qt::LeftButton);
    }

    // The simulators' sample files and the example data of the program folder.
    void CollectSamples()
    {
        // A folder that is missing or cannot be read sets this and ends its loop, which leaves
        // fewer samples or none; ChooseFilePath copes with an empty list.
        std::error_code ec;
        for (const char* sub : {"Simulator", "Example Data"}) {
            const fs::path folder = fs::path(plat::ProgramFolder()) / sub;
            for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                if (!it->is_regular_file())
                    continue;
                const std::string ext = it->path().extension().string();
                // These kinds are not offered for opening.
                if (ext == ".so" || ext == ".bin" || ext == ".img" || ext == ".stamp")
                    continue;
                // Only files below 64 MiB, so that a step does not spend its time loading. If the
                // size cannot be read, file_size returns the largest value and the file is left
                // out.
                if (it->file_size(ec) < 64 * 1024 * 1024)
                    samples_.push_back("$PROGRAM/" + fs::relative(it->path(), plat::ProgramFolder(), ec).string());
            }
        }
        // Sorted because the folders are read in no fixed order; otherwise one seed could open
        // different files on different machines.
        std::sort(samples_.begin(), samples_.end());
    }

    WalkOptions options_;
    std::mt19937_64 random_;
    std::vector<Step> replay_;
    bool replaying_ = false;
    // The next step of the replay to run; it also moves on past steps that are skipped, unlike
    // count_.
    std::size_t next_ = 0;
    // Since when the replay's current step has been without its widget; empty while it is not
    // waiting.
    std::optional<Clock::time_point> waitingSince_;
    std::optional<Clock::time_point> settleUntil_;
    // Steps carried out so far, the Escapes at the end of a replay included.
    std::size_t count_ = 0;
    bool done_ = false;
    bool stepPending_ = false;
    Clock::time_point started_;
    QTimer timer_;
    std::thread watchdog_;
    pthread_t mainThread_{};
    // Written by the main thread and read by the watchdog, hence atomic: the steady clock's time
    // at the last tick, as a bare count.
    std::atomic<Clock::rep> heartbeat_{0};
    std::atomic<bool> armed_{false};   // from the first step: the start-up is not timed
    std::string current_;
    std::size_t currentIndex_ = 0;
    // Windows that have opened since the last check. The pointers turn null if a window is deleted
    // before its turn.
    std::vector<QPointer<QWidget>> opened_;
    // The dialog the two counters below belong to. A QPointer, so that a new dialog at the address
    // of a deleted one is not taken for it.
    QPointer<QWidget> modal_;
    int modalSteps_ = 0;
    // Progress in closing modal_. In a random walk it is a stage, -1 before closing begins, 0 for
    // Escape and then the buttons; at the end of a replay it counts ticks from 0.
    int closing_ = -1;
    std::string files_;
    std::vector<std::string> samples_;
    std::set<std::string> excludedNoted_;
};

// Opening a link or a file in another program is noted, not done.
class UrlSink : public QObject {
    Q_OBJECT
public slots:
    // RunWalk registers this by the name "open" as a string, so renaming it or taking it out of
    // the slots breaks the link at run time without a compiler error.
    void open(const QUrl& url) { WriteLog("note: would open " + url.toString().toStdString()); }
};

// Has to run before the QApplication is made, because Qt reads the platform and the folders from
// the environment when it starts. It changes the environment of the whole process, which programs
// started from it inherit.
void SetEnvironment(const std::string& folder, const std::string& board)
{
    for (const char* sub : {"/config", "/data", "/cache", "/files"})
        plat::MakeFolders(folder + sub + "/");
    plat::MakeFolders(folder + "/runtime/");
    ::chmod((folder + "/runtime").c_str(), 0700);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    ::setenv("CUPS_SERVER", (folder + "/no-printer").c_str(), 1);   // never a real printer
    // Mail and browser programs of the walk's own that do nothing: the walk
    // never starts the user's mail program or browser.
    plat::MakeFolders(folder + "/bin/");
    // Names under which the desktop's mail and browser starters are usually called. The scripts
    // take their place because their folder goes to the front of PATH.
    for (const char* tool : {"xdg-email", "xdg-open", "sensible-browser", "x-www-browser"}) {
        const std::string path = folder + "/bin/" + tool;
        plat::WriteFileAtomic(path, std::string("#!/bin/sh\nexit 0\n"));
        ::chmod(path.c_str(), 0755);
    }
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (folder + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    // The offscreen platform with a desktop's screen (its default is 800 x 800).
    const std::string screen = folder + "/screen.json";
    plat::WriteFileAtomic(screen, std::string(
        "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"Desktop\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1080,"
        " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n"));
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).c_str(), 1);
    // Ports of this walk's own: the simulators' host link and discovery.
    auto tcp = [] { return std::to_string(plat::Socket::ListenTcp(plat::kLoopback, 0, 1).LocalPort()); };
    // Port 0 asks the system for a free port, and its number is handed on through the environment,
    // so that walks running side by side do not meet on one port.
    auto udp = [] { return std::to_string(plat::Socket::BindUdp(plat::kLoopback, 0).LocalPort()); };
    ::setenv(qb::comm::kSimTcpPortVariable, tcp().c_str(), 1);
    ::setenv(qb::comm::kSimDiscoveryPortVariable, udp().c_str(), 1);
    ::setenv(qb::comm::kSimDiscoveryAnswerPortVariable, udp().c_str(), 1);
    // The host exerciser reads a PCI tree of the walk's folder, read-only,
    // never the machine's, and listens on a port of the walk's.
    const std::string tree = folder + "/sysfs/";
    for (const char* function : {"0000:00:00.0", "0000:00:02.0", "0000:03:00.1"}) {
        const std::string at = tree + function + "/";
        plat::MakeFolders(at);
        std::vector<std::uint8_t> config(256, 0);
        // The vendor ID of PCI configuration space, low byte first: the two bytes read as 0x8086.
        config[0] = 0x86; config[1] = 0x80;
        // The low byte of the device ID comes from the last digit of the device number, character
        // 9 of the name. '2' is 50, times 7 is 350, and the cast keeps 94, or 0x5E; '0' gives 80,
        // or 0x50.
        config[2] = static_cast<std::uint8_t>(function[9] * 7);
        config[0x0e] = function[6] == '0' && function[11] == '0' ? 0 : 0;
        plat::WriteFileAtomic(at + "config", config.data(), config.size());
        // The form of a sysfs resource line: first address, last address and flags. This one
        // covers 0x100000 bytes, 1 MiB.
        plat::WriteFileAtomic(at + "resource", std::string("0x00000000fe000000 0x00000000fe0fffff 0x0000000000040200\n"));
        ::chmod((at + "config").c_str(), 0444);
        ::chmod((at + "resource").c_str(), 0444);
    }
    ::setenv("QB_PONTALIS_SYSFS_ROOT", tree.c_str(), 1);
    // tcp() gives the port as text, as the environment needs it; this setting is a number, so it
    // is converted.
    plat::SettingsStore(plat::SettingsStore::DefaultPath())
        .SetDword(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue,
                  static_cast<std::uint32_t>(std::stoul(tcp())));
    (void)board;
}

// The walk's own program folder: the program's libraries and manual linked,
// its data (samples, example data, firmware) copied, so that what the walk
// saves over (File > Save of an example) never changes the real one.
std::string PrivateProgramFolder(const std::string& folder)
{
    // The real program folder comes in as a macro from the build.
    const fs::path real = fs::path(QB_EXPLORER_PROGRAM_DIR);
    const fs::path own = fs::path(folder) / "program";
    // Errors are collected here and not thrown: what cannot be linked or copied is missing from
    // the walk's folder, and the rest is still set up.
    std::error_code ec;
    fs::create_directories(own, ec);
    for (const auto& entry : fs::directory_iterator(real, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "Simulator") {
            fs::create_directories(own / name, ec);
            // Split one level further down: bin is linked and the rest is copied, as the walk may
            // write to it.
            for (const auto& sub : fs::directory_iterator(entry.path(), ec)) {
                if (sub.path().filename() == "bin")
                    fs::create_directory_symlink(sub.path(), own / name / "bin", ec);
                else
                    fs::copy(sub.path(), own / name / sub.path().filename(), fs::copy_options::recursive, ec);
            }
        } else if (name == "Example Data" || name == "Firmware" || name == "Data" || name == "ErrorHandling" ||
                   name == "IpmiDecoder") {
            // What the program writes through a link changes the real file, so a folder that the
            // walk can save into has to be named in this list and not left to the links below.
            fs::copy(entry.path(), own / name, fs::copy_options::recursive, ec);
        } else if (entry.is_directory()) {
            fs::create_directory_symlink(entry.path(), own / name, ec);
        } else {
            fs::create_symlink(entry.path(), own / name, ec);
        }
    }
    // The slash at the end is needed, because Expand appends the rest of a path directly to the
    // program folder.
    return own.string() + "/";
}

} // namespace

// Returns only if the walk cannot be set up, with 2; otherwise the process ends inside, with 0 for
// a walk without a fault and kFailed for one with. The folder has to be an absolute path, since it
// is used again after the change of directory below.
int RunWalk(const WalkOptions& options)
{
    // Opened before the change of directory, so a relative path means the caller's folder.
    // O_APPEND puts each write at the end, whichever thread it comes from, and O_CLOEXEC keeps
    // programs started by the walk from holding the log.
    g_logFd = ::open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (g_logFd < 0) {
        std::fprintf(stderr, "cannot write the log %s\n", options.logPath.c_str());
        return 2;
    }
    std::vector<Step> replay;
    // Read before the change of directory too, and before anything is set up, so a bad replay ends
    // with its message and leaves the walk's folder alone.
    if (!options.replayPath.empty()) {
        std::string error;
        std::optional<Walk> walk = ReadWalk(options.replayPath, error);
        if (!walk) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        replay = std::move(walk->steps);
    }
    WriteLog("seed " + std::to_string(options.seed));
    WriteLog("board " + options.board);

    SetEnvironment(options.folder, options.board);
    // A name typed without a folder lands in the walk's folder too.
    if (::chdir((options.folder + "/files").c_str()) != 0 && ::chdir(options.folder.c_str()) != 0)
        std::fprintf(stderr, "cannot change into %s\n", options.folder.c_str());
    // Comes before Begin, which collects the samples from this folder, and before the program
    // starts and looks for its own files there.
    plat::SetProgramFolderForTesting(PrivateProgramFolder(options.folder));
    std::set_terminate(OnTerminate);
    // Installed ahead of the QApplication, so that warnings from the start-up are judged as well.
    qInstallMessageHandler(OnQtMessage);
    // Qt's own file dialogs, whose widgets the walk can use.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    // QApplication keeps using argc and argv for as long as it lives, so they must not go away
    // before it.
    static char name[] = "Quorbit5";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    QApplication qt(argc, argv);
    UrlSink sink;
    // For these schemes QDesktopServices::openUrl calls the sink and starts no other program.
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "open");

    Walker walker(options);
    // Before the program is constructed, so that the event filter sees its very first window open.
    walker.Begin(std::move(replay));
    CQuorbit2000App app;
    app.Run(argc, argv);
    // Run came back by itself, before the walk had run its course. That is noted and is not a
    // fault: the exit code is 0, as after Finish.
    WriteLog("note: the program ended");
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace explorer

#include "Walker.moc"
