// A host message inside the framework. A field counts only while its flag is set: setters add the flag, and
// getters give 0 without it. Only the host agent's task builds and reads these.
#pragma once

#include "framework/base/types.h"
#include "wire/host_message.h"

#include <array>

namespace rse {

class HapMsg
{
public:
    using HapType = wire::HapType;
    using HapCode = wire::HapCode;

    // Everything but the id goes back to its default.
    void Init() { m_header = {.id = m_header.id}; }

    // Becomes a message from the host, which may have more parameters than the framework itself sends.
    void Assign(const wire::HapView& received);
    void AppendTo(std::vector<std::uint8_t>& queueMessage) const;

    std::uint32_t GetHeaderSize() const { return m_header.headerSize; }
    std::uint32_t GetId() const { return m_header.id; }
    void SetId(std::uint32_t id) { m_header.id = id; }

    HapType GetType() const { return Valid(wire::kHapTypeValid, m_header.type); }
    void SetType(HapType type) { Store(wire::kHapTypeValid, m_header.type, type); }
    HapCode GetCode() const { return Valid(wire::kHapTypeValid, m_header.code); }
    void SetCode(HapCode code) { Store(wire::kHapTypeValid, m_header.code, code); }
    std::uint8_t GetSession() const { return Valid(wire::kHapSessionValid, m_header.session); }
    void SetSession(std::uint8_t session) { Store(wire::kHapSessionValid, m_header.session, session); }
    std::uint8_t GetSegmentNum() const { return Valid(wire::kHapSegmentValid, m_header.segment); }
    void SetSegmentNum(std::uint8_t segment) { Store(wire::kHapSegmentValid, m_header.segment, segment); }

    // Whether it ends its queue message.
    bool IsLastMsg() const { return m_header.moreFollows == 0; }
    void SetLastMsg(bool last) { m_header.moreFollows = last ? 0 : 1; }

    // A plain time, the tick at which the content was made, and the tick at which to act on it.
    std::uint32_t GetTime() const { return Valid(wire::kHapTimeValid, m_header.time); }
    void SetExecutionTime(std::uint32_t tick) { Store(wire::kHapTimeValid, m_header.time, tick); }
    void SetTimeStamp(std::uint32_t tick);
    void SetExecTime(std::uint32_t tick);

    std::uint16_t GetFlags() const { return m_header.flags; }
    void SetFlag(std::uint16_t flags) { m_header.flags |= flags; }

    ByteSpan GetParams() const { return ByteSpan(m_params).first(m_header.paramSize); }
    std::size_t GetParamSize() const { return m_header.paramSize; }

    // More than wire::kHapMaxParams bytes give -3 and change nothing.
    RetVal SetParams(ByteSpan params);

private:
    template <typename T>
    T Valid(std::uint16_t flag, T field) const
    {
        return (m_header.flags & flag) != 0 ? field : T{};
    }

    template <typename T>
    void Store(std::uint16_t flag, T& field, T value)
    {
        field = value;
        SetFlag(flag);
    }

    wire::HapHeader m_header;
    std::array<std::uint8_t, wire::kToFrameworkQueueMessageSize - wire::kHapHeaderSize> m_params{};
};

// Writes the message to the log while HapDumpEnable has switched dumps on.
void DumpHapMsg(const HapMsg& msg);
void HapDumpEnable(bool on);

}  // namespace rse
