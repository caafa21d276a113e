// The exerciser document: scripts (load with verification, run, loop, wait,
// pause) and the recording of typed commands.

#include "exerciser/ExerciserDoc.h"

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserStateBlock.h"
#include "exerciser/ExerciserFileFormats.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstring>

using plat::Format;

namespace {


// Tells the verification which codes open a command. The answers 524 to 529 are left out, because
// they are judged against the command already open; a code in neither group makes the script
// illegal.
bool StartsCommand(std::uint32_t k) {
    if ((k >= 501 && k <= 510) || k == 513 || k == 516 || k == 517 || k == 534 || k == 535 || k == 551 || k == 566 ||
        k == 567 || (k >= 570 && k <= 572))
        return true;
    if (CExerciserDoc::IsLocalMemoryCode(k) || k == 540 || CExerciserDoc::IsScriptControlCode(k)) return true;
    switch (k) {
    case 512: case 514: case 515: case 523: case 538: case 539: case 552: case 564: return true;
    default: return false;
    }
}

// The table is indexed from 524, so 527 gives "Quit (q)". Codes outside 524 to 529 give an empty
// string.
const char* AnswerName(std::uint32_t k) {
    static const char* const kNames[] = {"Same (s)", "Next (n)", "Prev (p)", "Quit (q)", "New address", "New value"};
    return k >= 524 && k <= 529 ? kNames[k - 524] : "";
}

// The payload's text field from offset at: up to 260 characters, NUL-terminated.
std::string PayloadName(const CMessage& m, std::size_t at) {
    std::string name;
    const std::uint8_t* p = m.GetPayload();
    for (std::size_t i = at; p && i < m.GetPayloadLength() && i < at + 260 && p[i]; ++i)
        name.push_back(static_cast<char>(p[i]));
    return name;
}

std::uint32_t PayloadWord(const CMessage& m, std::size_t at) {
    return exer::Le32At(std::span<const std::uint8_t>(m.GetPayload(), m.GetPayloadLength()), at);
}


// The open command of the verification's prompt check.
struct OpenCommand {
    // Zero means that no command is open.
    std::uint32_t code = 0;
    std::string text;
    int line = 0;
};

enum class Check { Accept, Drop, Fail };

} // namespace

// The parser's file checks take the same path rule as the document, so a relative name in a script
// is looked up in the script's folder.
bool CExerciserDoc::CParserFiles::FileExists(const std::string& path) const {
    return m_doc.m_files->FileExists(m_doc.ResolvePath(path));
}

// Relative names are joined to the script folder only while a script runs or is being verified. A
// name typed at other times, an absolute one or an empty one is returned unchanged.
std::string CExerciserDoc::ResolvePath(const std::string& name) const {
    if (name.empty() || plat::IsAbsolutePath(name) || m_scriptFolder.empty() || !(m_running || m_verifying))
        return name;
    return plat::JoinPath(m_scriptFolder, name);
}

std::unique_ptr<CExerciserCmdParser> CExerciserDoc::MakeParser() const {
    return std::make_unique<CExerciserCmdParser>(m_busType, m_hostMode ? 1 : 0, m_variant, this, &m_parserFiles);
}

// A total of zero stands for endless repetition, so only the pass is shown: "(3)" instead of "(3
// of 5)".
std::string CExerciserDoc::ScriptTitle() const {
    if (m_loopTotal == 0)
        return m_baseTitle + Format(" - Script: %s (%d)", m_scriptName.c_str(), static_cast<int>(m_pass));
    return m_baseTitle + Format(" - Script: %s (%d of %d)", m_scriptName.c_str(), static_cast<int>(m_pass),
                                static_cast<int>(m_loopTotal));
}

