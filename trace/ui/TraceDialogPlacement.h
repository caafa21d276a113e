#pragma once
// The placement of a resizable trace dialog under a profile section of its
// own ("Width", "Height", "Left", "Top").

#include <string>

class QWidget;

// Restores a size of 100 to 20000 pixels each way, and the position when one was kept.
void RestoreTraceDialogPlacement(QWidget& dialog, const std::string& section);
void SaveTraceDialogPlacement(const QWidget& dialog, const std::string& section);
