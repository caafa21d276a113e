// The expression tokens' clipboard block: any bytes. A refused block must
// leave the tokens untouched; an accepted one must write back to a block
// that reads back to the same tokens.

#include "grid/CLexTokens.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<CLex> tokens(1);
    tokens[0].SetToken(CLex::kName, "keep", 1);
    std::string error;
    if (!grid::ReadLexBlock(data, size, &tokens, &error)) {
        if (tokens.size() != 1 || tokens[0].GetText() != "keep" || error.empty()) std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> again = grid::WriteLexBlock(tokens);
    std::vector<CLex> back;
    if (!grid::ReadLexBlock(again.data(), again.size(), &back, &error) || back.size() != tokens.size()) std::abort();
    for (std::size_t i = 0; i < back.size(); ++i)
        if (back[i].GetText() != tokens[i].GetText() || back[i].GetType() != tokens[i].GetType() ||
            back[i].GetPosition() != tokens[i].GetPosition() || back[i].GetMark() != tokens[i].GetMark())
            std::abort();
    return 0;
}
