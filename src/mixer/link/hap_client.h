// Whoever asks the framework for something, or owns a session, hears back through this.
#pragma once

#include <cstdint>

#include "mixer/base/bytes.h"

namespace mixer {

// The session number of an answer that failed, was rejected or never came.
inline constexpr std::uint8_t kNoSession = 0;

// The content of a host message. The bytes are good only during the call.
struct HapContent
{
    ByteSpan data;
    bool timeValid = false;
    bool executionTime = false;  // `time` is when to act, not when it was sent
    std::uint32_t time = 0;
};

class HapClient
{
public:
    // `callbackType` is what the client gave with its request. Called under semMVideoObject.
    virtual void Callback(int callbackType, std::uint8_t session, const HapContent& content) = 0;

protected:
    ~HapClient() = default;
};

// Where an answer or a session's data goes. Without an owner it is consumed.
struct HapRoute
{
    HapClient* owner = nullptr;
    int callbackType = 0;

    bool operator==(const HapRoute&) const = default;
};

}  // namespace mixer