// Carries out the commands that the document handles itself. In a running script a false result
// makes OnRunNextScriptLine report failure and stop. Success alone does not fetch the next line: a
// branch must call ContinueScript or arrange for it, as the wait timer does.
bool CExerciserDoc::ExecuteScriptCommand(std::unique_ptr<CMessage> message, const std::string& text) {
    if (!message) return false;
    const std::uint16_t code = message->GetCommand();
    switch (code) {
    case 541:
        Cmd(text);
        if (m_recording) {
            Error("Illegal to start recordig a new script while currently recording script!");
            return false;
        }
        if (m_running) {
            Error("Illegal to start recordig a new scrip while script is running!");
            return false;
        }
        return RecordScript(PayloadName(*message, 0));
    case 542:
        // Without a prompt interface the question counts as answered with no, and the recording
        // goes on.
        if (!m_seams.prompts || !m_seams.prompts->AskYesNo("Stop Recording", "Do you want to stop script recording?"))
            return false;
        Cmd(text);
        {
            // The script just recorded becomes the loaded one, so that Run
            // (F10) replays it at once.
            const std::string recorded = m_recording ? m_recordName : std::string();
            // The name was copied beforehand because StopRecording clears it. The file must be
            // closed before LoadScript reads it back.
            StopRecording();
            if (!recorded.empty()) LoadScript(recorded);
        }
        return true;
    case 543:
        Cmd(text);
        // The first payload word is the number of passes, the second the silent flag.
        if (!RunScript(PayloadWord(*message, 0), PayloadWord(*message, 4) != 0)) {
            ReportScriptStatus("Script failed", 2);
            return false;
        }
        return true;
    case 544:
        Cmd(text);
        if (m_recording) {
            Error("Illegal to load script while recording script!");
            return false;
        }
        if (m_running) {
            Error("Illegal to load script while script is running!");
            return false;
        }
        return LoadScript(PayloadName(*message, 0));
    case 545:
        Cmd(text);
        if (m_recording) RecordCommand(text);
        if (m_running) {
            // With a timer running, OnWaitTimer fetches the next line. If there is no window or
            // the timer cannot be started, the script goes on at once instead of hanging.
            if (m_seams.windows && m_seams.windows->StartTimer(IExerciserWindows::kWaitTimerId, PayloadWord(*message, 0)))
                m_waitTimer = IExerciserWindows::kWaitTimerId;
            else
                ContinueScript();
        }
        return true;
    case 546:
        Cmd(text);
        if (m_recording) RecordCommand(text);
        // The script halts because ContinueScript is not called here; ContinueScript itself does
        // not look at this flag.
        if (m_running) m_paused = true;
        return true;
    case 547:
        Cmd(text);
        if (m_recording) RecordCommand(text);
        return m_running ? OnLoopStart() : true;
    case 548:
        // A running loop end is echoed by OnLoopEnd with its pass count, so the plain echo below
        // must not run as well.
        if (m_running) return OnLoopEnd(text);
        Cmd(text);
        if (m_recording) RecordCommand(text);
        return true;
    case 549:
        Cmd(text);
        if (m_recording) RecordCommand(text);
        WriteListing();
        if (m_running) ContinueScript();
        return true;
    case 550:
        Cmd(text);
        if (m_recording) RecordCommand(text);
        if (m_running) ContinueScript();
        return true;
    default: return false;
    }
}

void CExerciserDoc::WriteListing() {
    if (!m_loaded) {
        Status("No script file is currently loaded.");
        return;
    }
    Status(Format("Loaded Script: %s", m_scriptName.c_str()));
    if (m_lines.empty()) Status("Script is empty!");
    // These are the lines kept by the verification: ignored answers are missing, and each "end"
    // added for an open loop is included.
    for (const std::string& line : m_lines) Text(line);
}

