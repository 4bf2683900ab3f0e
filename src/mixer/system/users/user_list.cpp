/*
 * Keeps the panel users in a vector and, in a separate map, the user name that each station last
 * logged in with. A login checks the password against the stored verifier and then records the
 * name under the station; the administration check later needs both that record and the user's
 * current privileges. Passwords are kept only as salted hashes. Installing refuses a name that is
 * already there, so a name stands for one user at most.
 */
#include "mixer/system/users/user_list.h"

#include "mixer/base/logging/error_box.h"

#include <sodium.h>

#include <algorithm>

namespace mixer {
namespace {

// A hash is computed under the video-object lock, so it must take well under a field.
constexpr unsigned kHashPasses = 3;
// In bytes. The verifier string carries its own cost settings, so PasswordMatches needs neither
// constant.
constexpr std::size_t kHashMemory = 128 * 1024;

// Counts bytes and returns a view of the same text. Two names that differ only from the 33rd byte
// on are the same user.
std::string_view Significant(std::string_view text)
{
    return text.substr(0, CUserList::kMaxTextLength);
}

// Empty on failure, which no password matches.
std::string VerifierOf(std::string_view password)
{
    const std::string text(Significant(password));
    char verifier[crypto_pwhash_STRBYTES] = "";
    // sodium_init gives 1 when the library is already initialised, so it can be called before
    // every hash. The salt is random: the same password gives a different verifier each time, and
    // only the library's verify function can compare them.
    const bool hashed = sodium_init() >= 0 &&
                        crypto_pwhash_str(verifier, text.data(), text.size(), kHashPasses, kHashMemory) == 0;
    return ASSERT(hashed) ? verifier : "";
}

bool PasswordMatches(const CUserList::User& user, std::string_view password)
{
    const std::string text(Significant(password));
    char verifier[crypto_pwhash_STRBYTES] = "";
    // The array starts as all zeros and the copy leaves its last byte alone, so the library gets a
    // terminated string.
    user.verifier.copy(verifier, sizeof(verifier) - 1);
    return crypto_pwhash_str_verify(verifier, text.data(), text.size()) == 0;
}

}  // namespace

LoginResult CUserList::Login(std::string_view name, std::string_view password, std::uint32_t station)
{
    const User* user = VerifyUser(name);
    if (user == nullptr) {
        return LoginResult::UnknownUser;
    }
    if (!PasswordMatches(*user, password)) {
        return LoginResult::WrongPassword;
    }
    // A user may be logged in at several stations at once. A refused login returns earlier and
    // leaves the station's previous entry as it was.
    m_logins[station] = user->name;
    return LoginResult::Granted;
}

bool CUserList::AccessToInstallNewUser(std::string_view requester, std::uint32_t station) const
{
    const auto login = m_logins.find(station);
    if (login == m_logins.end() || login->second != requester) {
        return false;
    }
    // The privileges are read from the list now, not remembered from the login, so a change of
    // them counts from the next request.
    const auto user = std::ranges::find(m_users, requester, &User::name);
    return user != m_users.end() && (user->privileges & kPrivilegeAdministerUsers) != 0;
}

InstallResult CUserList::EnterUserInUserList(std::string_view name, std::string_view password,
                                             std::uint8_t privileges)
{
    if (m_users.size() >= kMaxUsers) {
        return InstallResult::ListFull;
    }
    if (VerifyUser(name) != nullptr) {
        return InstallResult::NameTaken;
    }
    // Added at the end, where KwInstallUser looks for the new user.
    m_users.push_back({std::string(Significant(name)), VerifierOf(password), privileges});
    return InstallResult::Installed;
}

RemoveResult CUserList::DeleteUserFromUserList(std::string_view name)
{
    // Both containers hold shortened names, so the name must be cut before either comparison.
    name = Significant(name);
    // A later user of the same name must not inherit the login.
    std::erase_if(m_logins, [name](const auto& login) { return login.second == name; });
    const bool removed = std::erase_if(m_users, [name](const User& user) { return user.name == name; }) > 0;
    return removed ? RemoveResult::Removed : RemoveResult::UnknownUser;
}

bool CUserList::ChangePassword(std::string_view name, std::string_view oldPassword,
                               std::string_view newPassword)
{
    User* user = VerifyUser(name);
    if (user == nullptr || !PasswordMatches(*user, oldPassword)) {
        return false;
    }
    user->verifier = VerifierOf(newPassword);
    return true;
}

bool CUserList::ChangePrivileges(std::string_view name, std::uint8_t privileges)
{
    User* user = VerifyUser(name);
    if (user == nullptr) {
        return false;
    }
    user->privileges = privileges;
    return true;
}

// The pointer leads into m_users, so it must not be used after a user has been added or removed.
CUserList::User* CUserList::VerifyUser(std::string_view name)
{
    const auto user = std::ranges::find(m_users, Significant(name), &User::name);
    return user == m_users.end() ? nullptr : &*user;
}

}  // namespace mixer
