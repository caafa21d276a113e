#pragma once
// The interface between the program and the host exerciser plug-in
// (libpontalis.so). The plug-in exports one function with C linkage,
//
//     extern "C" IPontalisInterface* GetPontalisInterface(void* reserved);
//
// which returns a new interface object, or null; the program passes null.
// The caller deletes the object through its virtual destructor before it
// frees the library. The operations keep this slot order, the same as the
// simulators' interface.

#include <cstdint>

class IPontalisInterface {
public:
    virtual ~IPontalisInterface() = default;
    // useMacSerial 0 or not; *serialOut receives the board serial number.
    // Returns non-zero on success.
    virtual std::int32_t Start(std::int32_t useMacSerial, std::int32_t* serialOut) = 0;
    // Stops the running exerciser; non-zero also when nothing ran.
    virtual std::int32_t Stop() = 0;
    // version[0] major, version[1] minor; *kind the board record revision.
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

using GetPontalisInterfaceFunction = IPontalisInterface* (*)(void* reserved);
constexpr const char* kGetPontalisInterfaceName = "GetPontalisInterface";
