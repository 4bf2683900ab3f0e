// The panel users, their password verifiers and privileges, and who is logged in where. The list lives in
// memory only and is empty after every start. The system object uses it under the video-object lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

// The only privilege bit that the frame interprets.
constexpr std::uint8_t kPrivilegeAdministerUsers = 0x08;

enum class LoginResult : std::uint8_t
{
    UnknownUser = 0,
    WrongPassword = 1,
    Granted = 2
};
enum class InstallResult : std::uint8_t
{
    Installed = 0,
    ListFull = 2,
    NameTaken = 3,
    NoRight = 0xFF
};
enum class RemoveResult : std::uint8_t
{
    Removed = 0,
    UnknownUser = 3
};

class CUserList
{
public:
    static constexpr std::size_t kMaxUsers = 25;
    // Longer names and passwords count with their first characters.
    static constexpr std::size_t kMaxTextLength = 32;

    struct User
    {
        std::string name;
        std::string verifier;
        std::uint8_t privileges = 0;
    };

    // `station` is the IP address that the request came from. A granted login replaces the station's last
    // one.
    LoginResult Login(std::string_view name, std::string_view password, std::uint32_t station);

    // Whether the requester is logged in at that station and may administer users.
    bool AccessToInstallNewUser(std::string_view requester, std::uint32_t station) const;

    InstallResult EnterUserInUserList(std::string_view name, std::string_view password,
                                      std::uint8_t privileges);
    RemoveResult DeleteUserFromUserList(std::string_view name);
    bool ChangePassword(std::string_view name, std::string_view oldPassword, std::string_view newPassword);
    bool ChangePrivileges(std::string_view name, std::uint8_t privileges);

    // In the order of installation.
    const std::vector<User>& Users() const { return m_users; }

private:
    User* VerifyUser(std::string_view name);

    std::vector<User> m_users;
    std::map<std::uint32_t, std::string> m_logins;
};

}  // namespace mixer
