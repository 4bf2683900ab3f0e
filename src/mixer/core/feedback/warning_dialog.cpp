#include "mixer/core/feedback/warning_dialog.h"

#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/messaging/ip_address.h"
#include "mixer/core/scheduling/video_lock.h"

#include <utility>

namespace mixer {
namespace {

// A message of the reserved class, which no handler acts on.
constexpr std::array<std::uint8_t, 4> kCancelCommand{0x03, 0x00, 0x00, 0x00};

}  // namespace

void CWarningDialog::New(std::uint8_t type, std::string_view title, std::string_view heading,
                         std::string_view text, std::uint32_t replyAddress)
{
    m_choiceCount = 0;
    m_withCancel = false;
    if (replyAddress == 0) {
        replyAddress = CIPAddress::GetInstance()->MyShortAddress();
    }
    m_sender.New(AC_ABSOLUTE, kWarningTarget, WarningKeyword::WarningDialog, type, title, heading, text,
                 replyAddress);
    m_choiceCountField = m_sender.AppendR(std::uint8_t{0});
}

bool CWarningDialog::AddChoice(std::string_view label, std::string_view text, ByteSpan command,
                               bool withCancel)
{
    if (m_choiceCount == kMaxChoices || !m_sender.Append(label, text, command)) {
        return false;
    }
    ++m_choiceCount;
    m_withCancel = m_withCancel || withCancel;
    return true;
}

void CWarningDialog::CloseChoices()
{
    if (std::exchange(m_withCancel, false)) {
        AddChoice("Cancel", "", kCancelCommand);
    }
    if (m_choiceCountField != nullptr) {
        *m_choiceCountField = static_cast<std::uint8_t>(m_choiceCount);
    }
}

void CWarningDialog::Execute(std::uint32_t address)
{
    if (address == 0) {
        ExecuteWithDevice(Route::Sender);
    } else if (address == CIPAddress::GetInstance()->MyShortAddress()) {
        ExecuteWithDevice(Route::Local);
    } else {
        CloseChoices();
        const EnsureVideoLock lock;
        m_sender.DoSendTo(address);
    }
}

void CWarningDialog::ExecuteWithDevice(Route device)
{
    CloseChoices();
    const EnsureVideoLock lock;
    m_sender.DoSend(device);
}

bool CWarningDialog::IsDialogOn()
{
    const CWarningTarget* target = CWarningTarget::FindInstance();
    return target != nullptr && target->IsDialogOn();
}

}  // namespace mixer
