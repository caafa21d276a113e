#pragma once
// Constant tables of the parallel-bus models (PCI, PCI-X, VME): the shape
// of their field tables, sampling-mode names, trigger position texts and
// the VME protocol-rule texts whose messages several rules share. All of it
// is built once and read-only afterwards, so any thread may read it.

#include <span>
#include <string>

namespace parallelbus {

inline constexpr int kBusPci = 0;
inline constexpr int kBusPcix = 1;
inline constexpr int kBusVme = 3;

// Field sets per sampling mode: event fields, trace list fields, trace waveform fields.
inline constexpr int kFieldSetCount = 3;
inline constexpr int kTriggerPositionCount = 101;

// PCI and PCI-X 3, VME 2; 0 for other buses.
int SamplingModeCount(int busType);
// Available (and default) field tables of a bus: field sets x sampling modes.
int FieldTableCount(int busType);
// field set x sampling-mode count + sampling mode; -1 outside the bus's tables.
int FieldTableIndex(int busType, int fieldSet, int mode);
// "TRANSFER", "STANDARD", "CLOCK" (PCI, PCI-X) or "STATE", "TIMING" (VME);
// "UNDEFINED" for any other mode.
const std::string& SamplingModeName(int busType, int mode);
// "0%" to "100%"; "UNDEFINED" for any other index.
const std::string& TriggerPositionText(int index);

// A VME protocol rule whose message is one of the shared texts; the rule's
// sentence is the subject followed by the message.
struct VmeRuleText {
    int rule;
    const char* name;
    const char* subject;
    const char* message;
    int Identifier() const { return 12000 + rule; }
};
std::span<const VmeRuleText> VmeRuleTexts();
// Null for a rule without a shared message.
const VmeRuleText* FindVmeRuleText(int rule);

} // namespace parallelbus
