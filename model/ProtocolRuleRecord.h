#pragma once
// One node of a protocol checker's rule tree, the same record for every bus
// that has a checker: a group or a rule. Groups follow each other through
// next, a group's rules through child and then next. A group has both bits
// -1 and help topic 0; a rule's bits are its check bit (PCI Express: the
// rule id and its second id) and helpTopic its help context identifier.
// The description is `description` directly followed by `reference` (null
// when it has one part).

struct ProtocolRuleRecord {
    const ProtocolRuleRecord* next;
    const ProtocolRuleRecord* child;
    int id;
    int id2;
    const char* name;
    const char* description;
    const char* reference;
    int helpTopic;
};
