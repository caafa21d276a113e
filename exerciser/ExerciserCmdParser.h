/*
 * Keeps the target of the exerciser parser together with the results of the last line parsed. A
 * caller builds it for a bus, host mode and variant, calls ParseCommand, and on a result of 1
 * reads code, payload and data size before the next line replaces them. The target selects the
 * command table and the local memory size, and the command list holds indexes into that table. The
 * private parsers share one pattern: ScanArgs converts the arguments into a Scan, values are
 * checked, and Succeed or Fail stores the outcome and gives the return value.
 */
#pragma once
// The exerciser command language: one command line, checked against the
// command set of the connected exerciser (host, PCI, PCI-X, PCI-X E2 or
// VME), becomes a command code with its little-endian payload, or an error
// text. The parser sends nothing; the exerciser document builds the device
// message from the results. GUI thread only.

#include "exerciser/ExerciserArgScanner.h"
#include "exerciser/ExerciserCommandSets.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct HwInfo_T;
class IExerciserCmdDocument;
class IExerciserFileSystem;

class CExerciserCmdParser {
public:
    static constexpr int kBusPci = 0, kBusPcix = 1, kBusVme = 2, kBusUndefined = 5;
    // Has the same number as kBusUndefined but belongs to another field; it counts only together
    // with kBusPcix.
    static constexpr int kVariantPcixE2 = 5;
    // The size is an exclusive bound: with this default the last valid local address is 0x7FFFFF,
    // and with the E2 size below it is 0x1FFF.
    static constexpr std::uint32_t kDefaultLocalMemorySize = 0x800000;
    static constexpr std::uint32_t kE2LocalMemorySize = 8192;
    static constexpr std::size_t kErrorTextSize = 256;   // the error text stays below this

    // The parser's target as the connected device's record gives it.
    struct Target {
        // A default target has no command set, so a parser built from it refuses all lines until
        // SetTarget gives it a real bus.
        int busType = kBusUndefined;
        int hostMode = 0;
        int variant = 0;
    };
    static Target TargetOf(const HwInfo_T& record);

    // document may be null (no script state, zero state block); fileSystem
    // null means the real one.
    CExerciserCmdParser(int busType, int hostMode, int variant, const IExerciserCmdDocument* document,
                        const IExerciserFileSystem* fileSystem = nullptr);
    virtual ~CExerciserCmdParser();
    CExerciserCmdParser(const CExerciserCmdParser&) = delete;
    CExerciserCmdParser& operator=(const CExerciserCmdParser&) = delete;

    // Keeps the host mode given at construction; changing between host and other exercisers takes
    // a new parser.
    void SetTarget(int busType, int variant);
    // Call it after SetTarget, which sets the size again and would undo an earlier call.
    void SetLocalMemorySize(std::uint32_t size);

    // 1 on success (code, payload and length set, error text " "), 0 on
    // failure (error text set, no payload, current line empty).
    int ParseCommand(std::string_view line);

    std::uint32_t GetCommandCode() const { return m_code; }
    // Points into the parser's own buffer and is null for a command without payload. The next
    // ParseCommand or a move of the buffer ends its use, so copy the bytes if they must last.
    const std::uint8_t* GetPayload() const { return m_payload.empty() ? nullptr : m_payload.data(); }
    std::uint32_t GetPayloadLength() const { return static_cast<std::uint32_t>(m_payload.size()); }
    std::span<const std::uint8_t> Payload() const { return m_payload; }
    const std::string& GetErrorText() const { return m_error; }
    // Data size in bytes of the last command, 4 where the command has none.
    int GetDataSize() const { return m_dataSize; }
    const std::string& GetCurrentLine() const { return m_currentLine; }
    std::uint32_t GetLocalMemorySize() const { return m_localMemorySize; }
    // Index of the help topic in the current table, or -1 for the overview.
    int GetHelpIndex() const { return m_helpIndex; }
    int IsHelpTopicNotFound() const { return m_helpTopicNotFound; }

