#pragma once
// A dialog's size and position under a profile section of the program's
// profile (nothing is kept without one): restored when it first shows,
// saved when it goes.

#include <string>

class QWidget;

namespace cmdlistui {

void RestoreDialogPlacement(QWidget& dialog, const std::string& section);
void SaveDialogPlacement(const QWidget& dialog, const std::string& section);

} // namespace cmdlistui
