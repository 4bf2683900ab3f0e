// One session with a video server in the AMP dialect. Transport and status are those of Odetics; clip
// identifiers are longer, and travel in messages that carry their own 16-bit byte count.
#pragma once

#include "plugins/video_server/odetics.h"

namespace vsrv {

class CAmp : public COdetics
{
public:
    CAmp() { m_showDurations = true; }

    const char* GetName() const override { return "CAmp"; }

private:
    CProtocolOptionsHandler& OptionHandler() override { return m_ampOptionHandler; }

    Bytes ClipIdOf(ByteSpan name) const override { return Compose(name); }
    void StartFileID(ByteSpan name) override { SelectByPresets(name); }
    void InPreset() override;
    void OutPreset() override;
    void GetFirstFileID() override;
    void GetNextID() override;
    bool GetDuration(ByteSpan id) override;
    void IDfromServer(ByteSpan data, std::uint8_t count) override;
    void DurationFromServer(std::optional<ByteSpan> data) override;
    bool ListMessageHasRoomFor(ByteSpan id) const override;
    void TimecodeModePreset(std::uint8_t mode) override;

    void SendPreset(const Command& plain, const Command& withId, ByteSpan point);
    void SendCounted(const Command& command, ByteSpan data);

    CAmpOptionHandler m_ampOptionHandler{*this};
};

}  // namespace vsrv