    void UpdateCommandList(const std::string* text);
    // The entries are indexes for GetCommandKeyword and the other getters below, valid until the
    // target changes or the list is rebuilt.
    const std::vector<std::uint32_t>& GetCommandList() const { return m_commandList; }
    int GetCommandCount() const;

    std::string GetCommandKeyword(int index) const;
    std::string GetCommandDisplayName(int index) const;
    std::string GetCommandSyntax(int index) const;
    std::string GetCommandDescription(int index) const;
    // The help lines after a help command: 1 and the lines, else 0 and the
    // array left alone.
    int GetHelpLines(std::vector<std::string>& lines) const;

    static std::string GetCommandName(int busType, int hostMode, std::uint32_t code, bool displayName);

private:
    using Conv = exer::Conv;
    using ArgValue = exer::ArgValue;
    // Arguments in typed order; only the first n hold converted values, so a parser tests n before
    // it reads an optional one. The array is as long as the longest form, six BARs of three
    // arguments each, and a longer conversion list needs a larger array.
    struct Scan {
        ArgValue v[18];
        std::size_t n = 0;
    };

    const exer::CommandSetTable* Table() const;
    exer::CmdSet CurrentSet() const;
    bool IsPcix() const { return m_busType == kBusPcix; }
    // Ignores host mode, so a PCI-X host with this variant counts as E2 too. Code that must tell
    // them apart tests the host mode first, as CurrentSet and SetTarget do.
    bool IsE2() const { return m_busType == kBusPcix && m_variant == kVariantPcixE2; }
    bool ScriptActive() const;        // recording, running or being verified
    bool RunningOrVerifying() const;
    bool Verifying() const;
    // Lifts the local memory bounds for a host exerciser only while a script is verified. When the
    // script is recorded or run, the same addresses are checked.
    bool HostSkipsLocalChecks() const { return m_hostMode && Verifying(); }
    std::uint32_t StateWord(std::size_t offset) const;
    std::uint8_t StateByte(std::size_t offset) const;
    bool FileExists(const std::string& path) const;

    int Fail(std::string_view message);
    // The attribute lets the compiler check the arguments against the format. The numbers are 2
    // and 3 because the hidden object pointer counts as the first argument.
    int Failf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Succeed(std::uint32_t code, std::vector<std::uint8_t>&& payload);

    // Conversion, count check and re-print check of the shared argument rules.
    bool ScanArgs(std::string_view args, std::span<const Conv> convs, std::size_t min, std::size_t max, Scan& s,
                  bool upperHex = false);
    // converted is the number of arguments the scan could read, which may be lower than the number
    // typed.
    bool CheckArgumentCount(std::string_view args, std::size_t converted, std::size_t min, std::size_t max);

    int Dispatch(const exer::CommandEntry& entry, const std::string& args, std::string_view rawArgs);

    // Shared vocabularies.
    bool ParseBusCommand(char space, std::string_view mnemonic, bool write, std::uint32_t& code);
    bool ParseReadCommand(char space, std::string_view mnemonic, std::uint32_t& code);
    bool ParseWriteCommand(char space, std::string_view mnemonic, std::uint32_t& code);
    bool ParseDataSize(std::uint64_t size);
    bool CheckDataSizeForCommand(std::uint32_t size, std::uint32_t command);
    std::uint32_t LimitBurstLength(std::uint32_t burst, std::uint32_t command) const;
    static std::uint64_t AlignToDataSize(std::uint64_t address, std::uint32_t size);
    bool ParsePattern(std::string_view word, std::uint32_t dataSize, std::uint64_t start, std::uint64_t end,
                      std::uint32_t localAddr, std::uint32_t& patternCode, std::uint64_t& patternValue);
    bool CheckRangeOrder(std::uint64_t start, std::uint64_t end);
    bool CheckConfigAddress(std::uint64_t bus, std::uint64_t device, std::uint64_t function);
    bool LocalMemoryMissing();

