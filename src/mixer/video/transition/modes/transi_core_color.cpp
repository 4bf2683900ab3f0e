/*
 * Applies one colour keyword at a time: a table row picks the setting, the actuator works the
 * message data into a copy of its present value, and the result is written back to the transition
 * parameters. Rows with a word setting read a signed 16-bit value, the others a single byte.
 * Feedback for related values is flagged only after a value has been stored.
 */
#include "mixer/video/transition/modes/transi_core_color.h"

#include "mixer/video/transition/state/transi_color_keywords.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = TransiKeyword;

constexpr std::array<std::array<Kw, 3>, 2> kColors{{
    {Kw::ColorBorder1Hue, Kw::ColorBorder1Chroma, Kw::ColorBorder1Lum},
    {Kw::ColorBorder2Hue, Kw::ColorBorder2Chroma, Kw::ColorBorder2Lum},
}};

}  // namespace

bool CTransiCoreColor::KwColor(CVideoObjectMsg& msg)
{
    const TransiColorKeyword* row = FindTransiColorKeyword(msg.keyword);
    if (row == nullptr || !(row->word != nullptr ? ApplyWord(*row, msg) : ApplyByte(*row, msg))) {
        return false;
    }
    MarkDependentFeedback(row->keyword);
    return true;
}

bool CTransiCoreColor::ApplyWord(const TransiColorKeyword& row, const CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::int16_t value = reader.I16();
    if (!reader.Ok()) {
        return false;
    }
    auto setting = static_cast<std::int16_t>(m_param->GetColor(row));
    const AnalogAddress address{.cdCo = m_cmdDest, .keyword = msg.keyword, .sender = &msg.senderAddr};
    // The actuator changes only the local copy. Unless it reports Applied, for instance because an
    // interpolator takes the value over, the stored colour and the feedback flags stay as they
    // are.
    if (m_actuate->Analog(address, setting, value, msg.argumentClass, row.range, {.wrap = row.wrap}) !=
        AnalogStatus::Applied) {
        return false;
    }
    m_param->SetColor(row, setting);
    return true;
}

bool CTransiCoreColor::ApplyByte(const TransiColorKeyword& row, const CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    auto setting = static_cast<std::uint8_t>(m_param->GetColor(row));
    if (row.values.empty()) {
        m_actuate->Bool(setting, msg.data.front(), msg.argumentClass);
    } else {
        m_actuate->BEnum(setting, msg.data.front(), msg.argumentClass, row.values);
    }
    m_param->SetColor(row, setting);
    return true;
}

// Keeping a colour legal can change its other values too.
void CTransiCoreColor::MarkDependentFeedback(TransiKeyword keyword)
{
    if (keyword == Kw::ColorWashLimitOn) {
        m_param->SetFeedbackFlags(
            {Kw::ColorBorder1Lum, Kw::ColorBorder1Chroma, Kw::ColorBorder2Chroma, Kw::ColorBorder2Lum});
        return;
    }
    for (const auto& color : kColors) {
        if (std::find(color.begin(), color.end(), keyword) == color.end()) {
            continue;
        }
        // The keyword just set is left out: ColorBorder1Hue flags ColorBorder1Chroma and
        // ColorBorder1Lum. A keyword found in neither triple flags nothing here.
        for (const Kw other : color) {
            if (other != keyword) {
                m_param->SetFeedbackFlag(other);
            }
        }
    }
}

}  // namespace mixer
