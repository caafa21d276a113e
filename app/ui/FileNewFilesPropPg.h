#pragma once
// The Files page of the File New sheet: the creatable document types, a
// file name and a folder. With a name the new document is saved there at
// once (after asking before an existing file is overwritten).

#include "resources/ResourceIds.h"
#include "uikit/PropertyPage.h"

#include <string>
#include <vector>

class CQuorbit2000App;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CFileNewFilesPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    struct Entry {
        res::Id id;
        const char* text;
    };

    CFileNewFilesPropPg(CQuorbit2000App& app, QWidget* parent = nullptr);

    // The document types offered now, in list order.
    static std::vector<Entry> OfferedTypes(const CQuorbit2000App& app);
    // location + name, the name without a trailing "." and with the type's
    // extension added unless it already ends with it (any case).
    static std::string BuildPath(const std::string& location, const std::string& name, const std::string& extension);
    // The location the page starts with: the folder used last (the documents
    // folder until a file dialog chose a file), else the user's documents folder.
    static std::string DefaultLocation(const CQuorbit2000App& app);
    // Why a new file cannot be written into the location; "" when it can.
    static std::string LocationRefusal(const std::string& location);
    static constexpr const char* kNoLocationText = "Please specify the location of the new file as a full folder path.";

    QListWidget* List() const { return list_; }
    QLineEdit* FileNameEdit() const { return name_; }
    QLineEdit* LocationEdit() const { return location_; }

    // Sheet's OK while this page is active: creates the document. false when
    // the sheet is to come back (the user wants another name).
    bool OnOK();

private:
    CQuorbit2000App& app_;
    QListWidget* list_;
    QLabel* hardwareLabel_;
    QComboBox* hardware_;
    QLineEdit* name_;
    QLineEdit* location_;
    QPushButton* browse_;
};
