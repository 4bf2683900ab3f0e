// The options that a protocol offers to the operator, as one bit each, and the exchange in which the host
// learns and sets them for one session. A protocol object owns a derived handler and passes it every host
// message of kind Options, in its interface's task.
#pragma once

#include "plugins/common/bytes.h"

namespace plugins {

struct TProtocolOptionInfo
{
    std::uint8_t number = 0;  // of its bit
    std::string_view text;    // the label, the choice for "on" and the choice for "off", with tabs between
};

class CProtocolOptionsHandler
{
public:
    struct Offer
    {
        std::uint8_t ifcVersion = 1;
        std::uint8_t envVersion =
            1;  // raise it when bits change their meaning: stored options are then dropped
        std::uint32_t supported = 0;
        std::uint32_t defaults = 0;
        std::span<const TProtocolOptionInfo> names;
    };

    explicit CProtocolOptionsHandler(const Offer& offer) : m_offer(offer) {}
    virtual ~CProtocolOptionsHandler() = default;

    // A request that is unknown or too short changes nothing and gets no answer.
    void HandleOptions(rse::ByteSpan message);

    std::uint32_t GetOptions() const { return m_options; }
    bool OptionActive(std::uint8_t number) const { return (m_options & BitOf(number)) != 0; }

protected:
    virtual void HandleSpecialOptions(std::uint8_t index, std::uint8_t value);
    virtual void OnOptionChanged() {}

    // The base only traces.
    virtual void SendToHost(rse::ByteSpan reply);

private:
    enum class Request : std::uint8_t
    {
        Mask = 1,
        Names = 2,
        Set = 3,
        SetAll = 4,
        SetDefault = 5,
        HostInfo = 6,
    };

    static std::uint32_t BitOf(std::uint8_t number) { return number < 32 ? 1U << number : 0; }

    void HandleMaskRequest();
    void HandleNamesRequest();
    void HandleSet(rse::ByteReader arguments);
    void HandleSetAll(std::uint32_t options);
    void HandleSetDefault(std::uint32_t hostOptions);
    void HandleHostInfo(rse::ByteReader arguments);
    void Reply(Request request, rse::ByteSpan value);

    const Offer m_offer;
    std::uint32_t m_options = 0;
    std::uint32_t m_hostMask = 0;  // options that the host acts on itself, and only keeps here
    bool m_envVersionMatches = true;
};

}  // namespace plugins
