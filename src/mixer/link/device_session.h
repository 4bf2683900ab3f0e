// What the objects of outside devices have in common beyond their session: the Port and Type keywords with
// their confirm-and-restore, the type answer, the announcement of environment settings, and a hook that runs
// before every stop that a keyword asks for. Each object states where it differs in a KeywordOptions.
// Called under semMVideoObject, like the session base.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "mixer/core/messaging/route.h"
#include "mixer/link/rse_session.h"

namespace mixer {

// How a Type keyword recognises "none".
enum class NoneMatch : std::uint8_t
{
    FirstFour,   // the name begins with "none"
    OverLength,  // the name is "none" as far as it goes: "no" and "" count too
};

// The first value byte of a Type keyword.
enum class TypeRequest : std::uint8_t
{
    SetName = 0,
    ProtocolList = 1,
};

// A Type field: a length byte, the characters and room for a terminating 0.
using TypeField = std::span<char>;

class CDeviceSession : public CRseSession
{
public:
    using CRseSession::CRseSession;

    // How one object's session keywords differ from the others'.
    struct KeywordOptions
    {
        std::uint8_t typeId = 0;
        std::uint8_t portMaximum = 15;  // sessions start only on the ports that the base serves
        NoneMatch none = NoneMatch::FirstFour;
        Route typeAnswer = Route::Panels;  // where a set or read of the type is answered
        const char* tag = "";              // names the object on the console
        const char* wrongTypeEnd = " ";    // closes the line of a refused type name
        // The traces of the type keyword: on with this debug category (0: none), only at the detail levels
        // when asked; the set trace may name the object otherwise, and the list request and the answer's
        // bytes may go untraced.
        std::uint32_t traceCategory = 0;
        bool traceDetail = false;
        const char* setTraceTag = nullptr;
        bool traceListAndAnswer = true;
    };

    // The name stands for no protocol.
    static bool IsNoneName(std::string_view name, NoneMatch match);

protected:
    // Port: 0 stops the session, another port starts it; while the operator is asked the old port stays.
    // `afterCheck` runs after a check of the stored port.
    void HandlePort(CVideoObjectMsg& msg, std::uint8_t& port, const KeywordOptions& options,
                    Step afterCheck = {});

    // Type: sub-code 1 asks for the port's protocols, sub-code 0 sets a name and answers the type.
    void HandleType(CVideoObjectMsg& msg, TypeField type, const KeywordOptions& options);

    // Stops the session for a keyword; runs BeforeSessionStop first.
    void StopDeviceSession(std::uint8_t typeId);

    // Event 4 with the record, and with `save` the request to write the environment file.
    void AnnounceRecord(ByteSpan record, bool save);

    // Runs the handler; after a set, read or drive of an environment keyword the settings are announced.
    void ParseMessage(CVideoObjectMsg& msg) override;

    // For the keywords that a panel sets but does not read alone: a message from a panel loses its unicast
    // answer and its special requests, and a time-stamped one is dropped. False for a dropped message.
    static bool NormalisePanelMessage(CVideoObjectMsg& msg);

    // The answer handler of these objects: nothing but "no check".
    void KwSessionNull(CVideoObjectMsg& msg);

    // The lines of the show-state that these objects share.
    void ShowSessionSettings(std::span<const char> type, std::uint8_t port) const;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;

    // The answer of the Type keyword: sub-code 0, one name, the name.
    void SendType(Route route, Keyword keyword, TypeField type);
    bool TracesType(const KeywordOptions& options) const;

    // Hooks of the Type keyword around the session.
    virtual void BeforeSessionStop(std::uint8_t /*typeId*/) {}
    virtual void AfterTypeNone(std::uint8_t /*typeId*/) {}
    virtual void BeforeTypeStart(std::uint8_t /*typeId*/) {}

    static void StoreType(TypeField type, std::string_view name);
    // Takes a stored Type as the Type keyword takes a name: one that means none becomes "none". Objects whose
    // names mean none over their length call it after reading their environment section.
    static void TakeStoredType(TypeField type, const KeywordOptions& options);

private:
    friend class CProtocolOptions;
};

}  // namespace mixer
