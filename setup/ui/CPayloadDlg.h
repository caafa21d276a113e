#pragma once
// The payload dialog: edits a TLP payload pattern one DWORD per row in the
// payload grid, as the hex text of a 32-bit field. At most 64 DWORDs are
// shown; entries past them are left as they were. Title and settings
// section are the field's name.

#include "setup/ui/CResizableDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CPayloadGrid;

class CPayloadDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CPayloadDlg(QWidget* parent = nullptr);

    std::string fieldName;
    int dwordCount = 32;                 // the field's DWORDs (shown: at most 64)
    std::vector<std::uint64_t> values;   // entry j: DWORD j's value
    std::vector<std::uint64_t> masks;    // entry j: DWORD j's mask (1 = compared)

    CPayloadGrid* Grid() const { return grid_; }
    // The text of a DWORD's value and mask as the grid shows it.
    static std::string FormatDword(std::uint64_t value, std::uint64_t mask);
    // Parses a row's text into value and mask (from a new field's defaults).
    static void ParseDword(const std::string& text, std::uint64_t& value, std::uint64_t& mask);

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    CPayloadGrid* grid_;
};
