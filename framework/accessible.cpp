/*
 * Gives a control an accessible object of its own, so that screen readers hear the control's
 * description instead of the standard one. AnswerGetObject wraps the system's proxy in a
 * ControlAccessible and returns it as the message's answer. From then on a query about the control
 * itself sends WM_ACCESSIBLE_DESCRIBE to its window, which fills an AccessibleInfo; queries about
 * children, and those the control does not answer, go to the proxy. Nothing is cached, so each
 * answer shows the state at the time of the query. The object is reference counted and can outlive
 * the window it describes.
 */
#include "framework/accessible.h"

#include <oleacc.h>

#include <new>

#include "common/com_ptr.h"
#include "common/system_functions.h"
#include "common/wide_text.h"

namespace kestrava {
namespace {

// The type is tested first because lVal means something only in a VT_I4 variant. An empty variant
// is therefore not taken for the control, although CHILDID_SELF is 0.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The control's client object: the standard proxy, with the control's own
// name, role, state and default action. A COM object ends in its own
// Release and is never deleted through its interface, which therefore has
// no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ControlAccessible final : public IAccessible {
public:
    // Takes the proxy's pointer without AddRef: the creator hands over one reference and must not
    // release it as well.
    ControlAccessible(HWND control, IAccessible* standard) : m_control(control), m_standard(standard) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // These three are answered here before the proxy is asked; passed on, they would give the
        // client the proxy itself, with its standard name and role.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // The window behind the object (IOleWindow) and the rest the proxy offers.
        return m_standard->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the members are gone after the delete below, yet
        // the new count must still be returned.
        const LONG left = ::InterlockedDecrement(&m_references);
        if (left == 0) {
            m_standard->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // IDispatch: the proxy's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_standard->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return m_standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
        return m_standard->Invoke(id, iid, locale, flags, parameters, result, exception, badArgument);
    }

