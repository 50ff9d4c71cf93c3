/*
 * Walks an extended dialog template once from front to back and copies its fields into a
 * DialogTemplate. Reader holds the only position, and each read moves it, so the order of calls in
 * ParseDialogTemplateEx is the binary layout itself: header, optional font, then the items.
 * Leaving out or swapping a read shifts everything after it.
 */
#include "dialog_template.h"

#include <cwchar>
#include <stdexcept>

namespace kestrava::test {
namespace {

// Keeps a reference to the bytes, which must outlive it.
class Reader {
public:
    explicit Reader(const ResourceBytes& bytes) : bytes_(bytes) {}

    template <typename T>
    T Next() {
        T value = bytes_.At<T>(offset_);
        offset_ += sizeof(T);
        return value;
    }

    // Consumes the terminating null too, so an empty string still takes two bytes.
    std::wstring String() {
        std::wstring text;
        for (wchar_t c = Next<wchar_t>(); c != L'\0'; c = Next<wchar_t>()) {
            text += c;
        }
        return text;
    }

    // sz_Or_Ord: empty, an ordinal (0xFFFF then the number) or a string.
    std::wstring StringOrOrdinal() {
        // Only peeks, because a first word other than 0xFFFF is already the string's first
        // character. The words 0xFFFF, 141 give "#141" and take four bytes.
        WORD first = bytes_.At<WORD>(offset_);
        if (first == 0xFFFF) {
            offset_ += sizeof(WORD);
            return L"#" + std::to_wstring(Next<WORD>());
        }
        return String();
    }

    // A predefined class comes as an atom or as its name in any case; both
    // give the canonical name.
    std::wstring WindowClass() {
        const std::wstring name = StringOrOrdinal();
        static const wchar_t* const kPredefined[] = {L"Button", L"Edit", L"Static",
                                                     L"ListBox", L"ScrollBar", L"ComboBox"};
        for (int i = 0; i < 6; ++i) {
            // The table's order follows the atoms from 0x80 on: atom 0x82 arrives as "#130",
            // matches at i = 2 and gives "Static".
            if (name == L"#" + std::to_wstring(0x80 + i) || _wcsicmp(name.c_str(), kPredefined[i]) == 0) {
                return kPredefined[i];
            }
        }
        return name;
    }

    // Rounds up to a multiple of four, counted from the template's start: 30 becomes 32, and 32
    // stays.
    void AlignToDword() { offset_ = (offset_ + 3) & ~static_cast<std::size_t>(3); }

private:
    const ResourceBytes& bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

DialogTemplate ParseDialogTemplateEx(const ResourceBytes& bytes) {
    Reader in(bytes);
    // The left operand of || is read first, so this takes the version and then the signature.
    if (in.Next<WORD>() != 1 || in.Next<WORD>() != 0xFFFF) {
        throw std::runtime_error("not an extended dialog template");
    }
    DialogTemplate dialog;
    in.Next<DWORD>();  // help id
    dialog.exStyle = in.Next<DWORD>();
    dialog.style = in.Next<DWORD>();
    const WORD count = in.Next<WORD>();
    dialog.x = in.Next<short>();
    dialog.y = in.Next<short>();
    dialog.cx = in.Next<short>();
    dialog.cy = in.Next<short>();
    dialog.menu = in.StringOrOrdinal();
    dialog.windowClass = in.WindowClass();
    dialog.caption = in.String();
    // Without a font style the template has no font block and the items follow at once; the font
    // fields then keep their zeros.
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = in.Next<WORD>();
        dialog.weight = in.Next<WORD>();
        dialog.italic = in.Next<BYTE>();
        dialog.charset = in.Next<BYTE>();
        dialog.typeface = in.String();
    }
    for (WORD i = 0; i < count; ++i) {
        // Items start on DWORD boundaries, while the strings and extra data before them can end
        // between two. Aligning here, not after an item, asks for no padding behind the last one.
        in.AlignToDword();
        DialogItem item;
        in.Next<DWORD>();  // help id
        item.exStyle = in.Next<DWORD>();
        item.style = in.Next<DWORD>();
        item.x = in.Next<short>();
        item.y = in.Next<short>();
        item.cx = in.Next<short>();
        item.cy = in.Next<short>();
        // An id stored as 0xFFFFFFFF becomes -1, the usual id of static controls.
        item.id = static_cast<std::int32_t>(in.Next<DWORD>());
        item.windowClass = in.WindowClass();
        item.text = in.StringOrOrdinal();
        const WORD extra = in.Next<WORD>();
        // The creation data is not kept, but it must be stepped over to reach the next item.
        for (WORD b = 0; b < extra; ++b) {
            in.Next<BYTE>();
        }
        dialog.items.push_back(item);
    }
    return dialog;
}

}  // namespace kestrava::test
