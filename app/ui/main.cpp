// Quorbit5: the application object runs the program.
#include "app/ui/Quorbit2000App.h"

int main(int argc, char** argv)
{
    CQuorbit2000App app;
    return app.Run(argc, argv);
}