    // IAccessible: the control's own answers for itself.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Child ids other than self were given out by the proxy, which also answers
        // get_accChildCount and get_accChild, so only it can resolve them.
        if (!IsSelf(child)) {
            return m_standard->get_accName(child, name);
        }
        AccessibleInfo info;
        if (!Describe(info)) {
            return m_standard->get_accName(child, name);
        }
        return ReturnString(info.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        AccessibleInfo info;
        // The order of the tests matters: the window is sent a message only when the query is
        // about the control and there is somewhere to put the answer. A null role goes to the
        // proxy, whose result is returned.
        if (!IsSelf(child) || role == nullptr || !Describe(info)) {
            return m_standard->get_accRole(child, role);
        }
        role->vt = VT_I4;
        role->lVal = info.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        AccessibleInfo info;
        if (!IsSelf(child) || state == nullptr || !Describe(info)) {
            return m_standard->get_accState(child, state);
        }
        state->vt = VT_I4;
        state->lVal = info.state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        AccessibleInfo info;
        if (!IsSelf(child) || !Describe(info)) {
            return m_standard->get_accDefaultAction(child, action);
        }
        // A control without an action gives a null string and S_FALSE, a success code meaning
        // there is nothing to report, so the proxy's standard action is not offered in its place.
        if (info.defaultAction.empty()) {
            if (action != nullptr) {
                *action = nullptr;
            }
            return S_FALSE;
        }
        return ReturnString(info.defaultAction, action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        AccessibleInfo info;
        if (!IsSelf(child) || !Describe(info)) {
            return m_standard->accDoDefaultAction(child);
        }
        if (info.defaultAction.empty()) {
            // S_OK here means only that the message was queued, not that the action has been
            // carried out.
            return DISP_E_MEMBERNOTFOUND;
        }
        // Posted: the action may open a modal window, and the client must
        // not wait for that to close.
        return ::PostMessageW(m_control, WM_ACCESSIBLE_DO_DEFAULT, 0, 0) ? S_OK : E_FAIL;
    }

    // IAccessible: the proxy's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return m_standard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return m_standard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        // The proxy's call has finished and filled child before SelfForProxy looks at it.
        return SelfForProxy(m_standard->get_accFocus(child), child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return SelfForProxy(m_standard->accHitTest(x, y, child), child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    // Private, so that only Release can end the object; it does not free the proxy, which Release
    // does just before the delete.
    ~ControlAccessible() = default;

    // False when the window is gone or its answer is not exactly 1; the callers then fall back on
    // the proxy. SendMessage returns only after the window has handled the message, so the
    // caller's local info may be passed by address.
    bool Describe(AccessibleInfo& info) const {
        return ::IsWindow(m_control) &&
               ::SendMessageW(m_control, WM_ACCESSIBLE_DESCRIBE, 0, reinterpret_cast<LPARAM>(&info)) == 1;
    }

    static HRESULT ReturnString(const std::string& text, BSTR* out) {
        if (out == nullptr) {
            return E_POINTER;
        }
        // The caller frees what it is given.
        *out = MakeBstr(WidenAnsi(text.c_str()).c_str()).Release();
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // Where the proxy names itself as the answer, the answer is this object.
    HRESULT SelfForProxy(HRESULT result, VARIANT* child) const {
        // A failed call may leave child unset, so the result is tested before the variant is read.
        if (SUCCEEDED(result) && child != nullptr && child->vt == VT_DISPATCH && child->pdispVal != nullptr) {
            ComPtr<IUnknown> proxy;
            ComPtr<IUnknown> answer;
            // COM guarantees equal pointers for one object only when both are asked for IUnknown;
            // comparing the IDispatch and IAccessible pointers directly could miss a match.
            m_standard->QueryInterface(IID_IUnknown, proxy.ReceiveVoid());
            child->pdispVal->QueryInterface(IID_IUnknown, answer.ReceiveVoid());
            if (proxy && proxy.Get() == answer.Get()) {
                // The variant held a reference for the client; it is dropped here because the
                // plain number that replaces it carries none.
                child->pdispVal->Release();
                child->vt = VT_I4;
                child->lVal = CHILDID_SELF;
            }
        }
        return result;
    }

    // Starts at 1, the creator's reference.
    LONG m_references = 1;
    HWND m_control;
    IAccessible* m_standard;  // owned: one reference
};
#pragma GCC diagnostic pop

}  // namespace

LRESULT AnswerGetObject(HWND control, WPARAM wParam, LPARAM lParam) {
    // The object id is a signed 32-bit number: OBJID_CLIENT is -4. In a 64-bit process it can
    // arrive as 0x00000000FFFFFFFC, which equals -4 only after the cast.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
        return 0;
    }
    const OleAccFunctions& oleAcc = OleAcc();
    // The names and actions are handed out as BSTRs.
    if (!oleAcc.AllFound() || OleAut32().SysAllocString == nullptr) {
        return 0;
    }
    ComPtr<IAccessible> standard;
    if (FAILED(oleAcc.CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible, standard.ReceiveVoid())) ||
        !standard) {
        return 0;
    }
    // The object takes over the proxy's reference.
    const ComPtr<IAccessible> object(new (std::nothrow) ControlAccessible(control, standard.Get()));
    // Until this test has passed, standard still owns the proxy and frees it on the early return.
    if (!object) {
        return 0;
    }
    // Gives up ownership without lowering the count; otherwise the proxy would be released here
    // and again when the object ends.
    standard.Release();
    // LresultFromObject takes its own reference; ours goes with the owner.
    const LRESULT result = oleAcc.LresultFromObject(IID_IAccessible, wParam, object.Get());
    // A negative value is a failure code, not an object, and is turned into the same 0 as the
    // other failures.
    return result < 0 ? 0 : result;
}

// The event carries no text and clients ask for the name afterwards, so the new name must be in
// place before the call.
void NotifyAccessibleNameChange(HWND control) {
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

// Turns a caption into the text that is read out: "&Save" gives "Save" and "A && B" gives "A & B".
std::string WithoutMnemonic(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the ampersand and copies the next character unseen, so the second of a pair is
        // kept as text. A trailing ampersand has nothing to mark and stays: "R&" remains "R&".
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace kestrava
