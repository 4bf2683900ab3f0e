// The system object's keywords for login and user administration. The results of a login and of a removal are
// not answered: no panel waits for them.
#include "mixer/system/system.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_composer.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/users/user_list.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::size_t kMaxAnswerSize = 50;

// Unlike ByteReader::CountedText this keeps what follows a zero, which is part of a password.
std::string_view ShortString(ByteReader& reader)
{
    // The handlers test reader.Ok() before they use any text, since a count can claim more bytes
    // than the message holds. The view points into the message, so a text that has to last must be
    // copied.
    const ByteSpan bytes = reader.Bytes(reader.U8());
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The closing zero is not in the count: 3, a, b, c, 0 takes five bytes and gives "abc". Without
// the skip the next field would start at the zero.
std::string_view TerminatedString(ByteReader& reader)
{
    const std::string_view text = ShortString(reader);
    reader.Skip(1);
    return text;
}

// The port is left out, so connections from one address count as one station. The value stays in
// network byte order, which is enough for a key that is only compared.
std::uint32_t StationOf(const CVideoObjectMsg& msg)
{
    return msg.senderAddr.sin_addr.s_addr;
}

template <typename... Values>
void AnswerSender(SystemKeyword keyword, const Values&... values)
{
    CCommandComposer composer;
    const ByteSpan answer = composer.NewComplete(AC_ANSWER, kSystemObject, keyword, values...);
    // The limit covers the whole composed message. A longer answer is dropped, but a change
    // already made to the list stays.
    if (answer.size() > kMaxAnswerSize) {
        SYSTEM_ERROR("Return message too long\n");
        return;
    }
    CMsgBox::GetInstance()->SendMessage(answer);
}

// The list starts empty and only an administrator may add to it, so the first one has to come from here.
int UserInstall(const char* name, const char* password, std::uint8_t privileges)
{
    CSystem* system = CSystem::FindInstance();
    if (system == nullptr || name == nullptr || password == nullptr) {
        os::print("UserInstall \"name\", \"password\", privileges  (8 may administer users)\n");
        return os::ERROR;
    }
    // The lock is held through the password hash as well. The shell gets the InstallResult as a
    // number: 0 installed, 2 list full, 3 name taken.
    const VideoLock lock;
    return static_cast<int>(system->Users().EnterUserInUserList(name, password, privileges));
}

}  // namespace

void CSystem::KwLoginUser(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::string_view name = ShortString(reader);
    const std::string_view password = ShortString(reader);
    if (reader.Ok()) {
        m_users->Login(name, password, StationOf(msg));
    }
}

void CSystem::KwInstallUser(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::string_view requester = ShortString(reader);
    const std::string_view name = TerminatedString(reader);
    const std::string_view password = TerminatedString(reader);
    const std::uint8_t privileges = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    // Without the right, EnterUserInUserList is not called at all, so neither the list nor the
    // hash is touched.
    const InstallResult result = m_users->AccessToInstallNewUser(requester, StationOf(msg))
                                     ? m_users->EnterUserInUserList(name, password, privileges)
                                     : InstallResult::NoRight;
    // After an installation the last entry is the new user. After a refusal it is whoever was
    // installed before, not the name asked for, and an empty list gives a blank user because
    // back() needs an element.
    const CUserList::User last = m_users->Users().empty() ? CUserList::User{} : m_users->Users().back();
    AnswerSender(SystemKeyword::InstallUserAck, result, last.name, last.privileges);
}

void CSystem::KwChangePassword(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::string_view name = ShortString(reader);
    const std::string_view oldPassword = ShortString(reader);
    const std::string_view newPassword = ShortString(reader);
    // The proof here is the old password, not a login at the station. A wrong one, or an unknown
    // name, gets no answer.
    if (reader.Ok() && m_users->ChangePassword(name, oldPassword, newPassword)) {
        // The answer has the form of the request, but passwords do not travel a second time.
        AnswerSender(SystemKeyword::ChangePassword, name, "", "");
    }
}

void CSystem::KwChangePrivilege(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::string_view requester = ShortString(reader);
    const std::string_view name = ShortString(reader);
    const std::uint8_t privileges = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    // The privileges change only if the access check has passed. A missing right and an unknown
    // name both end in the short answer below, which does not tell them apart.
    if (m_users->AccessToInstallNewUser(requester, StationOf(msg)) &&
        m_users->ChangePrivileges(name, privileges)) {
        AnswerSender(SystemKeyword::ChangePrivilege, requester, name, privileges);
    } else {
        AnswerSender(SystemKeyword::ChangePrivilege, msg.data.first(1));
    }
}

void CSystem::KwDeinstallUser(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::string_view requester = ShortString(reader);
    const std::string_view name = ShortString(reader);
    // The right is checked before the removal, because administrators may remove themselves and
    // lose their login with it.
    if (reader.Ok() && m_users->AccessToInstallNewUser(requester, StationOf(msg))) {
        m_users->DeleteUserFromUserList(name);
    }
}

SHELL_COMMAND(UserInstall, "name, password, privileges  add a panel user until the next start");

}  // namespace mixer
