#pragma once
// The interface between the program and a firmware simulator plug-in
// (libhalvarexsim25x.so, libhalvarexsim27x.so). Shared by both sides: the
// plug-in exports one function with C linkage,
//
//     extern "C" ISimInterface* GetSimInterface(ISimObserver* observer);
//
// which returns a new interface object (null when memory runs out). The
// caller deletes the object through its virtual destructor before it frees
// the library. The operations keep this slot order.

#include <cstdint>

// Optional observer of the plug-in's host link, owned by the caller; the
// program passes null. Called on the plug-in's threads.
class ISimObserver {
public:
    virtual void Reserved() {}   // first operation: not used
    // 1 link starting, 2 listening (no host), 3 link closed, 4 host connected.
    virtual void OnLinkState(std::int32_t state) = 0;
    virtual void OnCommandReceived(std::int32_t command) = 0;
    virtual void OnCommandSent(std::int32_t command) = 0;

protected:
    ~ISimObserver() = default;
};

class ISimInterface {
public:
    virtual ~ISimInterface() = default;
    // busType 1 PCI, 2 PCI-X, 3 VME (4 for the XMC generation's library);
    // folders at most 511 characters (longer ones are cut); useMacSerial 0 or
    // not; *serialOut receives the board serial number, 0 on failure.
    // Returns non-zero on success.
    virtual std::int32_t Start(std::int32_t busType, const char* analyzerFolder, const char* checkerFolder,
                               const char* statisticsFolder, std::int32_t useMacSerial,
                               std::int32_t* serialOut) = 0;
    // Stops the running board; always 1.
    virtual std::int32_t Stop() = 0;
    // version[0] major, version[1] minor; *kind the board record revision. Returns 1.
    virtual std::int32_t GetInfo(std::uint16_t version[2], std::int32_t* kind) = 0;
    // Added after the first four, whose slots stay where they were.
    // The key of the running start (made anew by every Start): the program
    // sends it as the first message of its link (HOST_CMD_LINK_KEY) and the
    // plug-in serves no connection that does not. Copies kLinkKeySize bytes
    // to key and returns that count; 0 while stopped or when size is smaller.
    virtual std::int32_t GetLinkKey(std::uint8_t* key, std::uint32_t size) = 0;
    // After a failed Start: why the host link could not be opened (the
    // system's text, e.g. "cannot listen on 127.0.0.1:24001: Address already
    // in use"), cut to size - 1 characters and terminated; its length, 0
    // when there is no such reason.
    virtual std::int32_t GetStartError(char* text, std::uint32_t size) = 0;
};

using GetSimInterfaceFunction = ISimInterface* (*)(ISimObserver* observer);
constexpr const char* kGetSimInterfaceName = "GetSimInterface";
