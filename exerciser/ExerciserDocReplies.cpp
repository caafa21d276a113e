// The exerciser document: reading the exerciser's answers. Every handler
// checks that the payload holds the fields it reads before it reads them; a
// short answer shows nothing and changes no byte of the state block.

#include "exerciser/ExerciserDoc.h"

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserReplyTexts.h"
#include "platform/Text.h"

#include <cinttypes>

using exer::Le32At;
using exer::Le64At;
using plat::Format;

namespace {

// An answer with no bytes counts as status 0, the same as success, so a handler must still test
// the size before it uses any field.
std::uint8_t StatusOf(std::span<const std::uint8_t> p) { return p.empty() ? 0 : p[0]; }

// Any width other than 1, 2 or 8 is read as four bytes. ValueBytes must keep to the same rule,
// because the caller sizes the payload with one and reads it with the other: width 3 means four
// bytes in both.
std::uint64_t ValueOfWidth(std::span<const std::uint8_t> p, std::size_t at, std::uint32_t width) {
    switch (width) {
    case 1: return exer::LeBytes(p, at, 1);
    case 2: return exer::LeBytes(p, at, 2);
    case 8: return Le64At(p, at);
    default: return Le32At(p, at);
    }
}

std::size_t ValueBytes(std::uint32_t width) { return width == 1 || width == 2 || width == 8 ? width : 4; }

} // namespace

// The result decides who owns the message. True means it was consumed and deleted here; false
// (null, 533 or an unknown code) leaves it undeleted for the caller.
bool CExerciserDoc::OnDeviceMessage(CMessage* message) {
    if (!message) return false;
    // A handler may lead to this document being destroyed. The weak copy lives on the stack, so it
    // can still be tested after the dispatch, and no member may be touched before that test.
    const std::weak_ptr<const char> alive = m_alive;
    const std::uint16_t code = message->GetCommand();
    // The span views the message's own buffer, so the message may only be deleted after the
    // handler has returned.
    const std::span<const std::uint8_t> p(message->GetPayload(), message->GetPayloadLength());
    // In host mode these answers are swallowed: no state is copied, no command is finished and
    // PostCommandDone is not called.
    if (m_hostMode && (code == 515 || code == 516 || code == 517 || code == 518 || code == 574)) {
        delete message;
        return true;
    }
    switch (code) {
    case 501: case 506: OnTestReply(p); break;
    case 502: case 566: case 519: OnMemoryRead(code, p); break;
    case 503: case 567: case 520: OnMemoryDump(code, p); break;
    case 504: case 510: case 513: case 521: case 522: case 575:
        if (StatusOf(p)) ErrorEnd(p);
        else FinishCommand();
        break;
    case 505: OnAddressPrompt(p); break;
    case 507: case 508:
        // Status 12 only ends the wait for a reply. The command is not finished and the script is
        // not continued; a later answer with another status does that.
        if (StatusOf(p) == 12) m_awaitingReply = false;
        else if (StatusOf(p)) ErrorEnd(p);
        else FinishCommand();
        break;
    case 509: OnIntack(p); break;
    case 511: case 538: OnInitAnswer(code, p); break;
    case 512: case 514: case 515: case 574: case 539: case 564: case 568: OnStateUpdate(code, p); break;
    case 516: case 517: case 518: OnDmaReply(code, p); break;
    case 523:
        if (m_reportReady) Status("Exerciser Ready");
        EndCommand();
        ContinueScript();
        break;
    case 533:
        SetConnected(false);
        return false;   // the main frame reports the reset too
    case 534: case 535: case 536: case 537: OnMemoryFileReply(code, p); break;
    case 551:
        // The executer shows no progress of its own: the list's course is
        // reported here, once when it starts running and once when it ends.
        if (StatusOf(p) == 12) {
            // The flag is still set only for the first status 12 of a list, so repeated ones do
            // not print the line again.
            if (m_awaitingReply) Status("Command list running");
            m_awaitingReply = false;
        } else if (StatusOf(p) == 0) {
            Status("Command list done");
            FinishCommand();
        } else {
            ReportCommandError(p, true);
        }
        break;
    case 565: OnPort(p); break;
    case 570: case 571: case 572: OnConfigReply(code, p); break;
    default: return false;
    }
    delete message;
    if (alive.expired()) return true;   // closed during a prompt of the reply
    PostCommandDone();
    return true;
}

void CExerciserDoc::ErrorEnd(std::span<const std::uint8_t> p) { ReportCommandError(p, true); }

