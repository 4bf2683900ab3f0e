// The option vector and the ways to read it, with the readers for options kept in an EEPROM. No lock guards
// the vector: writers change single bytes and readers read single bytes.
#pragma once

#include "mixer/core/actuation/source_rules.h"
#include "mixer/core/objects/object.h"
#include "mixer/hardware/options/sys_options.h"

#include <cstdint>
#include <span>
#include <string>

namespace mixer {

class CMainframeHardware;

class CSysConfigBase : public CObject, public CSourceAvailabilityIfc
{
public:
    static constexpr std::array<const char*, 2> optionYesNoStringTable{"NO ", "YES"};
    static constexpr std::array<const char*, 8> optionMfTypeStringTable{
        "JX48-4 ", "JX48-1 ", "JX48-2 ", "JX48-3 ", "PL64-4 ", "PL64-1 ", "PL64-2 ", "PL64-3 "};

    bool OnShowState() override;

    bool VideoInputAvailable(_TVideoInputNumber) override { return true; }
    virtual std::uint8_t GetPpDskExtensionMe() const { return kNoBank; }
    virtual bool GetSysOptionHalfME() const { return false; }

    const SysOptionVector& GetSOVec() const { return m_options; }

    // 0 for a number beyond the vector.
    std::uint8_t GetSOVecIdx(int number) const;

    int GetMfRackType() const { return m_mfRackType; }
    bool MfRackType2Me() const;

    // Aux buses, colour backgrounds, channels and keyers count from 0.
    bool HasOptionAuxBus(int aux) const;
    void SetOptionAuxBus(int aux);
    void ClearOptionAuxBus();
    bool HasOptionColbgd(int background) const;
    bool HasOptionColbgdME(std::uint8_t bank) const;
    bool HasOptionDVxChannel(std::uint8_t channel) const;
    bool HasOptionRamRecChannel(std::uint8_t channel) const;
    bool HasOptionKeyFillMatte(std::uint8_t bank, std::uint8_t keyer) const;
    void SetOptionKeyFillMatte(std::uint8_t bank, std::uint8_t keyer, bool on);
    void ClearOptionKeyFillMatte();
    bool HasOptionKeyCleanupDensity(std::uint8_t bank, std::uint8_t keyer) const;
    void SetOptionKeyCleanupDensity(std::uint8_t bank, std::uint8_t keyer);
    void ClearOptionKeyCleanupDensity();

    // Keeps the first MAX_AUX of the available aux buses and withdraws the rest.
    void CalcAuxAvailable();

    // These read a device on the controller's own I2C channel. What cannot be read counts as zeros.
    std::uint32_t GetBinaryNumericOptionFromEEPROM(std::uint8_t device, std::uint8_t reg, int length,
                                                   std::uint32_t min, std::uint32_t max,
                                                   std::uint32_t fallback) const;
    std::uint8_t GetNumericOptionFromEEPROM(std::uint8_t device, std::uint8_t reg, int length,
                                            std::uint8_t fallback) const;
    std::uint8_t GetLiteralOptionFromEEPROM(std::uint8_t device, std::uint8_t reg, int length,
                                            std::span<const char* const> texts, std::uint8_t fallback) const;

    // Plausibility checks of an EEPROM image; this one knows the backplane layout that holds texts.
    static bool I2CCheckBackplane(const std::uint8_t* image, int length);
    static bool I2CCheckController(const std::uint8_t*, int) { return true; }

protected:
    static constexpr std::uint32_t kControllerAddress = 0xC0000000;
    static constexpr int kMaxInputs = 90;

    CSysConfigBase();

    bool ReadEeprom(std::uint32_t board, std::uint8_t device, std::uint8_t reg, void* buffer,
                    int length) const;
    void PrintOptions(const char* lineBreak) const;

    CMainframeHardware* m_pcMfHw = nullptr;
    SysOptionVector m_options{};
    int m_mfRackType = 0;

private:
    std::string ReadControllerText(std::uint8_t device, std::uint8_t reg, int length) const;
    bool HasBit(int number, int bit) const;
    void PutBit(int number, int bit, bool on);
};

}  // namespace mixer
