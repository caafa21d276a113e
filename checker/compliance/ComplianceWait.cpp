// WAIT_EVENT and the events that end a wait.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceOperands.h"

#include "platform/Text.h"

namespace compliance {

// Tokens "500" and "ANA" arm a 500 ms wait for trigger kind 1. A missing or unknown second token
// leaves waitEvent_ at 0, which no trigger matches, so only the timer ends that wait.
void CComplianceTestExecuter::ExecuteWaitEvent(const std::string& operand)
{
    const auto tokens = SplitOperand(operand);
    if (tokens.empty()) {
        FailTest(plat::Format("Syntax error in command WAIT_EVENT %s", operand.c_str()));
        return;
    }
    std::uint64_t timeout = 0;
    if (!ReadDecimalUnsigned(tokens[0], timeout))
        timeout = 0;
    // Clamps instead of truncating: 4294967296 would otherwise wrap to 0 and skip the wait.
    waitTimeout_ = static_cast<unsigned>(timeout > 0xFFFFFFFFu ? 0xFFFFFFFFu : timeout);
    waitEvent_ = 0;
    if (tokens.size() > 1) {
        if (tokens[1] == "ANA")
            waitEvent_ = 1;
        else if (tokens[1] == "PCHK")
            waitEvent_ = 2;
    }
    if (waitTimeout_ == 0) {
        // The event stays awaited: when it comes later it only sets the result.
        CancelWait();
        waitEventResult_ = 0;
        PostNextStep();
        return;
    }
    if (waitTimer_ != 0)
        return;
    // The callback keeps its own copy of the number, so one from an earlier wait no longer
    // matches.
    const std::uint64_t generation = ++waitGeneration_;
    waitTimer_ = host_.StartOneShotTimer(waitTimeout_, [this, generation] { OnWaitTimeout(generation); });
}

void CComplianceTestExecuter::OnWaitTimeout(std::uint64_t generation)
{
    // A wait ends once: by its event (which cancelled this timer) or here.
    if (waitTimer_ == 0 || generation != waitGeneration_)
        return;
    waitTimer_ = 0;
    // A trigger arriving after the timeout then finds nothing awaited and posts no second step.
    waitEvent_ = 0;
    host_.PostMessage(kMsgNextStep, 0);
}

void CComplianceTestExecuter::CancelWait()
{
    // A zero token means no timer is pending; OnWaitTimeout and OnTriggered both rely on that.
    if (waitTimer_ != 0) {
        host_.CancelOneShotTimer(waitTimer_);
        waitTimer_ = 0;
    }
}

void CComplianceTestExecuter::OnTriggered(int kind)
{
    if (kind == 1)
        anaTriggered_ = true;
    else if (kind == 2)
        pchkTriggered_ = true;
    // Excludes kind 0, which would otherwise match the "nothing awaited" value.
    if (kind != 0 && kind == waitEvent_) {
        waitEventResult_ = 1;
        if (waitTimer_ != 0) {
            CancelWait();
            waitEvent_ = 0;
            PostNextStep();
        }
    }
}

void CComplianceTestExecuter::OnTraceEmpty()
{
    traceEmpty_ = true;
    PostNextStep();
}

} // namespace compliance
