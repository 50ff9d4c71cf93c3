// Whether the place Kestrava Guard runs from is safe for a program that runs
// as SYSTEM: no account but SYSTEM, Administrators, TrustedInstaller and the
// guard's own may change its file or its folder (write, delete, change the
// permissions, take ownership), or anyone could replace the program that
// SYSTEM runs next. The security descriptor comes as plain values, SIDs in
// their string form. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrava {

inline constexpr char kSystemSid[] = "S-1-5-18";
inline constexpr char kAdministratorsSid[] = "S-1-5-32-544";
inline constexpr char kTrustedInstallerSid[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
inline constexpr char kEveryoneSid[] = "S-1-1-0";

// The file access rights (winnt.h numbers) by which an account can make the
// object something else: its data, its attributes, its children, its
// deletion, its permissions, its owner, and the generic rights that include
// them.
inline constexpr std::uint32_t kRightWriteData = 0x0002;      // FILE_WRITE_DATA, FILE_ADD_FILE
inline constexpr std::uint32_t kRightAppendData = 0x0004;     // FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY
inline constexpr std::uint32_t kRightWriteEa = 0x0010;        // FILE_WRITE_EA
inline constexpr std::uint32_t kRightDeleteChild = 0x0040;    // FILE_DELETE_CHILD
inline constexpr std::uint32_t kRightWriteAttributes = 0x0100;
inline constexpr std::uint32_t kRightDelete = 0x00010000;
inline constexpr std::uint32_t kRightWriteDac = 0x00040000;
inline constexpr std::uint32_t kRightWriteOwner = 0x00080000;
inline constexpr std::uint32_t kRightGenericAll = 0x10000000;
inline constexpr std::uint32_t kRightGenericWrite = 0x40000000;
inline constexpr std::uint32_t kChangingRights = kRightWriteData | kRightAppendData | kRightWriteEa |
                                                 kRightDeleteChild | kRightWriteAttributes | kRightDelete |
                                                 kRightWriteDac | kRightWriteOwner | kRightGenericAll |
                                                 kRightGenericWrite;

// One entry of a DACL as far as the rule needs it.
struct AccessEntry {
    std::string sid;
    std::uint32_t mask = 0;
    bool bAllows = true;       // an access-allowed entry (a denial grants nothing)
    bool bInheritOnly = false; // applies only to what is created inside, not to the object
};

struct ObjectSecurity {
    std::string ownerSid;  // the owner may always change the permissions
    bool bHasDacl = true;  // false: a null DACL, everyone may do everything
    std::vector<AccessEntry> entries;
};

// An account that may change the object, and which of the changing rights
// it has (kRightWriteDac alone for an owner's implicit right).
struct UntrustedGrant {
    std::string sid;
    std::uint32_t rights = 0;
};

// The first account, owner first, that may change the object although it is
// none of SYSTEM, Administrators, TrustedInstaller or runningAs (the SID the
// guard runs as: SYSTEM as installed; an entry for it gives nobody more than
// the guard has). Denials are not weighed against grants: an entry that
// grants is refused even where a denial before it would win, which errs on
// the safe side. Nothing when the object is safe.
std::optional<UntrustedGrant> FindUntrustedGrant(const ObjectSecurity& security, const std::string& runningAs);

// "write, delete": the changing rights in words, for the event.
std::string ChangingRightsText(std::uint32_t rights);

}  // namespace kestrava
