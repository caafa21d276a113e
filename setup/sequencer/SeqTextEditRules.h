#pragma once
// The rules of the sequencer text editor, free of any widget: where a
// parameter lies in a listing line, which parameter a click column picks,
// the moves between parameters and tokens, the enabling of Insert and
// Delete, the change codes sent after an insertion or a deletion, the
// contents and selection of the choice lists, the commits of the number
// entry, the prompts and the placement of the choice list.

#include <cstdint>
#include <string>
#include <vector>

namespace seqtext {

// Statement kinds (12: no statement on the line).
enum Kind : int {
    kSampling = 0, kStore = 1, kIf = 2, kDelay = 3, kCount = 4, kElsif = 5, kElse = 6,
    kTrigger = 7, kGoto = 8, kHalt = 9, kEndif = 10, kStartExerciser = 11, kNoLine = 12
};

// List kinds of the view.
enum ListKind : int {
    kListReplace = 0, kListUnits = 1, kListDelayValue = 2, kListCountValue = 3,
    kListTargets = 4, kListTriggerPositions = 5, kListNone = 6
};

// The keyword of a kind ("" past the table) and the names of the statement list.
const char* KindKeyword(int kind);
const char* KindName(int kind);

// The editing state of the view.
struct EditState {
    bool listForParam = false;   // a list or number entry for a parameter
    bool numberEntry = false;
    bool statementList = false;
    bool insertingEvent = false;
    bool exprEdit = false;
    bool listShown = false;
};
bool IsEditing(const EditState& s);

// A range of a line's text: start column and length; start -1 none.
struct Span {
    int start = -1;
    int length = 0;
    bool valid() const { return start >= 0; }
    int end() const { return start + length; }
};

// Where parameter n (1..3) of a line of the kind lies in the line (the
// listing line as shown, marker columns included). Kinds without
// parameters answer a zero-length span at column 0 for parameter 1.
Span ParameterSpan(const std::string& line, int kind, int param);
// The number of parameters of a kind (0 Sampling, Else, Halt, Endif).
int ParameterCount(int kind);
// The parameter a click at the column picks.
int ParameterAtColumn(const std::string& line, int kind, int column);

// A move between parameters: the line and parameter that become current.
struct ParamPos {
    int line = 0;
    int param = 0;
};
// Right: the next parameter, else the first of the next line while that is
// below lineCount - 1 (lineCount counts the trailing empty line); stays put
// otherwise. param 0 (none) gives the first parameter.
ParamPos NextParameter(int line, int kind, int param, int lineCount);
// Left: the previous parameter, else the last of the previous line (its
// kind given) while line > 0.
ParamPos PreviousParameter(int line, int kind, int param, int previousKind);
// The last parameter of a line of the kind (the expression of a Delay or Count).
int LastParameter(int kind);

// Enabling of Insert and Delete while nothing is being edited; lineCount
// counts the trailing empty line.
bool CanInsertAt(int line, int lineCount, int kind);
bool CanDeleteAt(int line, int lineCount, int kind);

// The change code and line after an insertion or a deletion.
struct Change {
    int code = 0;
    int line = -1;
};
Change InsertChange(int statesBefore, int statesAfter, int newLine);
Change DeleteChange(int statesBefore, int statesAfter, int deletedKind, int previousKind, int nextKind,
                    int deletedLine);

// Whether a whole token of the expression is one of the keywords "ALL",
// "ANYTHING", "NOTHING" ("BALL" is not; "!NOTHING" and "NOTHING+A" are).
// The first of NOTHING, ALL and ANYTHING that is a whole token of the
// expression (empty: none).
std::string FindKeywordToken(const std::string& expression);
bool HasKeywordToken(const std::string& expression);

// A choice list: items and the selected one (-1 none); refused true means
// the list is not offered (a beep).
struct ChoiceList {
    std::vector<std::string> items;
    int selected = -1;
    bool refused = false;
};
// The replace list for a token of an expression of tokenCount real tokens.
ChoiceList ReplaceList(const std::string& token, int tokenCount, bool storeMode,
                       const std::vector<std::string>& eventNames);
// The event insertion list for the expression text as it stands.
ChoiceList EventInsertList(const std::string& expression, bool storeMode,
                           const std::vector<std::string>& eventNames);
ChoiceList UnitList(int unit);
ChoiceList TargetList(int stateCount, unsigned target);
ChoiceList TriggerPositionList(const std::vector<std::string>& positions, int position);
ChoiceList StatementList(const std::vector<int>& kinds);
// The event names of a sub-setup as the lists and the model take them:
// in order, without "Anything".
std::vector<std::string> ListEventNames(const std::vector<std::string>& names);

// Number entry.
int DigitLimit(bool count);   // 5 for a delay value, 10 for a count
std::uint32_t CommitDelayValue(const std::string& digits);
std::uint32_t CommitCountValue(const std::string& digits);

// Token moves in the expression edit mode (index 0 is the place before the
// first token; tokenTotal counts the leading empty token).
enum class TokenKey { Left, Right, Home, End };
int MoveToken(int current, TokenKey key, int tokenTotal);

// Prompts.
std::string Prompt(const EditState& s, const std::string& checkMessage);
std::string ExpressionErrorStatus(const std::string& checkMessage);

// The first line of the listing as shown: "Start Sampling in" becomes the
// sampling line of the sub-setup's mode with fewer than two sub-setups
// (modeText is the mode's name, already with frequency for TIMING), else
// "Start Sampling in " becomes "Sampling in ".
std::string ReplaceFirstLine(const std::string& text, int subSetupCount, const std::string& modeText);

// Placement of the choice list in pixels, relative to the view's client area.
struct ListGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    int visibleRows = 0;
    bool scrollBar = false;
};
// (px, py) the pixel position of the selection start; rowHeight the list's
// item height; viewHeight the client height.
ListGeometry PlaceList(int px, int py, int charHeight, int charWidth, int rowHeight, int itemCount,
                       int widestChars, int scrollBarWidth, int viewHeight);

} // namespace seqtext
