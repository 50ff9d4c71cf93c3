// The owners for COM: one interface pointer (released once) and one BSTR
// (freed once, through the oleaut32 bound from the system folder). Both are
// the UniqueHandle of every other handle kind, so they move but never copy.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "common/system_functions.h"
#include "common/unique_handle.h"

namespace kestrava {

template <typename Interface>
struct ComReleaseTraits {
    using Handle = Interface*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle pointer) noexcept { pointer->Release(); }
};

// Holds one reference. Receive() lends the storage to a call that hands out
// an interface (QueryInterface and the like take it as ReceiveVoid()).
template <typename Interface>
class ComPtr : public UniqueHandle<ComReleaseTraits<Interface>> {
public:
    using UniqueHandle<ComReleaseTraits<Interface>>::UniqueHandle;

    Interface* operator->() const noexcept { return this->Get(); }
    void** ReceiveVoid() noexcept { return reinterpret_cast<void**>(this->Receive()); }
};

struct BstrTraits {
    using Handle = BSTR;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle text) noexcept {
        // A BSTR exists only where SysAllocString was found; the check keeps
        // the owner safe alone.
        if (const auto freeString = OleAut32().SysFreeString) {
            freeString(text);
        }
    }
};
using Bstr = UniqueHandle<BstrTraits>;

// A new BSTR of text; none when oleaut32 or the memory is missing.
inline Bstr MakeBstr(const wchar_t* text) {
    const auto allocate = OleAut32().SysAllocString;
    return Bstr(allocate != nullptr ? allocate(text) : nullptr);
}

}  // namespace kestrava
