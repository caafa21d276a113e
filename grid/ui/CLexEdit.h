#pragma once
// The expression edit: its content is a sequence of expression tokens, and
// the caret and the selection move by whole tokens. Operators are typed;
// operands come from the owning dialog through InsertLex. Tokens travel on
// the clipboard as "QUORBIT_LEX" beside the plain text.

#include "grid/CLexTokens.h"

#include <QLineEdit>

#include <cstdint>
#include <string>
#include <vector>

namespace grid {

class CLexEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CLexEdit(QWidget* parent = nullptr);

    void InsertLex(std::uint32_t type, const std::string& text, std::uint32_t position);
    // Inserts the clipboard's tokens at the selection start; false (nothing
    // changed) without a valid token block.
    bool PasteLex();
    bool CopyLex(bool cut);
    void DeleteLex(bool atCaret);
    const std::vector<CLex>& GetLexArray() const { return tokens_.Tokens(); }
    // Takes the tokens; the text is not rebuilt.
    void SetLexArray(const std::vector<CLex>& tokens) { tokens_.SetTokens(tokens); }
    void SetLexText(const QString& text);
    void SetMode(std::uint32_t mode) { mode_ = mode; }
    std::uint32_t Mode() const { return mode_; }
    void MoveCaretToEnd();
    // Removes count tokens before the caret.
    void DeleteBeforeCaret(int count);
    QPoint PosFromChar(int index) const;
    int SnapToToken(int position, int direction) const { return tokens_.SnapToToken(position, direction); }
    const CLexTokens& Tokens() const { return tokens_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The selection in characters, start <= end.
    void Selection(int* start, int* end) const;
    // The window text from the tokens, the caret at the end of token index.
    void Rebuild(int caretToken);
    void MoveTo(int position, bool extend);
    int anchor_ = 0;
    bool capturing_ = false;
    std::uint32_t mode_ = 0;
    CLexTokens tokens_;
};

} // namespace grid
