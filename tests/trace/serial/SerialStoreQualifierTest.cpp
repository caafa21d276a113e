// The store qualifier of a serial capture: the setup checked against the
// capture's sampling mode, and when the data display shows the note.

#include "setup/analyzer/CSetup.h"
#include "trace/serial/SerialStoreQualifier.h"

#include <gtest/gtest.h>

namespace {

// A default-built CSetup stands for the setup in use; the first case passes none, which has to be
// accepted without a reattach. Sub-setup 1 against mode 1 agrees, while sub-setup 0 against mode 2
// differs and asks for the reattach.
TEST(SerialStoreQualifier, TheSetupOfAnotherSamplingModeGoesBackAndCountsAsNotQualified)
{
    const CSetup setup;
    struct Case {
        const char* name;
        const CSetup* setup;
        std::uint32_t subSetup, mode;
        bool reattach;
    };
    const Case cases[] = {
        {"no setup", nullptr, 0, 0, false},
        {"the capture's sampling mode", &setup, 1, 1, false},
        {"another sampling mode", &setup, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SerialStoreQualifiedCheck check = CheckSerialStoreQualified(c.setup, c.subSetup, 0, c.mode);
        EXPECT_EQ(check.reattach, c.reattach);
        EXPECT_FALSE(check.storeQualified);   // (no sequencer stores selectively here)
    }
}

// Three conditions combine: the trace is store qualified, the view type is 3, and the note is
// either not suppressed or Ctrl is held. Ctrl therefore overrides the suppression, but it brings
// up no note in view type 1 or for a trace that is not qualified.
TEST(SerialStoreQualifier, TheNoteShowsInTheDataDisplayUnlessSuppressedOrWithCtrl)
{
    struct Case {
        bool qualified;
        int viewType;
        bool suppressed, ctrl, shows;
    };
    const Case cases[] = {
        {true, 3, false, false, true},  {true, 3, true, false, false}, {true, 3, true, true, true},
        {true, 4, false, false, false}, {true, 1, false, true, false}, {false, 3, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowsStoreQualifierNote(c.qualified, c.viewType, c.suppressed, c.ctrl), c.shows)
            << c.qualified << " " << c.viewType << " " << c.suppressed << " " << c.ctrl;
}

} // namespace
