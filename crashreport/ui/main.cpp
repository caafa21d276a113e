// QuorbitCrashReport: started by Quorbit5 after a crash or an instrument
// failure with the reporting program's path, its version, the mode and the
// code. With fewer than four arguments it shows nothing and ends.

#include "crashreport/CrashCommandLine.h"
#include "crashreport/ui/CDlg.h"
#include "platform/SettingsStore.h"

#include <QApplication>

int main(int argc, char** argv)
{
    const std::optional<crash::CrashArguments> args = crash::ParseCrashArguments(argc, argv);
    if (!args) return 0;
    QApplication app(argc, argv);
    crash::CDlg dialog(*args, plat::SettingsStore::User());
    dialog.exec();
    return 0;
}
