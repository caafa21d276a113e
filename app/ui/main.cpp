// Quorbit5: the application object runs the program.
#include "app/CrashHandler.h"
#include "app/ui/Quorbit2000App.h"

int main(int argc, char** argv)
{
    app::InstallCrashHandler();   // first: a crash from here on is reported
    CQuorbit2000App app;
    return app.Run(argc, argv);
}
