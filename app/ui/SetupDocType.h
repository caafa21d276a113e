#pragma once
// The analyzer setup document type of the program: its template (the setup
// document with its view) and the frame services the document reaches
// through the installed host.

#include <memory>

namespace uikit { class DocTemplate; }
class CQuorbit2000App;
struct HwInfo_T;

// The template of the setup documents; installs the host the documents use.
std::unique_ptr<uikit::DocTemplate> MakeSetupDocTemplate();

// After a board's workspace restore opened nothing: a new analyzer setup for
// the board, unless the command line asks for files, a DDE command, an
// embedded or an automation start, or the board is the host exerciser.
void OpenBoardStartDocument(CQuorbit2000App& app, const HwInfo_T& record);