// Parses every line before anything is accepted, and sets the loaded script only at the end. A
// cancelled dialog or a missing file keeps the previous script; any failure after the unload
// leaves none loaded.
bool CExerciserDoc::LoadScript(const std::string& pathIn) {
    if (m_running) {
        Error("Illegal to load script while script is running!");
        return false;
    }
    std::string path = pathIn;
    if (path.empty()) {
        ExerciserFileDialog dialog = FileDialog("Load Script File", ScriptFilters());
        const auto chosen = m_seams.prompts ? m_seams.prompts->OpenFile(dialog) : std::nullopt;
        if (!chosen) {
            Status("Script load operation canceled!");
            return false;
        }
        path = *chosen;
        Frame().SetDocumentsFolder(plat::FolderOf(path));
    }
    if (!m_files->FileExists(path)) {
        Error(Format("File %s does not exist", path.c_str()));
        return false;
    }
    UnloadScript();
    std::vector<std::string> fileLines;
    std::string error;
    if (!exer::ReadTextLines(path, fileLines, error)) {
        Error(error);
        return false;
    }
    if (m_busType == 5) {
        Error("Unable to verify script, undefined target bus.");
        return false;
    }
    // Folder and flag must be set before the first line is parsed, since ResolvePath uses both for
    // the parser's file checks. The folder must also come after UnloadScript, which clears it.
    m_scriptFolder = plat::FolderOf(path);
    m_verifying = true;
    auto parser = MakeParser();
    OpenCommand open;
    std::vector<std::string> lines;
    std::vector<_ScriptLoopInfo> loops;
    bool ok = true;
    const auto fail = [&](int lineNo, const std::string& lineText, const std::string& why) {
        Error("Error detected while verifying script:");
        Error(Format("line %d: %s", lineNo, lineText.c_str()));
        Error(why);
        ok = false;
    };
    for (std::size_t i = 0; i < fileLines.size() && ok; ++i) {
        const int lineNo = static_cast<int>(i + 1);
        const std::string& line = fileLines[i];
        if (!parser->ParseCommand(line)) {
            fail(lineNo, line, parser->GetErrorText());
            break;
        }
        const std::uint32_t k = parser->GetCommandCode();
        const std::uint32_t c = open.code;
        Check check = Check::Accept;
        if (StartsCommand(k)) {
            // A prompting command holds the prompt until Quit, so a new command before that would
            // be taken in the middle of it.
            if (IsPromptingCode(c)) {
                fail(lineNo, line,
                     Format("Command in line %d (%s) must be terminated (Quit) before a new command can be executed!",
                            open.line, open.text.c_str()));
                break;
            }
            // The newest command takes over even if it does not prompt, because the next answer is
            // judged against it. The text is kept for messages only and is cut to 299 characters.
            open = {k, line.substr(0, 299), lineNo};
        } else if (k >= 524 && k <= 529) {
            // A new value needs a command that accepts one; the other answers only need a command
            // that prompts.
            const bool allowed = k == 529 ? TakesNewValue(c)
                                          : IsPromptingCode(c);
            if (allowed) {
                // Quit resets the open code to 0, which lets the next command pass the check
                // above.
                if (k == 527) open = {};
            } else if ((k == 525 && (c == 501 || c == 506)) ||
                       (k == 527 && (c == 501 || c == 506 || c == 507 || c == 508 || c == 552))) {
                // Next after 501 or 506, and Quit after those, 507, 508 or 552, are harmless
                // leftovers: the line is reported and left out instead of failing the script.
                Status(Format("Continue command %s in line %d for command %s in line %d will be ignored when running "
                              "script!",
                              AnswerName(k), lineNo, open.text.c_str(), open.line));
                check = Check::Drop;
            } else {
                fail(lineNo, line,
                     Format("Illegal continue command %s for command %s in line %d!", AnswerName(k), open.text.c_str(),
                            open.line));
                break;
            }
        } else {
            fail(lineNo, line, "Illegal command!");
            break;
        }
        if (check == Check::Drop) continue;
        if (k == 547) {
            _ScriptLoopInfo loop;
            // Loop positions are 1-based and count kept lines, not file lines: with three lines
            // kept so far the start is 4. At run time m_nextLine has already moved past the line
            // and also reads 4, which is how OnLoopStart finds the entry.
            loop.start = static_cast<std::int32_t>(lines.size() + 1);
            loop.count = static_cast<std::int32_t>(exer::Le32At(parser->Payload(), 0));
            loops.push_back(loop);
        } else if (k == 548) {
            // An end of -1 marks a loop as still open. Searching from the back closes the
            // innermost one: with two open loops the first "end" belongs to the second.
            auto it = loops.rbegin();
            while (it != loops.rend() && it->end != -1) ++it;
            if (it == loops.rend()) {
                fail(lineNo, line, "Illegal end of loop, with no matching start of loop!");
                break;
            }
            it->end = static_cast<std::int32_t>(lines.size() + 1);
        }
        lines.push_back(line);
    }
    parser.reset();
    // Cleared on success and failure alike, so that names typed later are no longer joined to the
    // script folder.
    m_verifying = false;
    if (!ok) {
        UnloadScript();
        return false;
    }
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
        if (it->end != -1) continue;
        lines.push_back("end");
        it->end = static_cast<std::int32_t>(lines.size());
    }
    m_lines = std::move(lines);
    m_loops = std::move(loops);
    m_loaded = true;
    m_scriptName = path;
    Status(Format("Script %s loaded", path.c_str()));
    return true;
}

