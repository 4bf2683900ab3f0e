// The interface of an edit controller, VSDCTL1 to VSDCTL4. The controller's plug-in hands over its commands
// as ready keyword messages; this object maps the controller's numbers of banks, aux buses and sources onto
// the switcher's own, dispatches the commands as a panel's would be, and maps the answers back before it
// returns them. The maps are kept per application and in appli.ini; three built-in source maps, which map
// files on the flash can change, serve the known controller types.
//
// Everything runs in the command task under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/link/device_session.h"
#include "mixer/link/protocol_options.h"
#include "mixer/storage/ini/app_settings_driver.h"

namespace mixer {

struct TAppSet;

inline constexpr std::uint8_t kVsdCtlCd = 0x1F;
inline constexpr std::size_t kVsdBanks = 5;
inline constexpr std::size_t kVsdAuxBuses = 48;
inline constexpr std::size_t kVsdSources = 80;

enum class VsdCtlKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Delay,
    OptionList,
    SetOption,
    MeMapping = 8,
    AuxBusMapping,
    InputMappingEnab,
    InputMapping,
    QorDskMapping,
    AuxPvwMode,
    InputMappingDefault,
    Enable = 16,
    Last = 17,
};

struct TEnvVsdCtl
{
    std::array<char, 32> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    std::uint8_t delay = 0;  // ticks added to a timed command
    Le<std::uint32_t> options;
    std::uint8_t optionsVersion = 0;
    std::uint8_t reserved = 0;
};

struct TOpVsdCtl
{
    std::uint8_t enable = 0;
    std::array<std::uint8_t, 3> reserved{};
};

struct TAppVsdCtl
{
    std::array<std::uint8_t, kVsdBanks> meMap{};
    std::array<std::uint8_t, kVsdAuxBuses> auxMap{};
    std::uint8_t inputMapEnab = 0;
    std::array<std::uint8_t, kVsdSources> inputMap{};
    std::uint8_t dskMap = 0;
    std::uint8_t auxPvwMode = 0;
    std::array<std::uint8_t, 2> reserved{};
};

static_assert(Record<TEnvVsdCtl> && sizeof(TEnvVsdCtl) == 40 && offsetof(TEnvVsdCtl, options) == 34);
static_assert(Record<TOpVsdCtl> && sizeof(TOpVsdCtl) == 4);
static_assert(Record<TAppVsdCtl> && sizeof(TAppVsdCtl) == 138 && offsetof(TAppVsdCtl, inputMap) == 54);

// The built-in source maps, which the map files may change, and the entries a masked copy takes.
struct TVsdCtlDefaultInputMap
{
    std::array<std::uint8_t, kVsdSources> map{};
    std::array<std::uint32_t, 3> mask{};  // entries 0 to 31, 32 to 63, 64 to 79
};

// The keys of an editor's section in appli.ini, by the number that the parser hands back.
namespace VsdKey {
constexpr int MeMap = 1;
constexpr int AuxMap = 2;
constexpr int InputMapEnab = 3;
constexpr int Input = 4;  // numbered: Input1 to the last source
constexpr int DskMap = 5;
constexpr int AuxPvwMode = 6;
}  // namespace VsdKey

extern const EntryKey kVsdEntryKeys[6];

class CVsdCtl : public CDeviceSession, public CAppSettingsDriver
{
public:
    enum DefaultMap : std::uint8_t
    {
        Native,
        Model100,
        Model200,
        kDefaultMaps
    };

    CVsdCtl();
    ~CVsdCtl() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    Setting KeywordType(int keyword) const override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    bool OnShowState() override;
    const char* GetName() const override { return CVideoObject::GetName(); }

    // The controller's answers, on their way back to it.
    void DispatchCallback(ByteSpan run) override;

    // The built-in maps, and the map files that change them: read once a start, or again when forced. The
    // end of an editor takes the maps back to the built-in ones, so that the next start reads the files anew.
    static TVsdCtlDefaultInputMap& DefaultInputMap(DefaultMap map);
    static void LoadVSDInputMappings(bool force);
    static void ForgetVSDInputMappings();
    static bool LoadMapFromFile(const char* path, DefaultMap map);

    void MapInput(std::uint8_t& source) const;
    void GetMappedInput(std::uint8_t& source) const;
    void AssignInputMap(std::uint8_t map, bool masked);

private:
    static const KeywordTable<CVsdCtl> kwFuncVsdCtl;
    static constexpr KeywordOptions kSessionKeywords{.portMaximum = 15, .tag = "VSDCTL"};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override { AnnounceRecord(BytesOf(*ptEnvVsdCtl), save); }
    const char* GetMenuType(std::uint8_t typeId) const override;
    void AfterTypeNone(std::uint8_t) override;
    void BeforeTypeStart(std::uint8_t) override { m_options.ResetOnNextNegotiation(); }

    void ConfigToRse();
    void ChooseDefaultMap();
    void EditorCommand(ByteSpan data, const HapContent& content);
    void MapBack(std::span<std::uint8_t> address, bool hasSource) const;
    bool MapsSource(std::uint8_t cd, std::uint8_t co, std::uint8_t keyword) const;
    static std::size_t AddressOffset(const CVideoObjectMsg& msg);
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void AppAllocationChanged();
    void CpNormalOpPhase() { SetFeedbackBit(VsdCtlKeyword::OptionList); }

    int GenerateLine(std::span<char> line) override;
    void InitSettingsBuffer() override;
    void DriveMySettings(int appNr) override;
    void OnEntryInt(int section, int entry, int parameter, int value) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_ptOpVsdCtl)); }
    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwDelay(CVideoObjectMsg& msg);
    void KwOptionList(CVideoObjectMsg& msg) { m_options.KwOptionList(msg); }
    void KwSetOption(CVideoObjectMsg& msg) { m_options.KwSetOption(msg); }
    void KwMeMapping(CVideoObjectMsg& msg);
    void KwAuxBusMapping(CVideoObjectMsg& msg);
    void KwInputMappingEnab(CVideoObjectMsg& msg);
    void KwInputMapping(CVideoObjectMsg& msg);
    void KwQorDskMapping(CVideoObjectMsg& msg);
    void KwAuxPvwMode(CVideoObjectMsg& msg);
    void KwInputMappingDefault(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);

    TEnvVsdCtl m_unstoredEnv;
    TOpVsdCtl m_unstoredOp;
    TAppVsdCtl m_unstoredApp;
    TEnvVsdCtl* ptEnvVsdCtl = &m_unstoredEnv;
    TOpVsdCtl* m_ptOpVsdCtl = &m_unstoredOp;
    TAppVsdCtl* ptAppVsdCtl = &m_unstoredApp;
    TAppVsdCtl m_settingsBuffer;
    std::uint16_t m_allocatedApplication = 0;
    const TVsdCtlDefaultInputMap* m_pDefaultInputMap = nullptr;
    CProtocolOptions m_options;
};

}  // namespace mixer
