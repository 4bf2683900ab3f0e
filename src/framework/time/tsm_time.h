// Video time as the framework keeps it: whole frames, and which field of the frame it is.
#pragma once

#include <compare>
#include <cstdint>

namespace rse {

using SubFrameTime = std::int32_t;
constexpr SubFrameTime kFirstField = 1;
constexpr SubFrameTime kSecondField = 3;

class TsmTime
{
public:
    constexpr TsmTime() = default;
    constexpr TsmTime(std::uint32_t frames, SubFrameTime subFrames) : m_frames(frames), m_subFrames(subFrames)
    {
    }

    std::uint32_t GetFrames() const { return m_frames; }
    void SetFrames(std::uint32_t frames) { m_frames = frames; }
    SubFrameTime GetSubFrames() const { return m_subFrames; }
    void SetSubFrames(SubFrameTime subFrames) { m_subFrames = subFrames; }

    // A plain frame count always lands on the first field.
    TsmTime& operator=(std::uint32_t frames) { return *this = TsmTime(frames, kFirstField); }
    TsmTime& operator+=(std::uint32_t frames) { return *this = m_frames + frames; }
    TsmTime& operator-=(std::uint32_t frames) { return m_frames == 0 ? *this : *this = m_frames - frames; }

    // These move by whole frames and stay on their field.
    TsmTime& operator+=(const TsmTime& other) { return *this = {m_frames + other.m_frames, m_subFrames}; }
    TsmTime& operator-=(const TsmTime& other) { return *this = {m_frames - other.m_frames, m_subFrames}; }
    TsmTime& operator++() { return *this = {m_frames + 1, m_subFrames}; }
    TsmTime& operator--() { return *this = {m_frames - 1, m_subFrames}; }

    bool operator==(std::uint32_t frames) const { return m_frames == frames; }
    bool operator==(const TsmTime&) const = default;
    auto operator<=>(const TsmTime&) const = default;

private:
    std::uint32_t m_frames = 0;
    SubFrameTime m_subFrames = 0;
};

}  // namespace rse
