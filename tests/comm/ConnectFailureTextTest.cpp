// The reason and the advice a failed connect shows, by where it failed and
// what the system said.
#include "comm/ConnectFailureText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using qb::comm::ConnectFailure;
using qb::comm::ConnectStage;
using qb::comm::ConnectTarget;

// strerror may reuse its buffer, so the text is copied into a string at once. Rows build both the
// input and the expected text from it, which keeps the wording of the C library out of the test.
std::string Os(int error) { return std::strerror(error); }

// Each row pairs one failure with the whole sentence it must give. With a system text the result
// is name, text, full stop and advice; with an empty one the address and port follow the name, and
// the stage supplies the reason. The three Lab rows differ only in their system text yet expect
// different endings, so the advice has to come from that text. An error without known advice, here
// EIO, ends after the full stop.
TEST(ConnectFailureText, NamesTheReasonAndWhatToDo)
{
    const std::string inUse = "cannot listen on 127.0.0.1:24002: " + Os(EADDRINUSE);
    const std::string refused = "cannot connect to 10.0.0.5:24001: " + Os(ECONNREFUSED);
    const struct {
        ConnectFailure failure;
        std::string expected;
    } cases[] = {
        {{ConnectStage::PluginStart, ConnectTarget::HostExerciser, "Host Exerciser", 0x7F000001, 24002, inUse},
         "Host Exerciser: " + inUse +
             ". Another program uses port 24002: close it and connect again, or give the host exerciser another "
             "port with its setting \"ConnectionPort\"."},
        {{ConnectStage::Link, ConnectTarget::Instrument, "Lab", 0x0A000005, 24001, refused},
         "Lab: " + refused +
             ". Nothing accepts connections there: check that the instrument is switched on and that its address "
             "and port are right."},
        {{ConnectStage::Link, ConnectTarget::Simulator, "Simulator", 0x7F000001, 24001,
          "cannot connect to 127.0.0.1:24001: " + Os(ECONNREFUSED)},
         "Simulator: cannot connect to 127.0.0.1:24001: " + Os(ECONNREFUSED) +
             ". Nothing accepts connections on port 24001: connect again; if it fails again, restart the program."},
        {{ConnectStage::Link, ConnectTarget::Instrument, "Lab", 0x0A000005, 24001,
          "cannot connect to 10.0.0.5:24001: timed out"},
         "Lab: cannot connect to 10.0.0.5:24001: timed out. The device does not "
         "answer: check its address, the network cable and any firewall between."},
        {{ConnectStage::PluginStart, ConnectTarget::Simulator, "Simulator", 0x7F000001, 24001, ""},
         "Simulator (127.0.0.1:24001): the simulator did not start. Connect again; if it fails "
         "again, restart the program."},
        {{ConnectStage::Identity, ConnectTarget::Simulator, "Simulator", 0x7F000001, 24001, ""},
         "Simulator (127.0.0.1:24001): the device closed the link or did not confirm its "
         "identity. Disconnect, then connect again; if it fails again, restart the program."},
        {{ConnectStage::Link, ConnectTarget::Instrument, "Lab", 0x0A000005, 24001, "cannot connect: " + Os(EIO)},
         "Lab: cannot connect: " + Os(EIO) + "."},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(qb::comm::DescribeConnectFailure(c.failure), c.expected);
}

} // namespace
