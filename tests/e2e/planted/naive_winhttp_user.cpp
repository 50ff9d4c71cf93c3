// The control case of the planting tests: a program that imports WinHTTP the
// ordinary way, as Kestrava once did. Beside a planted winhttp.dll it loads
// that one; the exit code says which it got (0: the system's, 1: the plant).
#include <windows.h>
#include <winhttp.h>

int main() {
    return WinHttpCheckPlatform() ? 0 : 1;
}
