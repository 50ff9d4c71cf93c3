#include <windows.h>

#include "app/morvane_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
    return theApp.Run(instance);
}
