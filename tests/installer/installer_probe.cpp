// installer_probe.exe: what the installer test asks of Windows that Wine's
// own tools cannot answer (Wine 8's sc config fails, sc qc and icacls print
// nothing):
//   installer_probe start-type SERVICE N   sets the start type through the service manager
//   installer_probe status SERVICE         "state S exit E specific C" of its last status
//   installer_probe dacl PATH              "O:...D:..." of a file or folder, as SDDL
// Exit code 0, or 1 with the error on stderr.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cwchar>

#include "common/win32_handles.h"
#include "update/service/service_handle.h"

namespace {

int Fail(const char* what, DWORD dwError) {
    std::fprintf(stderr, "%s: error %lu\n", what, dwError);
    return 1;
}

int SetStartType(const wchar_t* name, DWORD dwStartType) {
    const kestrava::ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const kestrava::ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), name, SERVICE_CHANGE_CONFIG)
                                                  : nullptr);
    if (!service || !::ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, dwStartType, SERVICE_NO_CHANGE, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return Fail("ChangeServiceConfig", ::GetLastError());
    }
    return 0;
}

int PrintStatus(const wchar_t* name) {
    const kestrava::ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const kestrava::ServiceHandle service(manager ? ::OpenServiceW(manager.Get(), name, SERVICE_QUERY_STATUS)
                                                  : nullptr);
    SERVICE_STATUS status{};
    if (!service || !::QueryServiceStatus(service.Get(), &status)) {
        return Fail("QueryServiceStatus", ::GetLastError());
    }
    std::printf("state %lu exit %lu specific %lu\n", status.dwCurrentState, status.dwWin32ExitCode,
                status.dwServiceSpecificExitCode);
    return 0;
}

int PrintDacl(const wchar_t* path) {
    kestrava::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    const DWORD dwError = ::GetNamedSecurityInfoW(path, SE_FILE_OBJECT,
                                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                                  nullptr, nullptr, nullptr, descriptor.Receive());
    if (dwError != ERROR_SUCCESS) {
        return Fail("GetNamedSecurityInfo", dwError);
    }
    kestrava::LocalMemory<char*> text;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor.Get(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, text.Receive(),
            nullptr)) {
        return Fail("ConvertSecurityDescriptorToStringSecurityDescriptor", ::GetLastError());
    }
    std::printf("%s\n", text.Get());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"start-type") == 0) {
        return SetStartType(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    }
    if (argc == 3 && std::wcscmp(argv[1], L"status") == 0) {
        return PrintStatus(argv[2]);
    }
    if (argc == 3 && std::wcscmp(argv[1], L"dacl") == 0) {
        return PrintDacl(argv[2]);
    }
    std::fprintf(stderr, "usage: installer_probe start-type SERVICE N | status SERVICE | dacl PATH\n");
    return 2;
}
