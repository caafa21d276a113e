#pragma once
// The store qualifier of a serial trace's capture: whether its setup still
// belongs to the capture's sampling mode (else the setup goes back to the
// trace with that mode and the trace counts as not store-qualified), and
// when the data display shows the note that request and link packets are
// not mixed into one line.

#include <cstdint>

class CSetup;

inline constexpr const char* kStoreQualifierNote =
    "Note when using store qualifier the reguest and link packets will not be mixed into one line!";
inline constexpr const char* kStoreQualifierNoteSection = "DataViewWarningDlg";

struct SerialStoreQualifiedCheck {
    bool storeQualified = false;
    bool reattach = false;   // hand the setup back with the capture's sampling mode
};

// subSetup, sequencer: those the trace keeps with its setup; samplingMode:
// the capture's (trace information). No setup: neither.
SerialStoreQualifiedCheck CheckSerialStoreQualified(const CSetup* setup, std::uint32_t subSetup,
                                                    std::uint32_t sequencer, std::uint32_t samplingMode);

// The note shows for a store-qualified trace in the data display (3) unless
// the user chose not to see it again; Ctrl held shows it always.
bool ShowsStoreQualifierNote(bool storeQualified, int viewType, bool suppressed, bool ctrlHeld);
