/*
 * Carries the part of a keyer that does not depend on the key processor: binding its state,
 * filtering system and bank events, announcing previews and crosspoints, and saving to or
 * recalling from the key memory. Init binds the state before it registers the listeners, and these
 * pass the work on to virtual methods that the concrete keyer overrides. The methods share the key
 * state behind m_state, so none that reads it may run before Init. Changes made elsewhere in the
 * bank or the system arrive as events, and the keyer announces its own in the same way.
 */
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/input_table.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/system.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/buses/schedule_delay.h"
#include "mixer/video/keyer/alignment/auto_key.h"
#include "mixer/video/keyer/borderliner_driver.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "mixer/video/keyer/object/key_trace.h"
#include "mixer/video/keyer/stores/shadow_store_driver.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// What a keyer offers unless its class says otherwise.
constexpr std::array akaRangeDefault{AA_OFF};
// In force only until a derived constructor assigns its own range, as CKey does.
constexpr std::array maskTypeRangePomrWuv{KeyMaskType::MaskBus, KeyMaskType::Box, KeyMaskType::Wipe1,
                                          KeyMaskType::Wipe2, KeyMaskType::MaskStore};
constexpr std::array keyModeRangeDefault{MODE_LUMINANCE};
constexpr std::array keyModeDisplayRangeDefault{EKeyModes::Luminance};
constexpr std::array<std::uint8_t, 3> pColorFloatRangeDefault{0, 1, 3};

// The stage number with which the recall event reports that a recall is over.
constexpr int kRecallEnded = 0;

}  // namespace

// The printed class name is fixed text, so the notice says CKeyBase whichever class the call went
// to.
void CKeyDriveOperations::NotOverwritten(const char* operation, const char* parameters)
{
    os::printf("void CKeyBase::%s (%s) not overwritten!\n", operation, parameters);
}

CKeyBase::CKeyBase()
    : m_pcSystem(CSystem::GetInstance()), m_pMaskTypeRange(maskTypeRangePomrWuv),
      m_pAkaModeRange(akaRangeDefault), m_pKeyModeDisplayRange(keyModeDisplayRangeDefault),
      m_pKeyModeRange(keyModeRangeDefault), m_pColorFloatRange(pColorFloatRangeDefault)
{
    UseKeywords(kwFuncKey);
    // Fill and key each get a pre-roll delay and a schedule of their own. The dominance delays are
    // not made here but in CKey::InstallHWDrivers.
    for (SourceDelays* delays : {&m_fillDelays, &m_keyDelays}) {
        delays->preRoll = std::make_unique<CCommandDelay>(this);
        delays->schedule = std::make_unique<CScheduleDelay>();
    }
}

// Keyers go only with the whole application, so any set-up of the bank may end here.
CKeyBase::~CKeyBase()
{
    CAutoKey::DeleteAutokey(m_tCdCo.cd);
}

// Returns what BindState reports, which a derived Init hands on to its caller. The listeners come
// last because their handlers work on the bound state.
bool CKeyBase::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    const bool allocated = BindState(m_state, state, cdCo, "Key");
    m_maskBusAvailable = cdCo.cd != Cd::PP;

    Listen<&CKeyBase::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    Listen<&CKeyBase::EnvironmentSettingsChanged>(SystemEvent::EnvSettingsAnnounced, this);
    Listen<&CKeyBase::MeSettingsChanged>(cdCo.cd, BankEvent::SettingsAnnounced, this);
    return allocated;
}

bool CKeyBase::IsMerloMf() const
{
    return m_pcSystem->IsMerloMF();
}

bool CKeyBase::IsMerloMf_HD() const
{
    return m_pcSystem->IsMerloMF_HD();
}

bool CKeyBase::IsAmericanizedKey() const
{
    return m_pcSystem->IsAmericanizedKey();
}

// Option changes are not expected before the drive phases begin; an earlier one is reported and
// dropped.
void CKeyBase::SysOptionsChanged()
{
    if (ASSERT_TEXT(operationPhase >= OP_DRIVE_ENVIR_AND_APPLI, "FALSE")) {
        UpdateOptionsChanged();
    }
}

