// A screen reader's view of a window in this process: its client object
// through OLEACC's AccessibleObjectFromWindow, as screen readers ask for it,
// and what it says of itself. OLEACC is loaded at run time: its import
// library and the uuid library both define IID_IAccessible.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace kestrava::test {

// Asks a window's client accessibility object for its name, role, state and default action, or has
// it carry that action out. Both entry points fetch the object anew, address it as itself rather
// than a child, and release it before returning. A property the object does not supply keeps its
// initial value here, so found tells a missing object from a silent one.
struct AccessibleAnswer {
    bool found = false;
    std::string name;
    long role = -1;
    long state = -1;
    std::string defaultAction;
};

// Returns null on any failure; otherwise the caller owns one reference and must Release it. The
// DLL is not unloaded here, so it stays mapped while the object is in use.
inline IAccessible* AccessibleObjectOf(HWND window) {
    using Function = decltype(&::AccessibleObjectFromWindow);
    const HMODULE oleacc = ::LoadLibraryW(L"oleacc.dll");
    if (oleacc == nullptr) {
        return nullptr;
    }
    const auto function =
        reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(oleacc, "AccessibleObjectFromWindow")));
    IAccessible* object = nullptr;
    if (function == nullptr ||
        FAILED(function(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)))) {
        return nullptr;
    }
    return object;
}

// Keeps the low byte of each UTF-16 unit, so only ASCII compares reliably: U+20AC becomes 0xAC.
// Null gives an empty string.
inline std::string Narrow(BSTR text) {
    std::string narrow;
    for (const wchar_t* c = text; c != nullptr && *c != 0; ++c) {
        narrow += static_cast<char>(*c);
    }
    return narrow;
}

inline VARIANT SelfChild() {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

inline AccessibleAnswer AskAccessible(HWND window) {
    AccessibleAnswer answer;
    IAccessible* object = AccessibleObjectOf(window);
    if (object == nullptr) {
        return answer;
    }
    answer.found = true;
    const VARIANT self = SelfChild();
    BSTR text = nullptr;
    // S_FALSE also counts as success in COM but means there is no name, hence the exact
    // comparison.
    if (object->get_accName(self, &text) == S_OK) {
        answer.name = Narrow(text);
        ::SysFreeString(text);
    }
    VARIANT value;
    ::VariantInit(&value);
    // A role may also come back as a string, where lVal would be meaningless; role then stays -1.
    if (object->get_accRole(self, &value) == S_OK && value.vt == VT_I4) {
        answer.role = value.lVal;
    }
    ::VariantInit(&value);
    if (object->get_accState(self, &value) == S_OK && value.vt == VT_I4) {
        answer.state = value.lVal;
    }
    text = nullptr;
    if (object->get_accDefaultAction(self, &text) == S_OK) {
        answer.defaultAction = Narrow(text);
        ::SysFreeString(text);
    }
    object->Release();
    return answer;
}

// E_FAIL can mean that no object was obtained, or be the object's own result.
inline HRESULT DoAccessibleDefaultAction(HWND window) {
    IAccessible* object = AccessibleObjectOf(window);
    if (object == nullptr) {
        return E_FAIL;
    }
    const HRESULT result = object->accDoDefaultAction(SelfChild());
    object->Release();
    return result;
}

}  // namespace kestrava::test