// Ends a read or dump step without FinishCommand. The wait flag has to be cleared first, because
// ContinueScript posts no line while a reply is awaited.
void CExerciserDoc::PromptShown() {
    m_awaitingReply = false;
    ContinueScript();
}

void CExerciserDoc::WriteSplitCompletion(std::uint32_t attribute) {
    for (const std::string& line : exer::SplitCompletionLines(attribute)) Error(line);
}

void CExerciserDoc::OnTestReply(std::span<const std::uint8_t> p) {
    switch (StatusOf(p)) {
    case 12: m_awaitingReply = false; break;
    case 3:
        // The mismatch record holds the address at 4, the width at 16, the value found at 20 and
        // the expected one at 28. The last is eight bytes long, hence 36.
        if (p.size() >= 36) {
            const std::uint32_t width = Le32At(p, 16);
            Error("Value at " + Format(" %08" PRIX64, Le64At(p, 4)) + " was " + exer::ValueText(width, Le64At(p, 20)) +
                  " expected " + exer::ValueText(width, Le64At(p, 28)) + " ");
        }
        m_awaitingReply = false;
        break;
    case 0:
        if (p.size() >= 8) {
            const std::uint32_t errors = Le32At(p, 4);
            if (errors) Error(Format("%d errors found in test pattern!", static_cast<int>(errors)));
            else Status("No errors found in test pattern, OK!");
        }
        // The command is finished even when the answer is too short to hold the error count; only
        // the result line is left out.
        FinishCommand();
        break;
    default: ErrorEnd(p); break;
    }
}

void CExerciserDoc::OnMemoryRead(std::uint16_t code, std::span<const std::uint8_t> p) {
    const bool local = code == 519;
    const std::uint8_t status = StatusOf(p);
    // For bus reads status 9 brings a split completion attribute behind the usual fields. Its
    // lines are written before the general error ends the command. A local read (519) treats 9
    // like any other error.
    if (status == 9 && !local) {
        if (p.size() >= 24) WriteSplitCompletion(Le32At(p, 20));
        ErrorEnd(p);
        return;
    }
    if (status) {
        ErrorEnd(p);
        return;
    }
    // Bus answers carry an eight-byte address and local ones four bytes, so each later field sits
    // four bytes further on: width at 12 instead of 8, count at 16 instead of 12, value at 20
    // instead of 16.
    const std::size_t valueAt = local ? 16 : 20;
    const std::uint64_t address = local ? Le32At(p, 4) : Le64At(p, 4);
    const std::uint32_t width = Le32At(p, local ? 8 : 12);
    const std::uint32_t count = Le32At(p, local ? 12 : 16);
    // A count of zero under a good status means that the access itself failed. It is shown as an
    // error, yet the step still ends in PromptShown, so a running script goes on.
    if (p.size() >= valueAt && count == 0) {
        Error(local ? Format("%08X: Access failed", static_cast<unsigned>(address))
                    : Format("%08" PRIX64 ": Access failed", address));
    } else if (p.size() >= valueAt + ValueBytes(width)) {
        // The size test has already allowed for the width: a bus read of width 2 needs 20 + 2 = 22
        // bytes, one of width 8 needs 28.
        const std::uint64_t value = ValueOfWidth(p, valueAt, width);
        Text((local ? Format("%08X:", static_cast<unsigned>(address)) : Format("%08" PRIX64 ":", address)) +
             exer::ValueText(width, value) + " ");
        if (m_seams.pane) {
            m_seams.pane->SetValue(value);
            m_seams.pane->SetAddress(address);
        }
    }
    PromptShown();
}

void CExerciserDoc::OnAddressPrompt(std::span<const std::uint8_t> p) {
    if (StatusOf(p)) {
        ErrorEnd(p);
        return;
    }
    // Twelve bytes cover the status word and the eight-byte address at 4.
    if (p.size() >= 12) {
        const std::uint64_t address = Le64At(p, 4);
        Text(Format("%08" PRIX64 ": ", address));
        if (m_seams.pane) m_seams.pane->SetAddress(address);
    }
    PromptShown();
}