// With the americanized layout an input's environment holds its key and that key's levels.
void CKeyBase::EnvironmentSettingsChanged(_TCmdDestObj announcer)
{
    // Other than with the options, an early announcement is normal here and is ignored without a
    // report. Only inputs count, and only under the americanized layout.
    if (operationPhase >= OP_DRIVE_ENVIR_AND_APPLI && announcer.cd == Cd::Input && IsAmericanizedKey()) {
        DriveState();
    }
}

void CKeyBase::MeSettingsChanged(int, int, const TAppMeMisc* settings)
{
    // Each keyer reads the bit one above its index: index 2 reads bit 3, so a mask of 8 enables
    // just that keyer. Without settings the flag keeps its value, but the picture format below is
    // still compared.
    if (settings != nullptr) {
        // The lowest bit is the background's.
        m_enableCutBusEvent = (settings->enableCutBusEvent >> (KeyerIndex() + 1) & 1) != 0;
    }
    const CMeMisc* meMisc = FindMeMisc(m_tCdCo.cd);
    if (meMisc == nullptr) {
        SYSTEM_ERROR("MeMisc not found");
    } else if (meMisc->IsFormat16To9() != m_format16To9) {
        // The two values are known to differ, so flipping the flag makes it equal to the bank's.
        // The format is driven only on such a change.
        m_format16To9 = !m_format16To9;
        DriveVideoFormat16To9();
    }
}

void CKeyBase::EvMemoRecallListener(int stage)
{
    if (stage == kRecallEnded) {
        m_recalled = false;
    }
}

// The notification follows the recall, so whoever receives it finds the new state already in
// place.
int CKeyBase::RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj memory)
{
    const int taken = RecallExtra(src, options);
    RecallExtraNotify(memory);
    return taken;
}

void CKeyBase::TriggerEventEvMeAdditive(bool drive)
{
    const _TKey& key = *m_state;
    // Packs four values into one number: border on, inverted, mode 2 and a mix of 5 give 0x30205.
    // The mix and the mode must each fit into eight bits and the invert flag must be 0 or 1, or
    // they would run into their neighbours.
    const int packed = key.borderOn << 17 | key.keyInvert << 16 | key.keyMode << 8 | m_additiveMix;
    Trigger(m_tCdCo.cd, BankEvent::AdditiveKey, drive, m_tCdCo, packed);
}

// Only announces the wish to the bank and leaves the key state alone. A null name suppresses the
// trace, not the event.
void CKeyBase::RequestPreview(KeyPreviewKind kind, bool on, const char* tracedAs)
{
    const int code = KeyPreviewCode(KeyerIndex(), kind);
    if (tracedAs != nullptr) {
        KEY_TRACE(kTraceSteps, "\nCKey::%s event=%x drive=TRUE pvwcode=%i(d) ON=%2x\n", tracedAs,
                  static_cast<unsigned>(BankEvent::KeyPreview), code, on);
    }
    Trigger(m_tCdCo.cd, BankEvent::KeyPreview, true, code, on);
}

void CKeyBase::AkaCallBackFunction(EKeyAutomatics, EKeyModes, TAutoKeyReturnType)
{
    NotOverwritten(__func__, "EKeyAutomatics, EKeyModes, TAutoKeyReturnType");
}

_TVideoInputNumber CKeyBase::GetVideoSource(std::uint8_t bus) const
{
    // Any bus other than the fill bus is answered with the key source.
    return bus == kFillBus ? m_state->fillSource : m_state->keySource;
}

void CKeyBase::TriggerCrosspointEvent(std::uint8_t bus) const
{
    const int slot = bus == kFillBus ? FillBusSlot(KeyerIndex()) : KeyBusSlot(KeyerIndex());
    Trigger(SystemEvent::BankCrosspointChanged, m_tCdCo.cd, slot, GetVideoSource(bus));
}

