// The protocol options of a device session: at each activation the object tells the plug-in what it holds and
// learns which options the plug-in has; panels read their names and switch them one by one. The selected
// options and the version of the set live in the object's environment record. Objects differ in the code of
// the option messages and in the keywords that report names and options. Called under semMVideoObject.
#pragma once

#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/core/messaging/keyword.h"
#include "mixer/link/protocol_option_info.h"

namespace mixer {

class CDeviceSession;
class CVideoObjectMsg;

class CProtocolOptions
{
public:
    struct Setup
    {
        std::uint8_t typeId = 0;
        std::uint8_t code = 0;       // the first byte of every option message to the plug-in
        std::uint8_t replyCode = 0;  // and of its answers; 0 for the same code
        Keyword listKeyword = 0;
        Keyword optionKeyword = 0;
        // The plug-in reports which options it has; without it, the panels may switch any option, and a
        // reset does not announce the names again.
        bool asksForMask = true;
        std::uint32_t hostOptions = 0;  // what the host offers of its own
        // Names the owner in the debug line of an option that the plug-in does not have; none for no line.
        const char* traceClass = nullptr;
    };

    // The second byte of an option message.
    enum class Request : std::uint8_t
    {
        Mask = 1,
        Names = 2,
        SetOne = 3,
        SetAll = 4,
        SetDefaults = 5,
        HostInformation = 6,
    };

    static constexpr std::uint8_t kInterfaceVersion = 1;

    CProtocolOptions(CDeviceSession& owner, const Setup& setup) : m_owner(owner), m_setup(setup) {}

    // Where the selected options and the version of the set are stored.
    void Attach(Le<std::uint32_t>* options, std::uint8_t* version)
    {
        m_options = options;
        m_version = version;
    }

    // A new type: the next negotiation puts the plug-in's defaults in force.
    void ResetOnNextNegotiation() { m_resetPending = true; }
    void ClearNames() { m_optionInfo.Clear(); }

    void Negotiate();

    // A message of the option code from the plug-in. False for one that is not an option message.
    bool Receive(ByteSpan message);

    // The keywords: a read asks the plug-in for the names; a set switches one option that the plug-in has.
    void KwOptionList(CVideoObjectMsg& msg);
    void KwSetOption(CVideoObjectMsg& msg);

    std::uint32_t Mask() const { return m_overallOptionMask; }
    std::uint32_t Selected() const { return m_options != nullptr ? m_options->Get() : 0; }
    const CProtocolOptionInfo& Names() const { return m_optionInfo; }
    void Show() const;

private:
    void Send(Request request, std::initializer_list<ByteSpan> values = {});

    CDeviceSession& m_owner;
    Setup m_setup;
    CProtocolOptionInfo m_optionInfo;
    Le<std::uint32_t>* m_options = nullptr;
    std::uint8_t* m_version = nullptr;
    std::uint32_t m_overallOptionMask = 0;
    bool m_resetPending = false;
};

}  // namespace mixer
