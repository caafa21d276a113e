/*
 * Runs walks in child processes of this same program, so that a crash or hang ends the child and
 * not the run. RunSupervisor either replays one file or starts walks with rising seeds, board by
 * board. RunChild waits for each child and Classify names the failure from its stderr or exit
 * status. The report step recovers the steps from the child's log, has Shorten cut them down
 * through further children, and saves the result. The work folder holds the logs and is removed at
 * the end, so whatever is to be kept must be copied out first.
 */
#include "Supervisor.h"

#include "Steps.h"
#include "Walker.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace explorer {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The result of one child. Shorten compares the kind to decide whether two runs failed the same
// way, so it should hold nothing that varies from run to run; such things belong in the detail.
// Both stay empty for a walk that passed.
struct Outcome {
    bool failed = false;
    std::string kind;       // what failed: "signal 11", "AddressSanitizer: heap-use-after-free", ...
    std::string detail;     // the line that says it
    std::string logPath;
    std::string errorPath;
};

// A file that cannot be opened reads as empty text, so a child that died before writing its log
// needs no special case.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the child's stderr and exit say failed.
void Classify(Outcome& outcome, int status)
{
    // The messages are looked at before the status because they say more than an exit code does.
    // The first line that matches decides, as later ones are often consequences of it.
    const std::string errors = ReadText(outcome.errorPath);
    std::istringstream lines(errors);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("FAIL: ", 0) == 0) {
            // The kind is the text between "FAIL: " (6 characters) and the next colon: "FAIL:
            // layout: overlap at 12" gives "layout". Without a further colon it is the rest of the
            // line.
            const std::size_t colon = line.find(':', 6);
            outcome.kind = line.substr(6, colon == std::string::npos ? std::string::npos : colon - 6);
            outcome.detail = line;
            return;
        }
        if (const std::size_t at = line.find("ERROR: AddressSanitizer: "); at != std::string::npos) {
            // The marker is 25 characters long. Cutting at the next space keeps the name of the
            // error, such as "heap-use-after-free", and drops the addresses after it, which would
            // make equal failures look different.
            std::string what = line.substr(at + 25);
            what = what.substr(0, what.find(' '));
            outcome.kind = "AddressSanitizer: " + what;
            outcome.detail = line;
            return;
        }
        if (line.find("ERROR: LeakSanitizer") != std::string::npos) {
            outcome.kind = "LeakSanitizer";
            outcome.detail = line;
            return;
        }
        if (line.find(": runtime error: ") != std::string::npos) {
            outcome.kind = "UndefinedBehaviorSanitizer";
            outcome.detail = line;
            return;
        }
        if (line.rfind("terminate called", 0) == 0) {
            outcome.kind = "uncaught-exception";
            outcome.detail = line;
            return;
        }
    }
    // No known message was found, so the status alone has to tell: a signal by its number, or else
    // the exit code.
    if (WIFSIGNALED(status)) {
        outcome.kind = "signal " + std::to_string(WTERMSIG(status));
        outcome.detail = std::string("killed by ") + strsignal(WTERMSIG(status));
    } else {
        outcome.kind = "exit " + std::to_string(WEXITSTATUS(status));
        outcome.detail = "the walk ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
}

