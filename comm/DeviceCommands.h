// Device message command codes and the 8-byte wire header.
//
// One shared header for the program and the board plug-ins: standard library
// only, header-only. Every device message is an 8-byte little-endian header
// followed by its payload:
//
//   offset 0  u16  command code
//   offset 2  u8   bus type
//   offset 3  u8   data type (0 ordinary, 1 first payload word is the data length)
//   offset 4  u32  payload length in bytes
//   offset 8  ...  payload
#pragma once

#include <cstddef>
#include <cstdint>

namespace qb::comm {

inline constexpr std::size_t kHeaderSize = 8;
// Largest payload a receiver accepts (20 971 520 bytes).
inline constexpr std::uint32_t kMaxPayload = 0x1400000;
// Largest host message payload that instruments and plug-ins accept for
// every command but the command list (exactly this many is taken).
inline constexpr std::uint32_t kDeviceMaxPayload = 102400;
// A command list (551): a 12-byte head {u32 rows, u32 repeats, u32 0}, then
// 48 bytes per row, at most 5460 rows (the PCI-X descriptor limit).
inline constexpr std::uint32_t kCommandListHeadSize = 12;
inline constexpr std::uint32_t kCommandListRowSize = 48;
inline constexpr std::uint32_t kCommandListMaxRows = 5460;
inline constexpr std::uint32_t kCommandListMaxPayload =
    kCommandListHeadSize + kCommandListMaxRows * kCommandListRowSize;   // 262 092
// Firmware images travel in blocks of this many data bytes.
inline constexpr std::uint32_t kFirmwareBlockSize = 10240;
// The payload of HOST_CMD_LINK_KEY: the key a plug-in board made at its start.
inline constexpr std::uint32_t kLinkKeySize = 32;

inline constexpr std::uint16_t kMinCommand = 1;
inline constexpr std::uint16_t kMaxCommand = 1100;
inline constexpr std::uint8_t kMaxBusType = 10;
inline constexpr std::uint8_t kMaxDataType = 1;

struct MessageHeader {
    std::uint16_t command = 0;
    std::uint8_t busType = 0;
    std::uint8_t dataType = 0;
    std::uint32_t length = 0;
};

// Writes the header in wire layout into out[0..7].
constexpr void EncodeHeader(const MessageHeader& h, std::uint8_t* out) noexcept
{
    out[0] = static_cast<std::uint8_t>(h.command & 0xFF);
    out[1] = static_cast<std::uint8_t>(h.command >> 8);
    out[2] = h.busType;
    out[3] = h.dataType;
    out[4] = static_cast<std::uint8_t>(h.length & 0xFF);
    out[5] = static_cast<std::uint8_t>((h.length >> 8) & 0xFF);
    out[6] = static_cast<std::uint8_t>((h.length >> 16) & 0xFF);
    out[7] = static_cast<std::uint8_t>((h.length >> 24) & 0xFF);
}

// Reads a header from in[0..7].
constexpr MessageHeader DecodeHeader(const std::uint8_t* in) noexcept
{
    MessageHeader h;
    h.command = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
    h.busType = in[2];
    h.dataType = in[3];
    h.length = static_cast<std::uint32_t>(in[4]) | (static_cast<std::uint32_t>(in[5]) << 8) |
               (static_cast<std::uint32_t>(in[6]) << 16) | (static_cast<std::uint32_t>(in[7]) << 24);
    return h;
}

// Little-endian 32-bit word helpers for payload fields.
constexpr std::uint32_t ReadLe32(const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr void WriteLe32(std::uint8_t* p, std::uint32_t v) noexcept
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    p[2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
    p[3] = static_cast<std::uint8_t>((v >> 24) & 0xFF);
}

// Big-endian (network order) 32-bit word helpers for the fields that travel
// in that order (discovery answers, holder addresses, stored parameters).
constexpr std::uint32_t ReadBe32(const std::uint8_t* p) noexcept
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

constexpr void WriteBe32(std::uint8_t* p, std::uint32_t v) noexcept
{
    p[0] = static_cast<std::uint8_t>((v >> 24) & 0xFF);
    p[1] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
    p[2] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    p[3] = static_cast<std::uint8_t>(v & 0xFF);
}

// The check every receiver applies before it allocates anything for a payload.
constexpr bool IsValidHeader(std::uint16_t command, std::uint8_t busType, std::uint8_t dataType,
                             std::uint32_t length) noexcept
{
    return command >= kMinCommand && command <= kMaxCommand && busType <= kMaxBusType &&
           dataType <= kMaxDataType && length <= kMaxPayload;
}

constexpr bool IsValidHeader(const MessageHeader& h) noexcept
{
    return IsValidHeader(h.command, h.busType, h.dataType, h.length);
}

}  // namespace qb::comm

// Command codes shared by the program and the instrument firmware.
// Codes 15, 21, 26, 29, 40 and 45-100 are not used by the program.

// Control and maintenance (1-100, except 41)
inline constexpr std::uint16_t HOST_CMD_FIRMWARE_UPLOAD_START = 1;
inline constexpr std::uint16_t HOST_CMD_FIRMWARE_UPLOAD_END = 2;
inline constexpr std::uint16_t HOST_CMD_FIRMWARE_UPLOAD_BLOCK = 3;
inline constexpr std::uint16_t HOST_CMD_FIRMWARE_UPLOAD_STATUS = 4;
inline constexpr std::uint16_t HOST_CMD_ECHO = 5;
inline constexpr std::uint16_t HOST_CMD_GET_BOARD_INFO = 6;
inline constexpr std::uint16_t HOST_CMD_BOARD_INFO = 7;
inline constexpr std::uint16_t HOST_CMD_IDENTIFY = 8;
inline constexpr std::uint16_t HOST_CMD_MEM_SELF_TEST_START = 9;
inline constexpr std::uint16_t HOST_CMD_MEM_SELF_TEST_RESULT = 10;
inline constexpr std::uint16_t HOST_CMD_MEM_SELF_TEST_GET_STATUS = 11;
inline constexpr std::uint16_t HOST_CMD_MEM_SELF_TEST_STOP = 12;
inline constexpr std::uint16_t HOST_CMD_DEBUG_MEMORY_ACCESS = 13;
inline constexpr std::uint16_t HOST_CMD_USB_SCAN = 14;
inline constexpr std::uint16_t HOST_CMD_DISCONNECT = 16;
inline constexpr std::uint16_t HOST_CMD_SET_HW_OPTIONS = 19;
inline constexpr std::uint16_t HOST_CMD_HW_OPTIONS = 20;
inline constexpr std::uint16_t HOST_CMD_REBOOT = 22;
inline constexpr std::uint16_t HOST_CMD_SENSOR_DATA = 23;
inline constexpr std::uint16_t HOST_CMD_SENSOR_SAMPLING = 24;
inline constexpr std::uint16_t HOST_CMD_SET_DEVICE_NAME = 25;
inline constexpr std::uint16_t HOST_CMD_MODULE_STATUS = 27;
inline constexpr std::uint16_t HOST_CMD_CONTROL_28 = 28;
inline constexpr std::uint16_t HOST_CMD_CONTROL_30 = 30;
inline constexpr std::uint16_t HOST_CMD_RESET_IRQ_OPTION = 31;
inline constexpr std::uint16_t HOST_CMD_CONTROL_32 = 32;
inline constexpr std::uint16_t HOST_CMD_CONTROL_33 = 33;
inline constexpr std::uint16_t HOST_CMD_CONTROL_34 = 34;
inline constexpr std::uint16_t HOST_CMD_CONTROL_35 = 35;
inline constexpr std::uint16_t HOST_CMD_DEVICE_LOG_TEXT = 36;
inline constexpr std::uint16_t HOST_CMD_DEVICE_FAILURE = 37;
inline constexpr std::uint16_t HOST_CMD_CREATE_CHECKSUMS = 38;
inline constexpr std::uint16_t HOST_CMD_CHECKSUMS = 39;
inline constexpr std::uint16_t HOST_CMD_READ_RAW_TRACE = 41;
inline constexpr std::uint16_t HOST_CMD_CONTROL_42 = 42;
inline constexpr std::uint16_t HOST_CMD_CONTROL_43 = 43;
inline constexpr std::uint16_t HOST_CMD_CONTROL_44 = 44;

// Analyzer, run control and trace (41, 101-105, 110, 111, 113-400)
inline constexpr std::uint16_t HOST_CMD_RUN = 101;
inline constexpr std::uint16_t HOST_CMD_HALT = 102;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_103 = 103;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_104 = 104;
inline constexpr std::uint16_t HOST_CMD_PROGRESS = 105;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_110 = 110;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_111 = 111;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_113 = 113;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_SETUP = 201;
inline constexpr std::uint16_t HOST_CMD_ANALYZER_STATUS = 202;
inline constexpr std::uint16_t HOST_CMD_TRACE_301 = 301;
inline constexpr std::uint16_t HOST_CMD_TRACE_302 = 302;
inline constexpr std::uint16_t HOST_CMD_TRACE_303 = 303;
inline constexpr std::uint16_t HOST_CMD_TRACE_304 = 304;
inline constexpr std::uint16_t HOST_CMD_TRACE_305 = 305;
inline constexpr std::uint16_t HOST_CMD_TRACE_SEARCH = 306;
inline constexpr std::uint16_t HOST_CMD_TRACE_307 = 307;
inline constexpr std::uint16_t HOST_CMD_TRACE_EDGE_SEARCH = 308;
inline constexpr std::uint16_t HOST_CMD_TRACE_309 = 309;
inline constexpr std::uint16_t HOST_CMD_TRACE_310 = 310;
inline constexpr std::uint16_t HOST_CMD_TRACE_311 = 311;
inline constexpr std::uint16_t HOST_CMD_READ_LINK_STATUS = 312;
inline constexpr std::uint16_t HOST_CMD_LINK_STATE = 313;
inline constexpr std::uint16_t HOST_CMD_IPMI_LOG = 314;
inline constexpr std::uint16_t HOST_CMD_TRACE_315 = 315;

// Protocol checker (401-500)
inline constexpr std::uint16_t HOST_CMD_PCHK_STATUS = 401;
inline constexpr std::uint16_t HOST_CMD_PCHK_402 = 402;
inline constexpr std::uint16_t HOST_CMD_PCHK_403 = 403;
inline constexpr std::uint16_t HOST_CMD_PCHK_SETUP = 404;
inline constexpr std::uint16_t HOST_CMD_PCHK_SELECT = 405;
inline constexpr std::uint16_t HOST_CMD_PCHK_406 = 406;
inline constexpr std::uint16_t HOST_CMD_PCHK_CLEAR = 407;
inline constexpr std::uint16_t HOST_CMD_PCHK_408 = 408;
inline constexpr std::uint16_t HOST_CMD_PCHK_409 = 409;

// Statistics (106, 107, 601-800)
inline constexpr std::uint16_t HOST_CMD_STATISTICS_106 = 106;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_107 = 107;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_STATUS = 601;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_SETUP = 602;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_603 = 603;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_604 = 604;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_605 = 605;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_606 = 606;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_607 = 607;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_608 = 608;
inline constexpr std::uint16_t HOST_CMD_STATISTICS_COUNTERS = 701;

// Exerciser and configuration scan (108, 109, 112, 501-600)
inline constexpr std::uint16_t HOST_CMD_CONFIG_SCAN = 108;
inline constexpr std::uint16_t HOST_CMD_READ_CONFIG_SPACE = 109;
inline constexpr std::uint16_t HOST_CMD_CONFIG_112 = 112;
inline constexpr std::uint16_t HOST_CMD_EXER_501 = 501;
inline constexpr std::uint16_t HOST_CMD_EXER_502 = 502;
inline constexpr std::uint16_t HOST_CMD_EXER_503 = 503;
inline constexpr std::uint16_t HOST_CMD_EXER_504 = 504;
inline constexpr std::uint16_t HOST_CMD_EXER_505 = 505;
inline constexpr std::uint16_t HOST_CMD_EXER_506 = 506;
inline constexpr std::uint16_t HOST_CMD_EXER_507 = 507;
inline constexpr std::uint16_t HOST_CMD_EXER_508 = 508;
inline constexpr std::uint16_t HOST_CMD_EXER_509 = 509;
inline constexpr std::uint16_t HOST_CMD_EXER_510 = 510;
inline constexpr std::uint16_t HOST_CMD_EXER_GET_INFO = 511;
inline constexpr std::uint16_t HOST_CMD_EXER_TARGET_WINDOW = 512;
inline constexpr std::uint16_t HOST_CMD_EXER_513 = 513;
inline constexpr std::uint16_t HOST_CMD_EXER_OPTIONS = 514;
inline constexpr std::uint16_t HOST_CMD_EXER_515 = 515;
inline constexpr std::uint16_t HOST_CMD_EXER_516 = 516;
inline constexpr std::uint16_t HOST_CMD_EXER_517 = 517;
inline constexpr std::uint16_t HOST_CMD_EXER_519 = 519;
inline constexpr std::uint16_t HOST_CMD_EXER_520 = 520;
inline constexpr std::uint16_t HOST_CMD_EXER_521 = 521;
inline constexpr std::uint16_t HOST_CMD_EXER_522 = 522;
inline constexpr std::uint16_t HOST_CMD_EXER_ABORT = 523;
inline constexpr std::uint16_t HOST_CMD_EXER_524 = 524;
inline constexpr std::uint16_t HOST_CMD_EXER_525 = 525;
inline constexpr std::uint16_t HOST_CMD_EXER_526 = 526;
inline constexpr std::uint16_t HOST_CMD_EXER_527 = 527;
inline constexpr std::uint16_t HOST_CMD_EXER_528 = 528;
inline constexpr std::uint16_t HOST_CMD_EXER_529 = 529;
inline constexpr std::uint16_t HOST_CMD_EXER_530 = 530;
inline constexpr std::uint16_t HOST_CMD_EXER_531 = 531;
inline constexpr std::uint16_t HOST_CMD_BUS_RESET = 533;
inline constexpr std::uint16_t HOST_CMD_EXER_534 = 534;
inline constexpr std::uint16_t HOST_CMD_EXER_535 = 535;
inline constexpr std::uint16_t HOST_CMD_EXER_536 = 536;
inline constexpr std::uint16_t HOST_CMD_EXER_537 = 537;
inline constexpr std::uint16_t HOST_CMD_EXER_538 = 538;
inline constexpr std::uint16_t HOST_CMD_EXER_539 = 539;
inline constexpr std::uint16_t HOST_CMD_EXER_RUN_COMMAND_LIST = 551;
inline constexpr std::uint16_t HOST_CMD_EXER_553 = 553;
inline constexpr std::uint16_t HOST_CMD_EXER_554 = 554;
inline constexpr std::uint16_t HOST_CMD_EXER_555 = 555;
inline constexpr std::uint16_t HOST_CMD_EXER_556 = 556;
inline constexpr std::uint16_t HOST_CMD_EXER_557 = 557;
inline constexpr std::uint16_t HOST_CMD_EXER_558 = 558;
inline constexpr std::uint16_t HOST_CMD_EXER_559 = 559;
inline constexpr std::uint16_t HOST_CMD_EXER_560 = 560;
inline constexpr std::uint16_t HOST_CMD_EXER_561 = 561;
inline constexpr std::uint16_t HOST_CMD_EXER_562 = 562;
inline constexpr std::uint16_t HOST_CMD_EXER_563 = 563;
inline constexpr std::uint16_t HOST_CMD_EXER_EXT_OPTIONS = 564;
inline constexpr std::uint16_t HOST_CMD_EXER_565 = 565;
inline constexpr std::uint16_t HOST_CMD_EXER_BAR = 568;
inline constexpr std::uint16_t HOST_CMD_EXER_570 = 570;
inline constexpr std::uint16_t HOST_CMD_EXER_571 = 571;
inline constexpr std::uint16_t HOST_CMD_EXER_572 = 572;
inline constexpr std::uint16_t HOST_CMD_EXER_573 = 573;
inline constexpr std::uint16_t HOST_CMD_EXER_574 = 574;
inline constexpr std::uint16_t HOST_CMD_EXER_575 = 575;

// Link (801-900), answered by the instrument's link itself
inline constexpr std::uint16_t HOST_CMD_KEEP_ALIVE = 801;
// The first message on a link to a board plug-in the program loaded: its
// payload is the key the plug-in made when it started (qb::comm::kLinkKeySize
// bytes, handed to the program in-process). A plug-in takes no command from
// a link that did not send it first; instruments never see it.
inline constexpr std::uint16_t HOST_CMD_LINK_KEY = 802;

// Internal to the instrument firmware (901-904); never on the wire
inline constexpr std::uint16_t HOST_CMD_INT_CONNECTED = 901;
inline constexpr std::uint16_t HOST_CMD_INT_DISCONNECTED = 902;
inline constexpr std::uint16_t HOST_CMD_INT_BYTE_STATUS = 903;
inline constexpr std::uint16_t HOST_CMD_INT_904 = 904;

namespace qb::comm {

// The payload length a command list of this row count has; 0 for more
// rows than a list may hold.
constexpr std::uint32_t CommandListPayloadSize(std::uint32_t rows) noexcept
{
    return rows <= kCommandListMaxRows ? kCommandListHeadSize + rows * kCommandListRowSize : 0;
}

// Whether a device takes a message of this command and payload length. A
// command list longer than the common limit is taken only when its head's
// row count accounts for the length (CommandListPayloadSize), which the
// reader checks before it allocates.
constexpr bool DeviceTakesPayload(std::uint16_t command, std::uint32_t length) noexcept
{
    return length <= kDeviceMaxPayload ||
           (command == HOST_CMD_EXER_RUN_COMMAND_LIST && length <= kCommandListMaxPayload);
}

}  // namespace qb::comm
