/*
 * Registers the one current application object and pumps its thread's messages until WM_QUIT,
 * whose code becomes the exit code.
 */
#include "framework/application.h"

namespace kestrava {

Application* Application::s_current = nullptr;

Application::Application(const char* pszAppName) : m_pszAppName(pszAppName) {
    s_current = this;
}

Application::~Application() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

int Application::Run(HINSTANCE instance) {
    m_instance = instance;
    if (!InitInstance()) {
        return 0;
    }
    MSG message;
    // GetMessageA gives 0 for WM_QUIT but -1 on an error, so the test is for more than 0: a plain
    // truth test would take -1 for a message.
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

Window* Application::MainWindow() {
    return s_current != nullptr ? s_current->m_pMainWnd : nullptr;
}

HINSTANCE Application::ResourceInstance() {
    if (s_current != nullptr && s_current->m_instance != nullptr) {
        return s_current->m_instance;
    }
    return ::GetModuleHandleA(nullptr);
}

}  // namespace kestrava