// Runs one walk in a child process of its own, with its own folder.
Outcome RunChild(const std::string& self, const std::string& work, const std::string& tag, const WalkOptions& walk,
                 double timeoutSeconds)
{
    Outcome outcome;
    const std::string folder = work + "/" + tag;
    std::error_code ec;
    // The tag is reused from walk to walk, so the folder is emptied first and each child starts
    // without the files of the one before.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // The log and stderr lie beside the folder, not in it, and so survive its removal below. The
    // next child with the same tag writes to the same names, so they must be read or copied before
    // that.
    outcome.logPath = folder + ".log";
    outcome.errorPath = folder + ".stderr";
    std::vector<std::string> args{self,
                                  "--walk",
                                  "--board",
                                  walk.board,
                                  "--seed",
                                  std::to_string(walk.seed),
                                  "--folder",
                                  folder,
                                  "--log",
                                  outcome.logPath};
    // A step count takes precedence; the time limit is passed only when no count is set.
    if (walk.maxSteps > 0) {
        args.push_back("--steps");
        args.push_back(std::to_string(walk.maxSteps));
    } else {
        args.push_back("--seconds");
        args.push_back(std::to_string(walk.seconds));
    }
    if (!walk.replayPath.empty()) {
        args.push_back("--replay");
        args.push_back(walk.replayPath);
    }
    const pid_t child = ::fork();
    // The child puts itself at the head of a new process group whose id is its own pid. That lets
    // the kill calls on -child below reach the processes it starts as well.
    if (child == 0) {
        ::setpgid(0, 0);
        std::FILE* err = std::freopen(outcome.errorPath.c_str(), "w", stderr);
        (void)err;
        std::FILE* out = std::freopen("/dev/null", "w", stdout);
        (void)out;
        // execv wants an array of pointers that ends in null. The pointers refer to the strings in
        // args, which therefore must not change after this.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        // Reached only if execv fails. _Exit skips the exit handlers and the buffered output
        // copied from the parent, which would otherwise run or appear twice. The parent then sees
        // an exit code of 127.
        std::_Exit(127);
    }
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool timedOut = false;
    for (;;) {
        // WNOHANG makes waitpid return at once, so the loop can also watch the deadline; it polls
        // about every 50 ms.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        // The kill is sent once, and the loop then goes on until waitpid has collected the child,
        // so that no zombie is left.
        if (Clock::now() > deadline && !timedOut) {
            timedOut = true;
            ::kill(-child, SIGKILL);
        }
        ::usleep(50 * 1000);
    }
    ::kill(-child, SIGKILL);   // anything the walk left running
    fs::remove_all(folder, ec);
    // This comes before the look at the status, since a child killed at the deadline would
    // otherwise be reported as "signal 9".
    if (timedOut) {
        outcome.failed = true;
        outcome.kind = "hang";
        outcome.detail = "the walk did not end within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
        return outcome;
    }
    // An exit code of 0 counts as a pass whatever was written to stderr; the messages are read
    // only after a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return outcome;
    outcome.failed = true;
    Classify(outcome, status);
    return outcome;
}

// The steps of a failed walk's log up to the one it failed in.
Walk StepsOf(const Outcome& outcome, const Walk& fallback)
{
    std::string error;
    // The cause of a failed read is dropped, because the fallback stands in for the log. For an
    // exploring walk the fallback holds just board and seed, which leaves nothing to shorten.
    std::optional<Walk> walk = ReadWalk(outcome.logPath, error);
    return walk ? *walk : fallback;
}

void PrintLog(const std::string& logPath)
{
    std::cout << "---- the walk's log (" << logPath << ")\n" << ReadText(logPath) << "---- end of the log\n";
}

// The shortest list of steps found that fails the same way: halves, then
// quarters and so on down to single steps, each try in a child process.
Walk Shorten(const std::string& self, const std::string& work, const Walk& failing, const std::string& kind,
             const SupervisorOptions& options)
{
    // At all times this is the original walk or a shorter one that was seen to fail with the same
    // kind, so stopping early still gives a usable result.
    Walk best = failing;
    // Time and number of tries both limit the search. They are checked between tries, so one that
    // has begun may run past the deadline.
    const auto deadline = Clock::now() + std::chrono::duration<double>(options.shortenSeconds);
    int tries = 0;
    auto fails = [&](const Walk& candidate) {
        const std::string path = work + "/candidate.replay";
        WriteWalk(path, candidate);
        WalkOptions walk;
        walk.board = candidate.board;
        walk.seed = candidate.seed;
        walk.replayPath = path;
        walk.seconds = 0;
        walk.maxSteps = 0;
        ++tries;
        const Outcome outcome =
            RunChild(self, work, "shorten", walk, 60.0 + static_cast<double>(candidate.steps.size()) * 1.5);
        std::cout << "  try " << tries << ": " << candidate.steps.size() << " steps: "
                  << (outcome.failed ? outcome.kind : std::string("passes")) << std::endl;
        // A candidate that fails in another way is rejected, or the search could drift from the
        // reported failure to a different one.
        return outcome.failed && outcome.kind == kind;
    };
    // First the start (up to the connection) with the last few steps only:
    // most faults need little of what went before.
    std::size_t prelude = 0;
    // The prelude ends after the last "connect" or "simbus" among the first 60 steps: found at
    // index 5, it keeps 6 steps. With neither present it stays 0 and only the tail is tried.
    for (std::size_t i = 0; i < std::min<std::size_t>(best.steps.size(), 60); ++i)
        if (best.steps[i].action == "connect" || best.steps[i].action == "simbus")
            prelude = i + 1;
    for (std::size_t tail : {4, 16, 64, 256}) {
        // Stops once prelude and tail would cover the whole walk, as that removes nothing. With a
        // prelude of 6 and 30 steps, tails of 4 and 16 are tried and 64 ends the loop.
        if (prelude + tail >= best.steps.size() || Clock::now() >= deadline || tries >= options.shortenTries)
            break;
        Walk candidate = best;
        candidate.steps.assign(best.steps.begin(), best.steps.begin() + static_cast<std::ptrdiff_t>(prelude));
        candidate.steps.insert(candidate.steps.end(), best.steps.end() - static_cast<std::ptrdiff_t>(tail),
                               best.steps.end());
        if (fails(candidate)) {
            best = std::move(candidate);
            break;
        }
    }
    std::size_t parts = 2;
    while (best.steps.size() >= 2 && Clock::now() < deadline && tries < options.shortenTries) {
        const std::size_t size = best.steps.size();
        // Rounding up makes the parts cover all steps, with the last one shorter if need be: 10
        // steps in 4 parts are cut as 3, 3, 3 and 1.
        const std::size_t chunk = (size + parts - 1) / parts;
        bool shorter = false;
        for (std::size_t start = 0; start < size && Clock::now() < deadline && tries < options.shortenTries;
             start += chunk) {
            Walk candidate = best;
            candidate.steps.erase(candidate.steps.begin() + static_cast<std::ptrdiff_t>(start),
                                  candidate.steps.begin() + static_cast<std::ptrdiff_t>(std::min(size, start + chunk)));
            if (fails(candidate)) {
                best = std::move(candidate);
                // One part fewer keeps the chunk size about the same: 8 steps in 4 parts drop 2,
                // leaving 6 steps in 3 parts of 2. The pass then starts again from the front,
                // because the positions have shifted.
                parts = std::max<std::size_t>(parts - 1, 2);
                shorter = true;
                break;
            }
        }
        if (!shorter) {
            // With as many parts as steps each chunk was a single step, and none could be spared,
            // so finer cuts do not exist. Otherwise the parts double, up to one per step.
            if (parts >= size)
                break;
            parts = std::min(size, parts * 2);
        }
    }
    return best;
}

