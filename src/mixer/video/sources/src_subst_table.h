// One table of source substitutions: a bus that is asked for one source takes another. The actuator, the aux
// coupling and the bank coupling look sources up in it. It belongs to the application and writes its own
// section of the application file. Used under the video-object lock, but for the parsing of that section,
// which works on a buffer of its own.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/core/actuation/source_rules.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/storage/ini/app_settings_driver.h"

#include <map>

namespace mixer {

struct TSubsTabEntry
{
    // As a substitute, this also asks for a rule's deletion.
    static constexpr _TVideoInputNumber kDeleted = _TVideoInputNumber::FromPacked(0xFFFFFFFF);

    void Reset() { *this = {}; }
    bool IsDefault() const { return source == kDeleted && substitute == kDeleted; }

    _TVideoInputNumber source = kDeleted;
    _TVideoInputNumber substitute = kDeleted;
};

struct TSubsTabApp
{
    std::array<TSubsTabEntry, 255> substitution{};
    CountedName<16> name{};
};
static_assert(Record<TSubsTabApp> && sizeof(TSubsTabApp) == 2056);

class CSrcSubstTable : public CVideoObject, public CAppSettingsDriver, public CSourceSubstitutionIfc
{
public:
    CSrcSubstTable();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool CheckStateDataConsistence(bool correct) override;
    // The table drives nothing, but a state that was put in place whole is driven without a state check: the
    // lookups are rebuilt from the rules that it brought.
    void DriveState() override;
    bool OnShowState() override;

    bool Substitute(_TVideoInputNumber source, _TVideoInputNumber& replacement) override;

private:
    static const KeywordTable<CSrcSubstTable> kwFuncSrcSubstTable;

    static bool SubstitutionValid(const TSubsTabEntry& entry);
    // The source's own slot, else the first free one, else null.
    TSubsTabEntry* FindSourceInTab(_TVideoInputNumber source);
    void InitTabArray();
    void ApplyRule(TSubsTabEntry wanted, EArgClass ac);
    int CheckRules(bool init);

    void KwNull(CVideoObjectMsg&) {}
    void KwSrcSubst(CVideoObjectMsg& msg);
    void KwTableName(CVideoObjectMsg& msg);

    int GenerateLine(std::span<char> line) override;
    void InitSettingsBuffer() override { m_settingsBuffer = {}; }
    void DriveMySettings(int appNr) override;
    void OnEntryString(int section, int entry, int parameter, const char* text) override;
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;
    bool Traces() const;

    TSubsTabApp* m_ptSubsTabApp = nullptr;
    TSubsTabApp m_settingsBuffer;
    std::map<std::uint32_t, _TVideoInputNumber> m_substitutes;  // the valid rules, by packed source
};

}  // namespace mixer
