// The soft patch panel: connects a logical input, the number that panels and stored states use, to another
// physical connector. The crosspoints and the tally consult it; the environment object writes it, holding
// semMVideoObject. A change reaches a crosspoint only when that is next switched.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

class CInputPatchPanelTab : public CObject, public Singleton<CInputPatchPanelTab>
{
public:
    CInputPatchPanelTab();

    const char* GetName() const override { return "PatchPanel"; }
    bool OnShowState() override;

    std::uint8_t GetPhysInput(std::uint8_t logical) const
    {
        return m_inputPatchPanelActive ? InputPatchPanelTable[logical] : logical;
    }

    // Refuses anything but external inputs and, with `checkInputOption`, a logical input that the frame's
    // options do not have.
    bool SetLogToPhys(std::uint8_t logical, std::uint8_t physical, bool checkInputOption);

    // Takes the first `count` entries as they are; the rest map to themselves.
    void SetTable(std::size_t count, const std::uint8_t* table);

    void SetActive(bool on) { m_inputPatchPanelActive = on; }
    void Print() const;

private:
    std::array<std::uint8_t, 256> InputPatchPanelTable{};
    bool m_inputPatchPanelActive = false;
};

}  // namespace mixer