std::uint64_t ClockSeed()
{
    // The remainder keeps the seed at no more than 10 digits, short enough to copy from the
    // output.
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ULL;
}

} // namespace

int RunSupervisor(const SupervisorOptions& options)
{
    // The link leads to the running program itself, so the children run the same binary however it
    // was started.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::error_code ec;
    char pattern[] = "/tmp/qb-explore.XXXXXX";
    // mkdtemp writes the name it chose into the array, which is why the pattern is a writable
    // array and not a string literal.
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::cerr << "no folder for the walks\n";
        return 2;
    }
    const std::string work = made;
    const std::string out = options.outFolder.empty() ? fs::current_path().string() : options.outFolder;
    fs::create_directories(out, ec);

    int failures = 0;
    std::set<std::string> met;
    // Handles one failed walk from the printed account to the saved files. It runs further
    // children under the tag "shorten", which leaves the log and stderr of the walk being reported
    // untouched until they are copied.
    auto report = [&](const Outcome& outcome, const Walk& walk, const std::string& name) {
        ++failures;
        std::cout << "FAILED: seed " << walk.seed << ", board " << walk.board << ": " << outcome.kind << "\n  "
                  << outcome.detail << "\n";
        PrintLog(outcome.logPath);
        std::cout << "---- its stderr (" << outcome.errorPath << "), the last lines:\n";
        {
            std::istringstream lines(ReadText(outcome.errorPath));
            std::vector<std::string> all;
            for (std::string line; std::getline(lines, line);)
                all.push_back(line);
            // The size is compared before subtracting because it is unsigned: with 10 lines, 10 -
            // 60 would wrap to a huge index.
            for (std::size_t i = all.size() > 60 ? all.size() - 60 : 0; i < all.size(); ++i)
                std::cout << all[i] << "\n";
        }
        Walk failing = StepsOf(outcome, walk);
        Walk shortest = failing;
        // A failure met before in this run is not shortened again.
        std::string shape = outcome.kind + ": ";   // the failure without its numbers (addresses, steps)
        // Only the detail loses its digits. The kind keeps them, so "signal 6" and "signal 11"
        // remain separate failures.
        for (char c : outcome.detail)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                shape += c;
        const bool metBefore = !met.insert(shape).second;
        if (metBefore)
            std::cout << "met before in this run: not shortened again\n";
        // There are no steps when the log could not be read as a walk and the fallback had none.
        if (options.shorten && !failing.steps.empty() && !metBefore) {
            std::cout << "shortening the " << failing.steps.size() << " steps:\n";
            shortest = Shorten(self, work, failing, outcome.kind, options);
        }
        const std::string path = out + "/" + name + ".replay";
        // The kind and detail become comment lines, so the file explains itself and still replays.
        WriteWalk(path, shortest, {"fails: " + outcome.kind, outcome.detail});
        std::cout << "the shortest walk found that still fails (" << shortest.steps.size() << " steps): " << path
                  << "\n  run it again: qb_explorer --replay " << path << "\n";
        // Kept beside it: the whole log and the child's messages.
        fs::copy_file(outcome.logPath, out + "/" + name + ".log", fs::copy_options::overwrite_existing, ec);
        // Both files still lie in the work folder, where the next walk would write over them and
        // the end of the run removes them.
        fs::copy_file(outcome.errorPath, out + "/" + name + ".stderr", fs::copy_options::overwrite_existing, ec);
        std::cout << std::flush;
    };

    if (!options.replayPath.empty()) {
        std::string error;
        std::optional<Walk> walk = ReadWalk(options.replayPath, error);
        if (!walk) {
            std::cerr << error << "\n";
            return 2;
        }
        WalkOptions w;
        w.board = walk->board;
        w.seed = walk->seed;
        w.replayPath = options.replayPath;
        std::cout << "replaying " << options.replayPath << ": board " << walk->board << ", " << walk->steps.size()
                  << " steps" << std::endl;
        // The child reads the given file itself; the copy parsed here supplies the board, the seed
        // and the step count for the timeout.
        const Outcome outcome = RunChild(self, work, "replay", w, 120.0 + static_cast<double>(walk->steps.size()) * 1.5);
        if (outcome.failed && options.shortenReplay) {
            // The name comes from the replay file: "a.replay" leads to "a-shortest.replay" in the
            // output folder.
            report(outcome, *walk, fs::path(options.replayPath).stem().string() + "-shortest");
        } else if (outcome.failed) {
            ++failures;
            std::cout << "FAILED: " << outcome.kind << "\n  " << outcome.detail << "\n";
            PrintLog(outcome.logPath);
            std::cout << ReadText(outcome.errorPath);
        } else {
            std::cout << "the replay passes\n";
        }
        fs::remove_all(work, ec);
        return failures == 0 ? 0 : 1;
    }

    const std::uint64_t seed = options.seed ? *options.seed : ClockSeed();
    // Printed at once, so that the seed is known even if the run is interrupted.
    std::cout << "seed " << seed << std::endl;
    std::vector<std::string> boards = options.boards;
    if (boards.empty())
        boards = BoardKinds();
    // The time is shared equally: 30 minutes over 6 boards give 300 seconds each. The list is not
    // empty here, since an empty one was just replaced by all kinds.
    const double perBoard = options.minutes * 60.0 / static_cast<double>(boards.size());
    std::uint64_t walkSeed = seed;
    for (const std::string& board : boards) {
        const auto end = Clock::now() + std::chrono::duration<double>(perBoard);
        int walks = 0;
        double walked = 0;   // seconds of walks, without the shortening
        // The test comes last, so each board gets at least one walk even when its share is tiny.
        // With a step count set it gets exactly one.
        do {
            WalkOptions w;
            w.board = board;
            // The seed rises across boards too, so no two walks of a run share one, and each can
            // be repeated by its own number.
            w.seed = walkSeed++;
            w.maxSteps = options.steps;
            const double left = std::chrono::duration<double>(end - Clock::now()).count();
            // A walk lasts at most walkSeconds or the time left, but never under 10 seconds: with
            // 4 seconds left it still gets 10, so a board may overrun its share a little.
            w.seconds = options.steps > 0 ? 0 : std::max(10.0, std::min(options.walkSeconds, left));
            std::cout << "walk: board " << board << ", seed " << w.seed
                      << (options.steps > 0 ? ", " + std::to_string(options.steps) + " steps"
                                            : ", " + std::to_string(static_cast<int>(w.seconds)) + " s")
                      << std::endl;
            // The limit lies well above the time a walk should need, so that only a stuck one
            // reaches it: 100 steps get 120 + 200 = 320 seconds.
            const double timeout = options.steps > 0 ? 120.0 + options.steps * 2.0 : w.seconds + 120.0;
            const auto begun = Clock::now();
            const Outcome outcome = RunChild(self, work, "walk", w, timeout);
            // Measured around the child alone. Reporting and shortening are left out of this sum,
            // though they do use up the board's share of the time.
            walked += std::chrono::duration<double>(Clock::now() - begun).count();
            ++walks;
            if (outcome.failed) {
                // Only the board and seed are known here; the steps are taken from the child's log
                // in the report.
                Walk walk;
                walk.board = board;
                walk.seed = w.seed;
                report(outcome, walk, "explore-" + board + "-" + std::to_string(w.seed));
            }
        } while (options.steps == 0 && Clock::now() < end);
        std::cout << "board " << board << ": " << walks << " walks, " << static_cast<int>(walked / 60) << " min "
                  << static_cast<int>(walked) % 60 << " s walked" << std::endl;
    }
    fs::remove_all(work, ec);
    std::cout << (failures == 0 ? "no failure" : std::to_string(failures) + " failed walks") << " (seed " << seed
              << ")" << std::endl;
    // Status 1 means that walks failed, while 2 is returned above when the run could not start.
    return failures == 0 ? 0 : 1;
}

} // namespace explorer
