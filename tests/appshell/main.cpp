#include "../app/AppTestMain.h"
#include "CVLURLRedirectorApp_Mac.h"

// These tests run inside the desktop variant of the application, quit timer included; every
// test runs in a process of its own, so each starts with a freshly started timer.
int main(int argc, char** argv)
{
    return RunApplicationTests<CVLURLRedirectorApp_Mac>(argc, argv);
}