void CExerciserDoc::OnMemoryDump(std::uint16_t code, std::span<const std::uint8_t> p) {
    const bool local = code == 520;
    const std::uint8_t status = StatusOf(p);
    if (status == 9 && !local) {
        if (p.size() >= 28) WriteSplitCompletion(Le32At(p, 24));
        ErrorEnd(p);
        return;
    }
    if (status) {
        ErrorEnd(p);
        return;
    }
    // The bus header is eight bytes longer than the local one: four for the wider address and four
    // for the space word at 16, which local dumps lack.
    const std::size_t dataAt = local ? 16 : 24;
    // This test comes first so that the subtraction further down cannot wrap below zero. Count is
    // compared with what remains rather than added to the offset, so a huge count cannot overflow:
    // 32 data bytes after a bus header need 56 in all.
    if (p.size() >= dataAt) {
        const std::uint64_t address = local ? Le32At(p, 4) : Le64At(p, 4);
        const std::uint32_t width = Le32At(p, local ? 8 : 12);
        const std::uint32_t space = local ? 0 : Le32At(p, 16);
        const std::uint32_t count = Le32At(p, local ? 12 : 20);
        if (count == 0) {
            Error(local ? Format("%08X: Access failed", static_cast<unsigned>(address))
                        : Format("%08" PRIX64 ": Access failed", address));
        } else if (p.size() - dataAt >= count) {
            const auto data = p.subspan(dataAt, count);
            const auto lines = local ? exer::LocalDumpLines(static_cast<std::uint32_t>(address), width, data)
                                     : exer::BusDumpLines(address, width, space, data);
            for (const std::string& line : lines) Text(line);
            // The pane moves on to the first address after the dump: 0x1000 with a count of 0x40
            // leaves it at 0x1040.
            if (m_seams.pane) m_seams.pane->SetAddress(address + count);
            Text(" ");
        }
    }
    PromptShown();
}

void CExerciserDoc::OnConfigReply(std::uint16_t code, std::span<const std::uint8_t> p) {
    const std::uint8_t status = StatusOf(p);
    if (status == 9 && code != 572) {
        // The attribute follows the last request field. A dump (571) has a count at 20, which
        // pushes it to 24; a single read (570) has none.
        const std::size_t at = code == 570 ? 20 : 24;
        if (p.size() >= at + 4) WriteSplitCompletion(Le32At(p, at));
        ErrorEnd(p);
        return;
    }
    if (status) {
        ErrorEnd(p);
        return;
    }
    // The location takes the same four words in all three answers. What follows differs: 570 has a
    // value at 20, 571 a count at 20 with data from 24, and 572 nothing more.
    const std::uint32_t bus = Le32At(p, 4), device = Le32At(p, 8), function = Le32At(p, 12), reg = Le32At(p, 16);
    const std::string location = exer::ConfigLocationText(bus, device, function, reg);
    if (code == 570 && p.size() >= 24) {
        const std::uint32_t value = Le32At(p, 20);
        Text(location + Format(" %08" PRIX64, static_cast<std::uint64_t>(value)) + " ");
        if (m_seams.pane) {
            m_seams.pane->SetValue(value);
            m_seams.pane->SetConfigAddress(bus, device, function, reg);
        }
    } else if (code == 572 && p.size() >= 20) {
        Text(location);
        if (m_seams.pane) m_seams.pane->SetConfigAddress(bus, device, function, reg);
    } else if (code == 571 && p.size() >= 24) {
        const std::uint32_t count = Le32At(p, 20);
        if (count == 0) {
            Error(location + " Access failed");
        } else if (p.size() - 24 >= count) {
            for (const std::string& line : exer::ConfigDumpLines(bus, device, function, reg, p.subspan(24, count)))
                Text(line);
            // Registers are counted in units of four bytes and a partial one counts as whole:
            // register 4 with 10 bytes gives 4 + (10 + 3) / 4 = 7.
            if (m_seams.pane) m_seams.pane->SetConfigAddress(bus, device, function, reg + (count + 3) / 4);
            Text(" ");
        }
    }
    PromptShown();
}

