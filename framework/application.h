// Application: the process's one application object. WinMain hands control
// to Run, which calls InitInstance; an application whose InitInstance runs
// its main dialog modally returns FALSE there and the process ends.
#pragma once

#include <windows.h>

namespace kestrava {

class Window;

class Application {
public:
    // pszAppName: the program's name as its messages show it (kept, not
    // copied); the framework has none of its own.
    explicit Application(const char* pszAppName = nullptr);
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Returns the process exit code.
    int Run(HINSTANCE instance);

    static Application* Current() { return s_current; }
    // The running application's name, or null where there is none (tests).
    static const char* AppName() { return s_current != nullptr ? s_current->m_pszAppName : nullptr; }
    // The window that owns the application's dialogs, or null.
    static Window* MainWindow();
    // Module whose resources the program uses.
    static HINSTANCE ResourceInstance();

    Window* m_pMainWnd = nullptr;
    const char* const m_pszAppName;

protected:
    // Return FALSE to end the application without a message loop.
    virtual BOOL InitInstance() = 0;

private:
    static Application* s_current;
    HINSTANCE m_instance = nullptr;
};

}  // namespace kestrava
