/*
 * Builds a one-line explanation of a failed connect from a ConnectFailure record. The reason is
 * the system's own text or, when that is empty, a fixed phrase chosen by stage and target. The
 * advice is picked by recognising the error at the end of that same text, since the record carries
 * no error number.
 */
#include "comm/ConnectFailureText.h"

#include "platform/Socket.h"

#include <cerrno>
#include <cstring>

namespace qb::comm {
namespace {

// Socket texts end with the system's text for the error.
bool EndsWithError(const std::string& text, int error)
{
    // The comparison works only while the text was made with the same strerror wording, so a
    // change of message locale in between would lose the match.
    const std::string suffix = std::strerror(error);
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool TimedOut(const std::string& text)
{
    // Also catches timeouts worded without the system's text for ETIMEDOUT.
    static const std::string kTimedOut = "timed out";
    return EndsWithError(text, ETIMEDOUT) ||
           (text.size() >= kTimedOut.size() && text.compare(text.size() - kTimedOut.size(), kTimedOut.size(), kTimedOut) == 0);
}

std::string PortText(std::uint16_t port) { return std::to_string(port); }

std::string Advice(const ConnectFailure& f)
{
    const bool plugin = f.target != ConnectTarget::Instrument;
    const std::string& text = f.systemText;
    // Decided before the system text is looked at, so an identity failure gets this advice
    // whatever the socket reported.
    if (f.stage == ConnectStage::Identity)
        return plugin ? "Disconnect, then connect again; if it fails again, restart the program."
                      : "Check that the address belongs to the instrument and that no other program holds it.";
    if (EndsWithError(text, EADDRINUSE)) {
        std::string advice = "Another program uses port " + PortText(f.port) + ": close it and connect again";
        if (f.target == ConnectTarget::HostExerciser)
            advice += ", or give the host exerciser another port with its setting \"ConnectionPort\"";
        return advice + ".";
    }
    if (EndsWithError(text, EACCES))
        return "Port " + PortText(f.port) + " needs other rights: choose a port above 1023.";
    if (EndsWithError(text, ECONNREFUSED))
        return plugin ? "Nothing accepts connections on port " + PortText(f.port) +
                            ": connect again; if it fails again, restart the program."
                      : "Nothing accepts connections there: check that the instrument is switched on and that its "
                        "address and port are right.";
    if (TimedOut(text) || EndsWithError(text, EHOSTUNREACH) || EndsWithError(text, ENETUNREACH))
        return "The device does not answer: check its address, the network cable and any firewall between.";
    // Comes after the error checks so that a plug-in whose port is taken gets the port advice
    // instead of this general one.
    if (f.stage == ConnectStage::PluginStart)
        return "Connect again; if it fails again, restart the program.";
    // A link failure with no recognised error ends here; the caller then adds no advice.
    return {};
}

std::string Reason(const ConnectFailure& f)
{
    if (!f.systemText.empty())
        return f.systemText;
    switch (f.stage) {
    case ConnectStage::PluginStart:
        return f.target == ConnectTarget::HostExerciser ? "the host exerciser did not start"
                                                         : "the simulator did not start";
    case ConnectStage::Identity: return "the device closed the link or did not confirm its identity";
    // Leaves the switch for the general phrase below.
    case ConnectStage::Link: break;
    }
    return "the link could not be opened";
}

} // namespace

std::string DescribeConnectFailure(const ConnectFailure& f)
{
    // The system's text names the address itself.
    std::string text = f.deviceName;
    if (f.systemText.empty())
        text += " (" + plat::FormatIPv4(f.address) + ":" + PortText(f.port) + ")";
    text += ": " + Reason(f) + ".";
    const std::string advice = Advice(f);
    if (!advice.empty())
        text += " " + advice;
    return text;
}

} // namespace qb::comm
