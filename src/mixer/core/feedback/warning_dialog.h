// A question to the operator. The frame has no display, so the dialog goes to the panels as one message, and
// each choice carries the complete command that the panel sends back when it is picked:
//
//     m_dialog.New(kDialogType, "Warning", "Load environment", "The frame will restart.");
//     m_dialog.AddChoice("OK", "", composer.NewComplete(AC_ABSOLUTE, m_tCdCo, keyword, confirmed), true);
//     m_dialog.Execute(msg.senderAddr.sin_addr.s_addr);
//
// Each user owns its dialog. Executing takes the video-object lock unless the caller holds it. Addresses are
// in network order.
#pragma once

#include "mixer/core/messaging/command_sender.h"

namespace mixer {

class CWarningDialog : public CObject
{
public:
    static constexpr int kMaxChoices = 5;

    // The type tells the panel which dialog this is. Reply address 0 is this frame.
    void New(std::uint8_t type, std::string_view title, std::string_view heading, std::string_view text,
             std::uint32_t replyAddress = 0);

    // False when the dialog is full. `withCancel` asks for a last choice that does nothing, room permitting.
    bool AddChoice(std::string_view label, std::string_view text, ByteSpan command, bool withCancel = false);

    // Sends the dialog to that panel; for 0, to whoever sent the message being processed.
    void Execute(std::uint32_t address = 0);
    void ExecuteWithDevice(Route device);

    // Whether the operator wants optional dialogs.
    static bool IsDialogOn();
    static bool IsDialogOff() { return !IsDialogOn(); }

private:
    void CloseChoices();

    CCommandSender m_sender;
    std::uint8_t* m_choiceCountField = nullptr;  // in the sender's buffer
    int m_choiceCount = 0;
    bool m_withCancel = false;
};

}  // namespace mixer
