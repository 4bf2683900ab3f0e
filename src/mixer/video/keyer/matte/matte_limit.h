// Converts a matte colour from hue, saturation and brightness to 10-bit Y, Pb and Pr, within one of several
// gamuts. The hue is looked up in tables of half degrees, so a conversion is cheap enough for every field.
// The free functions share one set of settings; call them under the video-object lock.
#pragma once

#include <cstdint>

namespace mixer {

struct MatteColor
{
    float brightness = 0;  // 0 to 1
    float saturation = 0;  // 0 to 1
    float hue = 0;         // degrees, below 360
};

struct YUVcomponents
{
    std::uint16_t Y = 0;
    std::uint16_t U = 0;
    std::uint16_t V = 0;
};

enum class eMatteLimiterType : std::uint32_t
{
    DecodedRgb = 0,     // the legal RGB gamut
    ReducedChroma = 1,  // no gamut, but less chroma near black and white
    Composite = 2,      // the legal RGB gamut and the composite peak
    Unlimited = 4
};

enum class eMatteLimColorimetry : std::uint32_t
{
    None = 0,
    Bt601 = 1,
    Bt709 = 2
};

enum class eMatteLimAlgorithm : std::uint32_t
{
    DecodedRgb = 1,
    Composite = 2,
    ReducedChroma = 3,
    Unlimited = 4
};

inline constexpr int kMatteBlack = 64;
inline constexpr int kMatteWhite = 940;
inline constexpr int kMatteChromaZero = 512;

// Selects BT.601 and the mode's algorithm, and converts. A hue out of range gives all zero; an unknown mode
// leaves `out` alone. Both are reported on the console.
void genMatte(const MatteColor& color, YUVcomponents& out, eMatteLimiterType mode);

// With the selected colorimetry and algorithm. False, and nothing written, without one or for a bad hue.
bool MatteHsbToYprpb(float hue, float brightness, float saturation, float& y, float& pr, float& pb);

// The setters refuse what is not listed.
bool SetMatteLimColorimetry(eMatteLimColorimetry colorimetry);
eMatteLimColorimetry GetMatteLimColorimetry();
bool SetMatteLimAlgorithm(eMatteLimAlgorithm algorithm);
eMatteLimAlgorithm GetMatteLimAlgorithm();
void SetMatteLimOffsets(int white, int black, int prPbOffset);

// The most saturated colour of a hue, in codes above black and from the chroma zero.
struct MatteLimitEntry
{
    double Y = 0;
    double Pr = 0;
    double Pb = 0;
};

// The same conversion as an object that holds its colour and knows its colorimetry.
class CMatte
{
public:
    CMatte() = default;
    CMatte(eMatteLimiterType type, float hue, float saturation, float brightness)
        : m_color{brightness, saturation, hue}, m_type(type)
    {
    }
    virtual ~CMatte() = default;

    // Corrects what is out of range; takes only the three limiting types.
    void setMatte(float hue, float saturation, float brightness, eMatteLimiterType type);
    const MatteColor& GetColor() const { return m_color; }
    bool SetMatteLimitType(eMatteLimiterType type);
    eMatteLimiterType GetMatteLimitType() const { return m_type; }
    static void SetMatteLimOffsets(int white, int black, int prPbOffset);

    // False, and nothing written, for a bad hue or type.
    bool getMatteComponents(std::uint16_t& y, std::uint16_t& cb, std::uint16_t& cr) const;
    // Negative colour differences come in two's complement.
    bool getMatteComponentsWithoutOffset(std::uint16_t& y, std::uint16_t& cb, std::uint16_t& cr) const;

    // Null for a bad type.
    virtual const MatteLimitEntry* getMatteLimitTableEntry() const = 0;

protected:
    const MatteLimitEntry* EntryIn(eMatteLimColorimetry colorimetry) const;

private:
    bool getComponents(std::uint16_t& y, std::uint16_t& cb, std::uint16_t& cr, float offsetY,
                       float offsetC) const;

    static inline float mWhiteFromBlack = kMatteWhite - kMatteBlack;
    static inline float mBlack = kMatteBlack;
    static inline float mPrPbOffset = kMatteChromaZero;

    MatteColor m_color{.brightness = 0.5f, .saturation = 0.5f, .hue = 135.0f};
    eMatteLimiterType m_type = eMatteLimiterType::DecodedRgb;
};

class CBt601Matte : public CMatte
{
public:
    using CMatte::CMatte;
    const MatteLimitEntry* getMatteLimitTableEntry() const override
    {
        return EntryIn(eMatteLimColorimetry::Bt601);
    }
};

class CBt709Matte : public CMatte
{
public:
    using CMatte::CMatte;
    const MatteLimitEntry* getMatteLimitTableEntry() const override
    {
        return EntryIn(eMatteLimColorimetry::Bt709);
    }
};

}  // namespace mixer
