#include "mixer/core/objects/video_object.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {

int global_fastFeedback = 1;
SHELL_VARIABLE(global_fastFeedback, "0: announce a change of a whole object keyword by keyword");

CVideoObject::CVideoObject()
{
    SetDebug(kDefaultDebugMask);
}

int CVideoObject::GetStatus()
{
    return m_pActuate == nullptr || m_pCommandSender == nullptr ? 1 : 0;
}

bool CVideoObject::SetName(const char* name)
{
    m_name = {};
    std::string_view(name).copy(m_name.data(), m_name.size() - 1);
    return true;
}

void CVideoObject::InitVideoHardwareDrivers()
{
    for (int index = 0; CDriverInitIfc* driver = GetVideoHardwareDriver(index); ++index) {
        driver->InitDriver();
    }
}

void CVideoObject::DriveState()
{
    CVideoObjectMsg msg;
    for (int keyword = 0, last = GetLastKeyword(); keyword <= last; ++keyword) {
        msg.bfd = {.drive = true};
        msg.keyword = static_cast<std::uint8_t>(keyword);
        ParseMessage(msg);
    }
}

void CVideoObject::SetFeedbacksForKeywordType(Setting type)
{
    for (int keyword = 1, last = GetLastKeyword(); keyword <= last; ++keyword) {
        if (KeywordType(keyword) == type) {
            SetFeedbackBit(keyword);
        }
    }
}

void CVideoObject::AnnounceWholeState()
{
    if (global_fastFeedback == 0) {
        SetAllFeedbackBits();
        return;
    }
    // Bit 0 gives outside subscribers all their bits, as they do not understand the state image.
    ResetAllFeedbackBits();
    SetFeedbackBit(0);
}

void CVideoObject::KwNull(CVideoObjectMsg& msg, ByteSpan state)
{
    if (msg.bfd.actuate) {
        AnnounceWholeState();
    }
    if (global_fastFeedback != 0) {
        Answer(msg, static_cast<std::uint32_t>(state.size()), state);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

std::size_t CVideoObject::TakeStateImage(const CVideoObjectMsg& msg, Block state)
{
    ByteReader reader = msg.Reader();
    const std::size_t announced = reader.U32();
    const std::size_t taken =
        CopyBlock(reader.Bytes(std::min(announced, reader.Remaining())), state, kNoFill);
    CVideoObjectMsg check;
    check.tCdCo = m_tCdCo;
    for (int keyword = 1, last = GetLastKeyword(); keyword <= last; ++keyword) {
        if (KeywordType(keyword) != Setting::None) {
            // As for a stored block: the whole object is driven once it is all checked.
            check.bfd = {.check = true, .checkStored = true};
            check.keyword = static_cast<std::uint8_t>(keyword);
            ParseMessage(check);
        }
    }
    return taken;
}

void CVideoObject::MakeTally(int /*colour*/, std::uint8_t /*keyword*/)
{
    if (ASSERT_TEXT(s_tallySink != nullptr, "pcTallyMf != NULL")) {
        s_tallySink->ReportOnAir(m_tCdCo, CTallySinkIfc::kWholeObject);
    }
}

std::uint8_t CVideoObject::GetRealInputFromVirtualInput(std::uint8_t input)
{
    if (!ASSERT_TEXT(input != kExtendedInput, "FALSE")) {
        return kBlackInput;
    }
    const auto* pcInput = FindObject<CVirtualInputIfc>({Cd::Input, input});
    if (!ASSERT_TEXT(pcInput != nullptr, "NULL != pcInput")) {
        return input;
    }
    return pcInput->IsVirtualInput() ? pcInput->GetRealInput() : input;
}

}  // namespace mixer