void CExerciserDoc::OnStateUpdate(std::uint16_t code, std::span<const std::uint8_t> p) {
    if (StatusOf(p) == 0) {
        // The bus type picks the target: the same code fills another region of the state block,
        // with another length, on bus type 2. CopyIn takes the payload offset, the block offset
        // and the length.
        const bool vme = m_busType == 2;
        switch (code) {
        case 512:
            // A running script keeps one parser for all its lines, so in host mode it must be told
            // the new memory size, and only once the copy has succeeded.
            if (vme) m_state.CopyIn(p, 4, 338, 32);
            else if (m_state.CopyIn(p, 4, 294, 44) && m_hostMode && m_running && m_parser)
                m_parser->SetLocalMemorySize(m_state.U32(kExerStateMemoryTargetSize));
            break;
        case 514:
            if (vme) m_state.CopyIn(p, 4, 150, 16);
            else m_state.CopyIn(p, 4, 72, 32);
            break;
        case 515: case 574:
            if (vme) m_state.CopyIn(p, 4, 386, 29);
            else m_state.CopyIn(p, 4, 370, 16);
            break;
        case 539: m_state.CopyIn(p, 4, 415, 4); break;
        case 564:
            if (vme) {
                // Both words are required before either is copied, so a short answer cannot update
                // one without the other.
                if (p.size() >= 12) {
                    m_state.CopyIn(p, 4, 166, 4);
                    m_state.CopyIn(p, 8, 170, 4);
                    // A timeout that reads as zero after the copy is replaced by 256 in the block.
                    if (m_state.U32(kExerStateVmeTimeout) == 0) m_state.SetU32(kExerStateVmeTimeout, 256);
                }
            } else {
                m_state.CopyIn(p, 4, 104, 46);
            }
            break;
        case 568:
            // On other bus types the answer changes nothing but still finishes the command.
            if (m_busType == 1) m_state.CopyIn(p, 4, 174, 120);
            break;
        default: break;
        }
    }
    if (StatusOf(p)) ErrorEnd(p);
    else FinishCommand();
}

void CExerciserDoc::OnDmaReply(std::uint16_t code, std::span<const std::uint8_t> p) {
    const std::uint8_t status = StatusOf(p);
    if (status == 0) {
        if (code == 517) {
            // This answer reports both channels, with channel 1 at 4 and channel 2 at 8.
            if (p.size() >= 12) {
                for (int channel = 1; channel <= 2; ++channel) {
                    const std::uint32_t state = Le32At(p, channel == 1 ? 4 : 8);
                    // Only a change is passed on here, whereas 516 and 518 below notify each time.
                    // The new state is stored before the notification, so code called from it sees
                    // the current value.
                    if (state != m_state.DmaState(channel)) {
                        m_state.SetDmaState(channel, state);
                        OnDmaStateChanged(channel, state);
                    }
                }
            }
        } else if (p.size() >= 76) {
            const std::uint32_t channel = Le32At(p, 68), state = Le32At(p, 72);
            // Any other channel number is ignored, as the block is only addressed for channels 1
            // and 2.
            if (channel == 1 || channel == 2) {
                m_state.SetDmaState(static_cast<int>(channel), state);
                OnDmaStateChanged(static_cast<int>(channel), state);
            }
        }
    }
    // 518 returns before FinishCommand and ErrorEnd, so it does not close a command that may be
    // open at that moment.
    if (code == 518) {
        if (status) ReportCommandError(p, false);
        return;
    }
    if (status) ErrorEnd(p);
    else FinishCommand();
}

void CExerciserDoc::OnIntack(std::span<const std::uint8_t> p) {
    if (StatusOf(p)) {
        ErrorEnd(p);
        return;
    }
    // Three tables, one entry per level, follow the status word: acknowledge words from 4, bus
    // error words from 32 and vector bytes from 60. Level 3 uses the words at 12 and 40 and byte
    // 62; level 7 ends at byte 66, hence 67.
    if (m_busType == 2 && p.size() >= 67) {
        for (std::size_t level = 1; level <= 7; ++level) {
            if (!Le32At(p, 4 + 4 * (level - 1))) continue;
            if (Le32At(p, 32 + 4 * (level - 1))) {
                const std::string text = Format("Interrupt acknowledged on level %d returned width %s.",
                                                static_cast<int>(level), "Bus Error");
                Error(text);
                StatusLog(2, "Exerciser: " + text);
            } else {
                Text(Format("Interrupt acknowledged on level %d with vector 0x%02X returned.", static_cast<int>(level),
                            static_cast<unsigned>(p[60 + level - 1])));
            }
        }
    }
    FinishCommand();
}

void CExerciserDoc::OnPort(std::span<const std::uint8_t> p) {
    if (StatusOf(p)) {
        ErrorEnd(p);
        return;
    }
    // The text appears only if the word at 4 is zero; otherwise the command finishes without
    // output.
    if (p.size() >= 16 && Le32At(p, 4) == 0)
        Text(Format("Port %d: %d", static_cast<int>(Le32At(p, 8)), static_cast<int>(Le32At(p, 12))));
    FinishCommand();
}
