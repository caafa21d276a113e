/*
 * Splits an event expression into operator and word tokens, lets callers edit single tokens, and
 * joins them back into text. Parse also rebuilds the word list for the chosen mode, and IsWord and
 * ReplaceWord depend on that list, so a parse has to come first.
 */
#include "setup/sequencer/CSeqEventExpressionModel.h"

#include <algorithm>

bool CSeqEventExpressionModel::IsOperator(char c)
{
    return c == '!' || c == '+' || c == '*' || c == '(' || c == ')';
}

bool CSeqEventExpressionModel::Parse(const std::string& text, const std::vector<std::string>& eventNames,
                                     bool storeMode)
{
    storeMode_ = storeMode ? 1 : 0;
    words_.clear();
    if (storeMode) {
        words_.push_back("NOTHING");
        words_.push_back("ALL");
    } else {
        words_.push_back("ANYTHING");
    }
    words_.insert(words_.end(), eventNames.begin(), eventNames.end());
    // For "A*(B+C)" with A, B and C known, the list ends up as "", "A", "*", "(", "B", "+", "C",
    // ")".
    tokens_.assign(1, std::string());
    std::string word;
    for (char c : text) {
        // Everything except the five operators belongs to a word, spaces included, so "A * B"
        // fails unless the names contain "A " and " B".
        if (!IsOperator(c)) {
            word += c;
            continue;
        }
        if (!word.empty()) {
            if (!IsWord(word))
                return false;
            tokens_.push_back(word);
            word.clear();
        }
        tokens_.emplace_back(1, c);
    }
    if (word.empty())
        return true;
    if (!IsWord(word))
        return false;
    tokens_.push_back(word);
    return true;
}

std::string CSeqEventExpressionModel::GetText() const
{
    std::string text;
    for (const std::string& t : tokens_)
        text += t;
    return text;
}

bool CSeqEventExpressionModel::GetToken(int index, std::string& out) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= tokens_.size())
        return false;
    out = tokens_[static_cast<std::size_t>(index)];
    return true;
}

bool CSeqEventExpressionModel::SetToken(int index, const std::string& text)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tokens_.size())
        return false;
    tokens_[static_cast<std::size_t>(index)] = text;
    return true;
}

bool CSeqEventExpressionModel::RemoveToken(int index)
{
    // The cast turns a negative index into a huge one, so this single test refuses both ends.
    if (static_cast<std::size_t>(static_cast<unsigned>(index)) >= tokens_.size())
        return false;
    tokens_.erase(tokens_.begin() + index);
    return true;
}

bool CSeqEventExpressionModel::InsertToken(int index, const std::string& token)
{
    const std::string current = GetText();
    if (current.empty()) {
        if (storeMode_ ? token == "ANYTHING" : (token == "ALL" || token == "NOTHING"))
            return false;
    } else if (current == "ALL" || current == "ANYTHING" || current == "NOTHING") {
        // A keyword stands alone. (Testing whether the text merely occurs
        // inside the joined keywords would also freeze a lone event such as
        // "A" or "THING".)
        return false;
    }
    if (index < 0)
        return false;
    // An index past the end appends; index 0 puts the token before the empty one that Parse leaves
    // in front.
    const std::size_t at = std::min(static_cast<std::size_t>(index), tokens_.size());
    tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(at), token);
    return true;
}

bool CSeqEventExpressionModel::IsWord(const std::string& text) const
{
    return std::find(words_.begin(), words_.end(), text) != words_.end();
}

void CSeqEventExpressionModel::ReplaceWord(const std::string& oldName, const std::string& newName)
{
    // The word list itself is not updated, so the new name passes IsWord only if it was already
    // listed or after another Parse.
    for (std::string& t : tokens_)
        if (t == oldName && IsWord(t))
            t = newName;
}
