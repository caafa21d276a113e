#pragma once
// An event expression of the sequencer split into tokens for the editors:
// operator characters ("!", "+", "*", "(", ")") and words. Words are the
// keywords of the mode ("NOTHING" and "ALL" for a store expression,
// "ANYTHING" for a guard) and the event names the caller gives. After a
// parse the token list starts with one empty token, so the first real token
// has index 1 and index 0 stands for the place before it.

#include <string>
#include <vector>

class CSeqEventExpressionModel {
public:
    // Tokenizes the text; false when a word is neither a keyword of the mode
    // nor one of the names (the tokens read before it stay).
    bool Parse(const std::string& text, const std::vector<std::string>& eventNames, bool storeMode);

    std::string GetText() const;
    bool GetToken(int index, std::string& out) const;
    bool SetToken(int index, const std::string& text);
    bool RemoveToken(int index);
    // Inserts a token at the index (0 or more). Into an empty expression a
    // store expression refuses "ANYTHING" and a guard refuses "ALL" and
    // "NOTHING"; once the expression is one of the keywords nothing more is
    // accepted.
    bool InsertToken(int index, const std::string& token);
    bool IsWord(const std::string& text) const;
    // Every token that is a word equal to oldName becomes newName.
    void ReplaceWord(const std::string& oldName, const std::string& newName);

    bool IsStoreMode() const { return storeMode_ != 0; }
    const std::vector<std::string>& GetTokens() const { return tokens_; }

    static bool IsOperator(char c);

private:
    int storeMode_ = 0;
    std::vector<std::string> words_;
    std::vector<std::string> tokens_;
};
