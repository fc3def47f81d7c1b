#include "AppTestMain.h"
#include "CVLURLRedirectorApp.h"

// The tests run inside the redirector's own application object (without the quit timer of
// the desktop variant), so message boxes get the application's title as they do for users.
int main(int argc, char** argv)
{
    return RunApplicationTests<CVLURLRedirectorApp>(argc, argv);
}