// Starts the run but executes no line itself: ContinueScript posts a request and
// OnRunNextScriptLine does the work. A loop count of 0 repeats until the script is stopped.
bool CExerciserDoc::RunScript(std::uint32_t loopCount, bool silent) {
    if (m_recording) {
        Error("Illegal to run script while recording script!");
        return false;
    }
    if (m_running) {
        Error("Illegal to run script while script is running!");
        return false;
    }
    if (!m_loaded) {
        Error("Unable to run script, no script file is currently loaded.");
        return false;
    }
    if (m_lines.empty()) {
        Error("Script is empty!");
        return false;
    }
    if (m_busType == 5) {
        Error("Unable to run script, failed to create exerciser command parser.");
        return false;
    }
    m_parser = MakeParser();
    m_running = true;
    m_loopTotal = loopCount;
    m_nextLine = 0;
    m_pass = 1;
    SetTitleText(ScriptTitle());
    // False here means that no line could be posted, for instance because the exerciser is not
    // initialised or a reply is still awaited. StopScript then undoes the run state set above.
    if (!ContinueScript()) {
        StopScript();
        return false;
    }
    ReportScriptStatus(silent ? "Script started in silent mode" : "Script started", 0);
    // Set after the status report, so the start message goes out before the new mode applies.
    m_silent = silent;
    return true;
}

// Asks for the next line by posting, so the current handler returns before that line runs. False
// is not always an error: while a reply is awaited nothing is posted, and the reply's handler
// calls this again.
bool CExerciserDoc::ContinueScript() {
    if (!m_running) return false;
    // A requested stop takes effect here, between two commands. The script stays loaded and can be
    // run again.
    if (m_stopAfterCurrent) {
        StopAllScripting(false);
        ReportScriptStatus("Script stopped", 0);
        return false;
    }
    if (IsInitialised() && !m_awaitingReply && m_seams.windows) return m_seams.windows->PostRunNextScriptLine();
    return false;
}

bool CExerciserDoc::RouteScriptLine(const CExerciserCmdParser& parser, const std::string& text) {
    const std::uint32_t code = parser.GetCommandCode();
    // Abort and 540 are dealt with before a message is built. 540 sends nothing, so no reply would
    // move the script on and it must continue by itself.
    if (code == 523) return SendAbort(true);
    if (code == 540) {
        ContinueScript();
        return true;
    }
    auto message = MakeMessage(parser);
    if (IsScriptControlCode(code)) return ExecuteScriptCommand(std::move(message), text);
    if (IsMemoryFileCode(code)) return ExecuteMemoryFileCommand(std::move(message), text);
    if (IsCommandListCode(code)) return ExecuteCommandListCommand(std::move(message), text);
    return SendCommandMessage(std::move(message), text);
}

void CExerciserDoc::OnRunNextScriptLine() {
    if (!m_running || !m_parser) return;
    if (m_nextLine < m_lines.size()) {
        // A copy, so the text stays valid should the command clear m_lines.
        const std::string line = m_lines[m_nextLine];
        if (!m_parser->ParseCommand(line)) {
            Error("Error detected while running script:");
            Error(Format("line %d: %s", static_cast<int>(m_nextLine), line.c_str()));
            Error(m_parser->GetErrorText());
            ReportScriptStatus("Script failed", 2);
            StopScript();
        } else {
            // Must happen before the line is routed: the loop handlers compare m_nextLine with
            // 1-based positions, and a loop end may overwrite it to jump back.
            ++m_nextLine;
            // If the command has already stopped the script, m_running is false and no failure is
            // reported on top.
            if (!RouteScriptLine(*m_parser, line) && m_running) {
                ReportScriptStatus("Script failed", 2);
                StopScript();
            }
        }
    } else if (m_loopTotal != 0 && m_pass >= m_loopTotal) {
        // StopScript comes first and resets the silent flag, so the final message is reported with
        // silent mode off. With a total of 2, the end of pass 1 starts pass 2 and the end of pass
        // 2 arrives here.
        StopScript();
        ReportScriptStatus("Script finished", 0);
    } else {
        m_nextLine = 0;
        ++m_pass;
        Status("End of script");
        SetTitleText(ScriptTitle());
        ContinueScript();
    }
    PostCommandDone();
}

// The counter restarts each time the start line is executed, so an inner loop runs its full count
// on every pass of the outer one. False, when no entry matches, makes the script fail.
bool CExerciserDoc::OnLoopStart() {
    for (_ScriptLoopInfo& loop : m_loops) {
        if (loop.start != static_cast<std::int32_t>(m_nextLine)) continue;
        loop.counter = 0;
        ContinueScript();
        return true;
    }
    return false;
}

