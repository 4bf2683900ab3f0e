// The names of the external aux sources: 96 names of four characters that panels set and read, kept in the
// application and in the object's own section of "appli.ini". Where the router names its sources per level,
// those names are copied in. Runs under semMVideoObject.
#pragma once

#include <cstdint>

#include "mixer/base/containers/bit_array.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_names.h"
#include "mixer/storage/ini/app_settings_driver.h"

namespace mixer {

class CExtAuxBus;

enum class ExtAuxBusNameKeyword : std::uint8_t
{
    Null,
    Name,
    Last = 16,
};

class CExtAuxBusName : public CVideoObject, public CAppSettingsDriver
{
public:
    CExtAuxBusName();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void DriveState() override {}
    bool OnShowState() override { return true; }

    // The name of source `index` 0 to 95 on a router level; null above 95.
    const char* GetInputName(std::uint8_t level, std::uint8_t index);

private:
    static const KeywordTable<CExtAuxBusName> kwFuncAuxBusName;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;

    int GenerateLine(std::span<char> line) override;
    void InitSettingsBuffer() override { m_settingsBuffer = {}; }
    void DriveMySettings(int appNr) override;
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;

    void KwNull(CVideoObjectMsg& msg);
    void KwName(CVideoObjectMsg& msg);

    TExtAuxBusApplication m_unstored{};
    TExtAuxBusApplication* m_ptAppExtAuxBus = &m_unstored;
    TExtAuxBusApplication m_settingsBuffer{};
    CExtAuxBus* m_cExtAuxBus = nullptr;
    std::uint8_t m_currentIndex = 1;
    std::array<char, kExtAuxNameLength + 1> m_nameBuffer{};  // a length byte and the characters
    TBitArray_256 m_changedNames;
    std::uint8_t m_cachedLevel = 0;
};

}  // namespace mixer