    // Memory and configuration commands.
    int ParseDisplay(const std::string& args, bool vmePci);
    int ParseModify(const std::string& args, bool vmePci);
    int ParseWrite(const std::string& args);
    int ParseFill(const std::string& args);
    int ParseTest(const std::string& args);
    int ParseCompare(const std::string& args);
    int ParseCycleSequence(const std::string& args);
    int ParseExercise(const std::string& args);
    int ParseConfigDisplay(const std::string& args);
    int ParseConfigModify(const std::string& args, std::uint32_t code);
    int ParseMemoryFileCommand(std::string_view args, exer::CmdId id);

    // DMA, local memory, interrupt, target, option and script commands.
    int ParseDma(const std::string& args);
    int ParseDmaAbort(const std::string& args);
    int ParseIntack(const std::string& args);
    int ParseSpecial(const std::string& args);
    int ParseScan(const std::string& args);
    int ParseLocalDisplay(const std::string& args, std::uint32_t code);
    int ParseLocalFill(const std::string& args);
    int ParseLocalCopy(const std::string& args);
    int ParseTarget(const std::string& args);
    int ParseInterrupt(const std::string& args);
    int ParseInterruptExercise(const std::string& args);
    int ParseOptions(const std::string& args);   // PCI, PCI-X and PCI-X E2
    int ParseE2ExtOptions(const std::string& args);
    int ParseBar(const std::string& args);
    int ParseIo(const std::string& args);
    int ParseRetrain(const std::string& args);
    int ParseNoArguments(const std::string& args, std::uint32_t code);
    int ParseUserInput(const std::string& args);
    int ParseCommandList(std::string_view args);
    // args is the normalised text for numbers; rawArgs is the same text only trimmed, for file
    // names and comments.
    int ParseScriptCommand(exer::CmdId id, std::string_view word, const std::string& args, std::string_view rawArgs);
    int ShowHelp(const std::string& args);
    int ParseContinueCommand(std::string_view word);

    // VME commands.
    bool ParseSingleAddressModifier(std::string_view word, std::uint32_t& code, std::uint32_t& dataSize);
    bool ParseTransferModifier(std::string_view word, bool broadcast, std::uint32_t& code, std::uint32_t& dataSize,
                               std::uint32_t& blockLength);
    bool CheckSlaveSelect(std::uint64_t select);
    int ParseVmeDisplay(const std::string& args);
    int ParseVmeModify(const std::string& args);
    int ParseVmeWrite(const std::string& args);
    int ParseVmeFill(const std::string& args);
    int ParseVmeTestCompare(const std::string& args, bool test);
    int ParseVmeCycleSequence(const std::string& args);
    int ParseVmeExercise(const std::string& args);
    int ParseVmeDma(const std::string& args);
    int ParseVmeIntack(const std::string& args);
    int ParseVmeInterrupt(const std::string& args);
    int ParseVmeTarget(const std::string& args);
    int ParseVmeOptions(const std::string& args);
    int ParseVmeExtOptions(const std::string& args);

    int m_busType;
    // Set by the constructor and not changed afterwards.
    int m_hostMode;
    // Can still hold an earlier code after a failure, so look at the result of ParseCommand first.
    std::uint32_t m_code = 0;
    std::vector<std::uint8_t> m_payload;
    // A single blank stands for no error; the text is not empty in that case.
    std::string m_error = " ";
    std::vector<std::uint32_t> m_commandList;
    int m_dataSize = 4;
    // Set when help is asked for one unknown topic, and cleared at the start of each line.
    int m_helpTopicNotFound = 0;
    int m_helpIndex = -1;
    // Borrowed, like the file system below: neither is deleted here, and both must outlive the
    // parser. This one may be null, the file system is not after construction.
    const IExerciserCmdDocument* m_document;
    const IExerciserFileSystem* m_fileSystem;
    std::string m_currentLine;
    int m_variant;
    std::uint32_t m_localMemorySize = kDefaultLocalMemorySize;
    bool m_lastWasHelp = false;
};
