// The circumstances of a recall, as the word that CVideoObject::RecallExtra receives. Each object settles for
// itself what a bit means to it.
#pragma once

#include <cstdint>

namespace mixer {

class CRecallModifiers
{
public:
    enum Bit : std::uint16_t
    {
        BgdXptDisable = 0x01,  // the background buses keep their sources
        KeyXptDisable = 0x02,  // the keyers keep theirs
        AutoRecall = 0x04,
        Dataframe = 0x08,    // a dataframe is recalled, driven and released in one go
        FirstRecall = 0x10,  // the first since the memory's recall counter wrapped
        EditMode = 0x20,
        FromStateFile = 0x40,
    };

    constexpr CRecallModifiers(std::uint16_t word = 0) : m_word(word) {}

    constexpr bool Has(Bit bit) const { return (m_word & bit) != 0; }
    constexpr void Set(Bit bit, bool on = true)
    {
        m_word = static_cast<std::uint16_t>(on ? m_word | bit : m_word & ~bit);
    }
    constexpr operator std::uint16_t() const { return m_word; }

private:
    std::uint16_t m_word = 0;
};

}  // namespace mixer