// The whole state is saved or nothing: a block that is too small is reported and gives 0.
int CKeyBase::SaveExtra(Block dst)
{
    if (!ASSERT_TEXT(dst.size() >= sizeof(_TKey), "FALSE")) {
        ERROR_LOG("\nSizeTKey=%i maxSize=%i", static_cast<int>(sizeof(_TKey)), static_cast<int>(dst.size()));
        return 0;
    }
    return SaveBlock(dst, BytesOf(*m_state));
}

// True means that the recall or the complete save took place. A memory that is switched off, a
// missing memory object and a source without a slot all give false without an error message.
bool CKeyBase::ManageKeyMemory(EKeyMemoRecallType type, bool force)
{
    if (m_state->keyMemoryOn == 0) {
        return false;
    }
    auto* memory = FindObject<CKeyMemory>({kKeyMemoryCd, static_cast<std::uint8_t>(m_application)});
    if (memory == nullptr) {
        return false;
    }
    // The slot follows the fill input under the americanized layout and the key input otherwise.
    const _TCmdDestObj slot{Cd::Input,
                            (IsAmericanizedKey() ? m_state->fillSource : m_state->keySource).input};
    // A few sources, such as the links from the banks, have no place in the memory.
    if (GetInputIndexForTAppset(slot.co) >= kSpareInputIndex) {
        return false;
    }
    if (type == EKeyMemoRecallType::Recall) {
        // An empty slot (0) and a failure (-1) both count as not recalled. The keyer's wipe needs
        // no second call, since LoadRequest covers it.
        return memory->LoadRequest(m_tCdCo, this, slot) == 1;
    }

    // Automatic saving can be switched off in the application settings; a forced save goes ahead
    // regardless. Recalls never get this far.
    if (!force && !m_keyMemoryAutoSave) {
        return false;
    }
    // The keyer has to be saved before its wipe, because its request starts the slot afresh and
    // would discard a wipe stored earlier.
    if (memory->SaveRequest(m_tCdCo, this, slot) < 0) {
        SYSTEM_ERROR("no KeyMemorySave for Key");
        return false;
    }
    const _TCmdDestObj wipe{m_tCdCo.cd,
                            static_cast<std::uint8_t>(m_tCdCo.co - CKeyMemory::kKeyerWipeDistance)};
    if (memory->SaveRequest(wipe, FindObject<CVideoObject>(wipe), slot) < 0) {
        SYSTEM_ERROR("no KeyMemorySave for KeyerWipe");
        return false;
    }
    return true;
}

// The first two keyers of a bank share a shadow store; the others have none.
bool CKeyBase::ShadowStoreOccupied() const
{
    // Swaps the two partners: index 0 gives CO_KEY1 + 1 and index 1 gives CO_KEY1. For higher
    // indices the value is not used.
    const auto partnerCo = static_cast<std::uint8_t>(CO_KEY1 + 1 - KeyerIndex());
    const auto* partner = KeyerIndex() <= 1 ? FindObject<CKeyBase>({m_tCdCo.cd, partnerCo}) : nullptr;
    // Without a partner the store counts as occupied, so a keyer that has no shadow store is never
    // told that one is free.
    return !ASSERT_TEXT(partner != nullptr, "FALSE") || partner->ShadowStoreInUse();
}

CKeyBase::Axes CKeyBase::AxesOf(const CVideoObjectMsg& msg)
{
    constexpr std::uint8_t kBoth = 0;
    constexpr std::uint8_t kHorizontal = 1;
    if (msg.data.empty()) {
        return {};
    }
    const std::uint8_t choice = msg.data.front();
    // 0 selects both axes, 1 the horizontal one, and any other value, such as 2, the vertical one
    // alone.
    return {.horizontal = choice == kBoth || choice == kHorizontal, .vertical = choice != kHorizontal};
}

// Changes the state and the feedback only; the caller still has to drive the opacities.
void CKeyBase::SetFullOpacity()
{
    m_state->keyOpacity = kFullOpacity;
    m_state->borderOpacity = kFullOpacity;
    SetFeedbackBits({KeyKeyword::KeyOpacity, KeyKeyword::BorderOpacity});
}

}  // namespace mixer
