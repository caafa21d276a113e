#include "app/FileTypeRegistration.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace app {

namespace {

constexpr const char* kPackageName = "quorbit5.xml";
constexpr const char* kDesktopName = "quorbit5.desktop";

// The program path quoted for an Exec line of a desktop entry.
std::string DesktopQuote(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

// The path of an executable found on PATH, or "".
std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    for (const std::string& dir : plat::Split(path, ':')) {
        if (dir.empty()) continue;
        std::string candidate = plat::JoinPath(dir, name);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Runs a tool without a shell and waits for it; true on exit code 0.
bool RunTool(const std::string& tool, std::vector<std::string> args) {
    std::vector<char*> argv;
    args.insert(args.begin(), tool);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string CFileTypeRegistration::DataHome() {
    const char* v = std::getenv("XDG_DATA_HOME");
    std::string dir = (v && v[0] == '/') ? std::string(v) : plat::HomeFolder() + ".local/share";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string CFileTypeRegistration::MimeTypeOf(const DocTypeInfo& type) {
    std::string id = plat::ToLower(type.fileTypeId);
    for (char& c : id)
        if (c == '.') c = '-';
    return "application/x-" + id;
}

std::vector<const DocTypeInfo*> CFileTypeRegistration::Registered(const std::vector<DocTypeInfo>& types) {
    std::vector<const DocTypeInfo*> result;
    for (const DocTypeInfo& t : types) {
        if (t.fileTypeId.empty() || t.extension.size() < 2) continue;
        bool claimed = false;
        for (const DocTypeInfo* r : result) claimed |= plat::EqualsNoCase(r->extension, t.extension);
        if (!claimed) result.push_back(&t);
    }
    return result;
}

std::string CFileTypeRegistration::MimePackageText(const std::vector<DocTypeInfo>& types) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const DocTypeInfo* t : Registered(types)) {
        xml += "  <mime-type type=\"" + plat::EscapeMarkup(MimeTypeOf(*t)) + "\">\n";
        xml += "    <comment>" + plat::EscapeMarkup(t->fileTypeName) + "</comment>\n";
        xml += "    <glob pattern=\"*" + plat::EscapeMarkup(plat::ToLower(t->extension)) + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    xml += "</mime-info>\n";
    return xml;
}

std::string CFileTypeRegistration::DesktopEntryText(const std::vector<DocTypeInfo>& types,
                                                    const std::string& programPath) {
    std::string mime;
    for (const DocTypeInfo* t : Registered(types)) mime += MimeTypeOf(*t) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorbit5\n"
           "Comment=Halvarex bus analyzer and exerciser\n"
           "Exec=" + DesktopQuote(programPath) + " %F\n"
           "Terminal=false\n"
           "Categories=Development;Electronics;\n"
           "MimeType=" + mime + "\n";
}

CFileTypeRegistration::Result CFileTypeRegistration::Register(const std::vector<DocTypeInfo>& types,
                                                              const std::string& programPath) {
    Result result;
    const std::string home = DataHome();
    const std::string mimeDir = home + "mime/";
    const std::string packageDir = mimeDir + "packages/";
    const std::string appDir = home + "applications/";
    result.mimePackagePath = packageDir + kPackageName;
    result.desktopEntryPath = appDir + kDesktopName;
    for (const DocTypeInfo* t : Registered(types)) result.mimeTypes.push_back(MimeTypeOf(*t));

    if (!plat::MakeFolders(packageDir) || !plat::MakeFolders(appDir)) {
        result.error = "Cannot create the folders below " + home;
        plat::Log(plat::LogLevel::Error, result.error);
        return result;
    }
    const std::string package = MimePackageText(types);
    const std::string desktop = DesktopEntryText(types, programPath);
    // Registered as it stands: nothing to write, no tool to run.
    if (plat::ReadFileText(result.mimePackagePath, 1 << 20) == package &&
        plat::ReadFileText(result.desktopEntryPath, 1 << 20) == desktop) {
        result.ok = true;
        return result;
    }
    if (!plat::WriteFileAtomic(result.mimePackagePath, package) ||
        !plat::WriteFileAtomic(result.desktopEntryPath, desktop)) {
        result.error = "Cannot write the file type registration below " + home;
        plat::Log(plat::LogLevel::Error, result.error);
        return result;
    }
    result.ok = true;

    // The desktop's own databases; missing tools are no error.
    if (std::string tool = FindTool("update-mime-database"); !tool.empty()) {
        if (!RunTool(tool, {mimeDir})) plat::Log(plat::LogLevel::Warning, "update-mime-database failed");
    }
    if (std::string tool = FindTool("update-desktop-database"); !tool.empty()) RunTool(tool, {appDir});
    if (std::string tool = FindTool("xdg-mime"); !tool.empty()) {
        std::vector<std::string> args = {"default", kDesktopName};
        args.insert(args.end(), result.mimeTypes.begin(), result.mimeTypes.end());
        if (!RunTool(tool, args)) plat::Log(plat::LogLevel::Warning, "xdg-mime default failed");
    }
    return result;
}

bool CFileTypeRegistration::Unregister() {
    const std::string home = DataHome();
    bool removed = plat::RemoveFile(home + "mime/packages/" + kPackageName);
    removed |= plat::RemoveFile(home + "applications/" + kDesktopName);
    if (std::string tool = FindTool("update-mime-database"); !tool.empty() && plat::FolderExists(home + "mime"))
        RunTool(tool, {home + "mime/"});
    return removed;
}

} // namespace app
