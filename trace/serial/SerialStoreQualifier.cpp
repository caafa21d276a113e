/*
 * Decides whether a trace counts as store-qualified, from its setup and the capture's sampling
 * mode, and when the note about it appears.
 */
#include "trace/serial/SerialStoreQualifier.h"

#include "setup/analyzer/CSetup.h"

SerialStoreQualifiedCheck CheckSerialStoreQualified(const CSetup* setup, std::uint32_t subSetup,
                                                    std::uint32_t sequencer, std::uint32_t samplingMode)
{
    SerialStoreQualifiedCheck check;
    if (!setup)
        return check;
    // This returns before the setup is asked, so reattach and storeQualified are never both true.
    if (subSetup != samplingMode) {
        check.reattach = true;
        return check;
    }
    check.storeQualified = setup->IsSequencerStoreQualified(static_cast<int>(subSetup), static_cast<int>(sequencer));
    return check;
}

bool ShowsStoreQualifierNote(bool storeQualified, int viewType, bool suppressed, bool ctrlHeld)
{
    return storeQualified && viewType == 3 && (!suppressed || ctrlHeld);
}
