// Feeds exerciser replies (any code 501 to 600, any payload) to the
// exerciser document in each of its states: idle, a display, modify, test,
// configuration display, a memory-file save or load, a running script. The
// first bytes choose the bus and the state; then each reply is a code byte,
// a length and the payload. Checks the document's invariants after each.

#include "ExerciserFuzzDoc.h"
#include "FuzzSupport.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    static constexpr int kBoards[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 5, 0}, {2, 0, 0}, {0, 0, 1}};
    const auto& board = kBoards[in.Index(5)];
    qbfuzz::FuzzDoc f(board[0], board[1], board[2] != 0);
    f.Connect();
    static const std::string folder = qbfuzz::TempFolder();
    static const std::string script = [] {
        const std::string text = "d 1000\nn\nq\nloop 2\nf 1000 1fff 12 m 1\nend\nwait 5\n";
        return qbfuzz::WriteTempFile("fuzz.scr", text.data(), text.size());
    }();
    static const std::string image = [] {
        const std::string text = "PCI MEMORY VERSION 1\nSTART: 00000000\nEND  : 00005000\n" + std::string(0x5004 * 2, 'A');
        return qbfuzz::WriteTempFile("in.drd", text.data(), text.size());
    }();
    const bool vme = board[0] == 2;
    switch (in.Index(9)) {
    case 0: break;
    case 1: f.Line("d 1000"); break;
    case 2: f.Line("m 1000"); break;
    case 3: f.Line("t 1000 2000 s"); break;
    case 4: if (!vme) f.Line("cd 1 2 3 4"); break;
    case 5: f.Line("ls 0 fffc " + folder + "save.drd"); break;
    case 6: f.Line("s 0 5000 " + folder + "save.bin"); break;
    case 7: f.Line("l 0 5000 " + image); break;
    case 8:
        f.doc->LoadScript(script);
        f.doc->RunScript(in.Index(3), in.Bool());
        f.RunPosted(4);
        break;
    }
    f.Check();
    int steps = 0;
    while (!in.Empty() && steps++ < 64) {
        const std::uint8_t op = in.U8();
        if (op >= 250) {
            f.RunPosted(4);   // the message loop delivers the posted script steps
        } else if (op == 249) {
            f.doc->SendStepCommand(524 + in.Index(6), "1000");
        } else if (op == 248) {
            f.doc->OnWaitTimer();
        } else {
            const auto code = static_cast<std::uint16_t>(501 + op % 100);
            const std::size_t length = in.U16() % 640;
            f.Deliver(code, in.Bytes(length));
        }
        f.Check();
    }
    f.doc.reset();
    return 0;
}
