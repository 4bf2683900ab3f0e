#include "plugins/video_server/nine_pin.h"

#include "framework/base/platform.h"

#include <numeric>
#include <utility>

namespace vsrv {
namespace {

constexpr std::size_t kMaxPlainData = 14;

void ShowTime(const char* label, const Timecode& time)
{
    os::printf("\n%s %02X %02X %02X %02X", label, time[0], time[1], time[2], time[3]);
}

}  // namespace

std::uint8_t CalcSnChecksum(ByteSpan bytes)
{
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0));
}

std::optional<Bytes> Framed(ByteSpan message)
{
    if (message.size() < kHeaderSize || message.size() > kHeaderSize + kMaxPlainData) {
        return std::nullopt;
    }
    Bytes framed = Compose(message.front() | (message.size() - kHeaderSize), message.subspan(1));
    framed.push_back(CalcSnChecksum(framed));
    return framed;
}

bool HasValidChecksum(ByteSpan message)
{
    return !message.empty() && CalcSnChecksum(message.first(message.size() - 1)) == message.back();
}

ByteSpan DataOf(ByteSpan message)
{
    return message.size() < kFramingSize ? ByteSpan()
                                         : message.subspan(kHeaderSize, message.size() - kFramingSize);
}

Timecode WithoutFlags(const Timecode& time)
{
    constexpr Timecode digits{0x3F, 0x7F, 0x7F, 0x3F};
    Timecode plain{};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = time[i] & digits[i];
    }
    return plain;
}

Timecode Reversed(const Timecode& time)
{
    return {time[3], time[2], time[1], time[0]};
}

Timecode* DeviceReadings::TimeOf(SenseReturn kind)
{
    switch (kind) {
    case SenseReturn::Timer1:
        return &timer1;
    case SenseReturn::Timer2:
        return &timer2;
    case SenseReturn::Ltc:
    case SenseReturn::CorrectedLtc:
        return &ltc;
    case SenseReturn::Vitc:
        return &vitc;
    default:
        return nullptr;
    }
}

bool DeviceReadings::TakeStatus(ByteSpan message)
{
    const auto before = status;
    const ByteSpan data = DataOf(message);
    statusHeader = ByteReader(message).Read<Command>();
    for (std::size_t i = 0; i < status.size(); ++i) {
        status[i] = ByteAt(data, i);
    }
    return status != before;
}

bool DeviceReadings::TakeTime(Timecode& time, ByteSpan message)
{
    ByteReader reader(DataOf(message));
    const auto received = reader.Read<Timecode>();
    return reader.Ok() && std::exchange(time, received) != received;
}

void DeviceReadings::Show() const
{
    os::printf("\ndevice connected: %X", connected);
    os::print("\nRS422 status: ");
    for (const std::uint8_t byte : Compose(statusHeader, status)) {
        os::printf("%02X ", byte);
    }
    ShowTime("LTC: ", ltc);
    ShowTime("VITC:", vitc);
    ShowTime("TT1: ", timer1);
    ShowTime("TT2: ", timer2);
}

}  // namespace vsrv
