// The system configuration: builds the option vector from the option table and the backplane EEPROM and hands
// every new version to the system object. Creating it also loads the boards' firmware. The options are
// applied once more, with the "options changed" event, some 300 ticks after start-up.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/hardware/options/sys_config_base.h"

namespace mixer {

class CSysConfig : public CSysConfigBase, public Singleton<CSysConfig>
{
public:
    using OptionSink = void (*)(const SysOptionVector& options);

    CSysConfig();
    ~CSysConfig() override;

    // Start-up plugs in the system object, which lies on a higher floor. The sink hears the current vector at
    // once if there is one. Null unplugs it.
    static void SetOptionSink(OptionSink sink);

    const char* GetName() const override { return "SYS_CONFIG"; }
    bool OnShowState() override;

    // Writes the fixed entries again; with `init`, starts from the defaults and the EEPROM. Returns `init`.
    bool UpdateSystemOptions(bool init);

    // Every tick.
    void CheckStatus();

    // Only the mainframe type can really be persisted, and it cannot be changed any other way.
    void SetSOVecIdx(std::uint8_t number, std::uint8_t value, bool persist);
    std::uint8_t GetBackplaneOptionValue(std::uint8_t number) const;

    std::uint16_t GetBoardID(EBordIDLocation location) const;
    std::uint16_t GetBoardIDOfSysOption(std::uint8_t number) const;

    int GetMainframeType() const { return m_mainframeType; }
    // For tests: behaves as a frame of another series, which no EEPROM of this one can ask for. The low two
    // bits should keep the number of banks.
    void AssumeMainframeType(std::uint8_t type) { m_mainframeType = m_options[SysOption::MF_TYPE] = type; }
    const char* GetDeviceNameRoot() const { return "MERLO_SD"; }
    bool Me3IsUsedAsPp() const { return false; }
    std::uint8_t GetPpDskExtension() const { return 0; }

    // Records which bank a wipe generator (0 to 3) serves.
    void WipeToME(std::uint8_t wipe, std::uint8_t bank);

    // False for an input beyond the frame's number of inputs and for the outputs of a bank that it lacks.
    bool VideoInputAvailable(_TVideoInputNumber input) override;

    // Knows the backplane layout that holds numbers.
    static bool I2CCheckBackplane(const std::uint8_t* image, int length);

private:
    static constexpr int kTicksUntilReapply = 302;

    void ReadIdentity();
    void LoadFirmware();
    std::uint8_t PersistMainframeType(std::uint8_t value);
    void Publish() const;

    std::array<std::uint8_t, 4> m_bankOfWipe{};
    int m_ticksUntilReapply = kTicksUntilReapply;  // 0 once that has happened
    int m_mainframeType = kMainframeFourBanks;
    SysOptionVector m_persisted{};
};

}  // namespace mixer
