#pragma once
// Registers the document file types with the desktop: a shared-MIME-info
// package and a .desktop entry below $XDG_DATA_HOME (~/.local/share when
// unset), then lets update-mime-database and xdg-mime (when installed)
// refresh the desktop's databases.

#include "app/DocTypeInfo.h"

#include <string>
#include <vector>

namespace app {

class CFileTypeRegistration {
public:
    struct Result {
        bool ok = false;
        std::string mimePackagePath;
        std::string desktopEntryPath;
        std::vector<std::string> mimeTypes;
        std::string error;
    };

    static std::string DataHome();                       // with trailing '/'
    static std::string MimeTypeOf(const DocTypeInfo& type);   // "application/x-quorbit-setupdocument"
    static std::string MimePackageText(const std::vector<DocTypeInfo>& types);
    static std::string DesktopEntryText(const std::vector<DocTypeInfo>& types, const std::string& programPath);

    // Writes both files (atomically) and runs the desktop tools that exist.
    static Result Register(const std::vector<DocTypeInfo>& types, const std::string& programPath);
    // Removes both files again.
    static bool Unregister();

private:
    // The types that get a MIME type: a file type identifier and an
    // extension not claimed by an earlier type.
    static std::vector<const DocTypeInfo*> Registered(const std::vector<DocTypeInfo>& types);
};

} // namespace app