bool CExerciserDoc::OnLoopEnd(const std::string& text) {
    for (_ScriptLoopInfo& loop : m_loops) {
        if (loop.end != static_cast<std::int32_t>(m_nextLine)) continue;
        ++loop.counter;
        // The 1-based start is also the 0-based index of the line after it, so the jump skips the
        // start command and the counter survives. With count 2 the first end gives 1 and jumps
        // back, the second gives 2 and falls through; count 0 repeats forever.
        if (loop.count == 0 || loop.counter < loop.count) m_nextLine = static_cast<std::uint32_t>(loop.start);
        Cmd(loop.count == 0 ? Format("%s (%d of forever)", text.c_str(), loop.counter)
                            : Format("%s (%d of %d)", text.c_str(), loop.counter, loop.count));
        ContinueScript();
        return true;
    }
    return false;
}

void CExerciserDoc::OnWaitTimer() {
    // The timer is killed on its first tick, so each wait continues the script once.
    if (m_waitTimer && m_seams.windows) m_seams.windows->KillTimer(m_waitTimer);
    m_waitTimer = 0;
    if (m_running) ContinueScript();
}

// Resets the run but keeps the lines and loops, so the script can be started again. A pending wait
// timer is killed here so that it cannot fire into a later run.
void CExerciserDoc::StopScript() {
    if (m_waitTimer && m_seams.windows) m_seams.windows->KillTimer(m_waitTimer);
    m_waitTimer = 0;
    SetTitleText(m_baseTitle);
    m_silent = false;
    m_loopTotal = m_pass = m_nextLine = 0;
    m_paused = m_stopAfterCurrent = false;
    m_running = false;
    m_parser.reset();
}

void CExerciserDoc::UnloadScript() {
    m_loaded = false;
    m_lines.clear();
    m_scriptName.clear();
    m_scriptFolder.clear();
    m_loops.clear();
}

// Recording and running end before the script is unloaded, so m_lines and m_loops are not cleared
// under an active run.
void CExerciserDoc::StopAllScripting(bool unload) {
    if (m_recording) StopRecording();
    if (m_running) StopScript();
    if (unload) UnloadScript();
    m_verifying = false;
    SetTitleText(m_baseTitle);
}

bool CExerciserDoc::RecordScript(const std::string& pathIn) {
    std::string path = pathIn;
    if (path.empty()) {
        ExerciserFileDialog dialog = FileDialog("Record Script File", ScriptFilters());
        dialog.defaultExtension = "scr";
        const auto chosen = m_seams.prompts ? m_seams.prompts->SaveFile(dialog) : std::nullopt;
        if (!chosen) {
            ReportScriptStatus("Script Recording Canceled", 0);
            return false;
        }
        path = *chosen;
        Frame().SetDocumentsFolder(plat::FolderOf(path));
    }
    if (m_files->IsReadOnly(path)) {
        Error(Format("Unable to save read only file %s", path.c_str()));
        return false;
    }
    // Binary mode keeps the line end a plain newline on every platform. An existing file is
    // emptied at this point, and the recording state is set only after the open has succeeded.
    m_recordFile = std::fopen(path.c_str(), "wb");
    if (!m_recordFile) {
        Error(exer::FileErrorText(path));
        return false;
    }
    m_recording = true;
    m_recordName = path;
    SetTitleText(m_baseTitle + Format(" - Recording: %s", path.c_str()));
    return true;
}

void CExerciserDoc::RecordCommand(const std::string& text) {
    if (!m_recording || !m_recordFile) return;
    // Each line is flushed at once, so a full disk shows at the command concerned and earlier
    // lines do not wait in the buffer.
    const bool ok = std::fwrite(text.data(), 1, text.size(), m_recordFile) == text.size() &&
                    std::fputc('\n', m_recordFile) != EOF && std::fflush(m_recordFile) == 0;
    if (!ok) {
        Error(Format("Recording command to script file %s failed (error: %s).", m_recordName.c_str(),
                     std::strerror(errno)));
        Error("Script recording will be terminated and file closed.");
        StopRecording();
    }
}

void CExerciserDoc::StopRecording() {
    // Closing can still fail while writing out data. The error text needs the file name, so the
    // name is cleared only afterwards.
    if (m_recordFile && std::fclose(m_recordFile) != 0) Error(exer::FileErrorText(m_recordName));
    m_recordFile = nullptr;
    m_recording = false;
    m_recordName.clear();
    SetTitleText(m_baseTitle);
}
