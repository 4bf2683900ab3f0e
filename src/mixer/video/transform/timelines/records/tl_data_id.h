// Names one parameter that a timeline can bind: the owner's address, the parameter's keyword and a sub-index
// that the owner reports with it. Keyword 0 is the owner's whole record, which the snapshot binding carries.
#pragma once

#include <cstdint>

namespace mixer {

class CTLDataID
{
public:
    constexpr CTLDataID() = default;
    constexpr CTLDataID(std::uint8_t cd, std::uint8_t co, std::uint8_t kw, std::uint8_t indx)
        : mCD(cd), mCO(co), mKW(kw), mINDX(indx)
    {
    }

    constexpr std::uint8_t getCD() const { return mCD; }
    constexpr std::uint8_t getCO() const { return mCO; }
    constexpr std::uint8_t getKW() const { return mKW; }
    constexpr std::uint8_t getINDX() const { return mINDX; }
    // The bound object fills these in when it lists its bindings.
    constexpr void setKW(std::uint8_t kw) { mKW = kw; }
    constexpr void setINDX(std::uint8_t indx) { mINDX = indx; }

    constexpr bool operator==(const CTLDataID&) const = default;

private:
    std::uint8_t mCD = 0;
    std::uint8_t mCO = 0;
    std::uint8_t mKW = 0;
    std::uint8_t mINDX = 1;
};

static_assert(sizeof(CTLDataID) == 4);

}  // namespace mixer
