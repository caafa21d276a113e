#pragma once
// The options dialog's File Locations page: the documents, templates,
// compliance checker and log folders. No "Apply": OK hands the folders to
// the application and stores them; Cancel does nothing.

#include "panes/options/FileLocationsStore.h"
#include "panes/options/ui/CCustomizePage.h"

#include <functional>

class QLineEdit;

class CCustomizeFileLocationPage : public CCustomizePage {
    Q_OBJECT
public:
    using Applier = std::function<void(const options::FileLocations&)>;
    explicit CCustomizeFileLocationPage(QWidget* parent = nullptr);

    // With a section: reads the folders (defaults below the user's documents
    // and data folders) and hands them to the application.
    void Initialize(const options::FileLocations& defaults, plat::SettingsStore* store, const std::string& key,
                    Applier applier);
    const options::FileLocations& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool OnClosePage(bool ok) override;

    QLineEdit* DocumentsEdit() const { return edits_[0]; }
    QLineEdit* TemplatesEdit() const { return edits_[1]; }
    QLineEdit* ComplianceEdit() const { return edits_[2]; }
    QLineEdit* LogEdit() const { return edits_[3]; }

private:
    options::FileLocations settings_;
    QLineEdit* edits_[4];
};
