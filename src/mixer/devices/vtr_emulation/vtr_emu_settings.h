// The timing of the VTR emulations by the kind of device they drive: eight entries in the environment file,
// each for one device type and one instance or every instance of it. An emulation asks here first when it
// attaches a device and takes its device table's values when no entry fits. No keywords; used under the
// video-object lock.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/core/objects/video_object.h"

namespace mixer {

inline constexpr _TCmdDestObj kVtrEmuSettingsAddress{0x48, 0x01};
inline constexpr int kVtrEmuSettingCount = 8;

// Each entry is a length-prefixed text of six numbers: type, instance (-1 every one), field correction,
// play delay, record-on delay, record-off delay.
struct TEnvVtrEmuSettings
{
    std::array<std::array<char, 32>, kVtrEmuSettingCount> sets{};
};
static_assert(Record<TEnvVtrEmuSettings> && sizeof(TEnvVtrEmuSettings) == 256);

class CVtrEmuSettings : public CVideoObject
{
public:
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveState() override {}
    void ParseMessage(CVideoObjectMsg&) override {}
    std::uint8_t GetLastKeyword() const override { return 0; }
    Setting KeywordType(int) const override { return Setting::None; }
    bool OnShowState() override;

    // False for device type 0 and where no entry names the type; an exact instance wins over -1.
    bool GetFldCorr(int id, int idx, int& value) const { return Get(id, idx, Column::FldCorr, value); }
    bool GetPlayDelay(int id, int idx, int& value) const { return Get(id, idx, Column::PlayDelay, value); }
    bool GetRecOnDelay(int id, int idx, int& value) const { return Get(id, idx, Column::RecOnDelay, value); }
    bool GetRecOffDelay(int id, int idx, int& value) const
    {
        return Get(id, idx, Column::RecOffDelay, value);
    }

    // Reads the texts of the record into the table again.
    void ParseEntries();

private:
    enum class Column : std::uint8_t
    {
        Id,
        Idx,
        FldCorr,
        PlayDelay,
        RecOnDelay,
        RecOffDelay,
    };
    using Entry = std::array<int, 6>;

    bool Get(int id, int idx, Column column, int& value) const;

    TEnvVtrEmuSettings m_standIn{};
    TEnvVtrEmuSettings* m_pEnvironment = &m_standIn;
    std::array<Entry, kVtrEmuSettingCount> m_table{};
};

}  // namespace mixer
