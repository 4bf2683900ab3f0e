// The values of a sequence that decide whether the field's follow of the editor's track cursor has anything
// to do on that track: the cursor, where play last followed it to, a follow left short, and the switches that
// keep the track out of the video. Each is kept as a `Watched` value, and every change of one, on any track,
// moves one count, as does every track made or deleted. A timeline whose follow found every track with
// nothing to do steps over its tracks until the count moves again, so a field of an edit that stands still
// costs the same however many tracks it has. Reads and writes are plain otherwise. Used under the video lock,
// as the sequences are.
#pragma once

#include <cstdint>

namespace mixer {

class CCursorChanges
{
public:
    static std::uint64_t Count() { return s_count; }
    static void Note() { ++s_count; }

    template <typename T>
    class Watched
    {
    public:
        constexpr Watched() = default;
        constexpr Watched(T value) : m_value(value) {}  // NOLINT(google-explicit-constructor)
        // A copy would pass for the value, and a change to it would go unseen.
        Watched(const Watched&) = delete;

        Watched& operator=(T value)
        {
            if (value != m_value) {
                m_value = value;
                Note();
            }
            return *this;
        }
        Watched& operator=(const Watched& other) { return *this = other.m_value; }
        Watched& operator+=(T step) { return *this = static_cast<T>(m_value + step); }
        Watched& operator-=(T step) { return *this = static_cast<T>(m_value - step); }

        operator T() const { return m_value; }  // NOLINT(google-explicit-constructor)
        T operator->() const { return m_value; }

    private:
        T m_value{};
    };

private:
    static inline std::uint64_t s_count = 0;
};

template <typename T>
using CursorWatched = CCursorChanges::Watched<T>;

}  // namespace mixer
