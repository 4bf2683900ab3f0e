/*
 * Runs a colour background generator: its colours and limiter and, where HasStore is true, the
 * source, output mode and freeze of a store. Keyword handlers and direct calls such as SetSource
 * change one record, m_ptColBgd, and the matte driver holds pointers into it, so Init binds the
 * state before creating the driver. Changes of source, freeze or float raise public_TriggerTally,
 * and MakeTally follows the store to the object in bank ME1 that feeds it. When system options or
 * layering take the store's source away, it falls back to key 1.
 */
#include "mixer/video/picture/background/color_background.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/registers/node_addresses.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// The bank whose wipes, keyers and mask bus feed the store. Its layering events and the tally walk
// both use it.
constexpr std::uint8_t kStoreBank = Cd::ME1;

// By EStoreSource.
constexpr std::array<std::uint8_t, NUM_SOURCES> storeSourceCoTab{node_address::kComplexWipe1,
                                                                 node_address::kComplexWipe2,
                                                                 BankCo::Key1,
                                                                 BankCo::Key1 + 1,
                                                                 BankCo::Key1 + 2,
                                                                 BankCo::Key1 + 3,
                                                                 kMaskBusCo};

constexpr std::array kStoreSources{STORE_WIPE_1, STORE_WIPE_2, STORE_KEY_1,   STORE_KEY_2,
                                   STORE_KEY_3,  STORE_KEY_4,  STORE_MASK_BUS};
constexpr std::array<std::uint8_t, 3> kOutputModes{0, 1, 2};

// The frame's own wipes and layering decide what the store may show, so a correction is no damage.
void KeepCheckSilent(CVideoObjectMsg& msg)
{
    // Other messages keep the result that Handle gave them.
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

}  // namespace

// Built by a constexpr function because the colour keywords, which are added to the table by a
// call, cannot stand in the initializer list. The result still initializes the constinit table at
// compile time.
constexpr KeywordTable<CColorBackground> CColorBackground::MakeKeywordTable()
{
    KeywordTable<CColorBackground> table{
        {ColBgdKeyword::Null, Setting::Operational, &CColorBackground::KwNull},
        {ColBgdKeyword::Source, Setting::Operational, &CColorBackground::KwSource},
        {ColBgdKeyword::OutputMode, Setting::Operational, &CColorBackground::KwOutputMode},
        {ColBgdKeyword::Freeze, Setting::Operational, &CColorBackground::KwFreeze},
    };
    AddColorKeywords(table, kFillColorKeywords);
    return table;
}

constinit const KeywordTable<CColorBackground> CColorBackground::kwFuncColBgd = MakeKeywordTable();

CColorBackground::CColorBackground() : CLimitedColorObject(false)
{
    SetDebug(kDefaultDebugMask);
    UseKeywords(kwFuncColBgd);
}

bool CColorBackground::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // A failed binding does not stop the set-up: driver and listeners are made all the same, and
    // the failure is reported only by the return value.
    const bool stored = BindState(m_ptColBgd, state, cdCo, "ColBgd");
    // The driver keeps addresses inside the record, so m_ptColBgd must not be moved elsewhere
    // afterwards without a new driver. A generator without a store passes null for the freeze.
    m_pcMatte = std::make_unique<CMatteDriver>(cdCo, &m_ptColBgd->color,
                                               HasStore() ? &m_ptColBgd->store.freeze : nullptr);
    // Both events can change the limiter settings, so they share one handler.
    Listen<&CColorBackground::TakeLimiterSettings>(SystemEvent::AppSettingsChanged, this);
    Listen<&CColorBackground::TakeLimiterSettings>(SystemEvent::ColorLimiterChanged, this);
    Listen<&CColorBackground::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    // Generators without a store need neither the power-up rule nor the events about sources.
    if (HasStore()) {
        InitStore();
    }
    return stored;
}

void CColorBackground::InitStore()
{
    // The frozen picture went with the power.
    if ((os::sysResetIdent() & os::kResetPowerOn) != 0) {
        m_ptColBgd->store.freeze = 0;
    }
    // Both events can remove the store's current source: the first through missing wipes, the
    // second through keyers or a mask bus that the layering takes away.
    Listen<&CColorBackground::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    Listen<&CColorBackground::EvMELayered>(kStoreBank, BankEvent::LayeredOnChanged, this);
}

// Each generator starts with colours and an angle of its own, so that they can be told apart on a monitor.
_TColorMatte CColorBackground::ColorDefaults() const
{
    // The low two bits of the object number select the defaults. Object 1 gets hue 1024 - 1792 =
    // -768, a second hue of -256 and an angle of 512 - 1536 = -1024; object 3 gets 1280, 1792 and
    // 0.
    const int generator = m_tCdCo.co & 3;
    const auto hue = static_cast<std::int16_t>(generator * 1024 - 1792);
    return {.tMatte = {{{.hue = hue, .chroma = 2560, .lum = 2048},
                        {.hue = static_cast<std::int16_t>(hue + 512), .chroma = 2048, .lum = 2560}}},
            .limit = kUnipolar.max,
            .soft = 2560,
            .angle = static_cast<std::int16_t>(generator * 512 - 1536),
            .floating = 1,
            .limitOn = 1};
}

bool CColorBackground::CheckStateDataConsistence(bool andInit)
{
    // Without the request to initialize, the record stays untouched. With it, the source is tested
    // as well, since the record may name a wipe that is not fitted.
    if (andInit) {
        m_pcMatte->SetDefaultColors(m_tCdCo.co - 1);
        SysOptionsChanged();
    }
    return true;
}

void CColorBackground::DriveState()
{
    // The limiter is restored before the recalled colours are driven.
    RestoreLimiter();
    m_pcMatte->DriveRecall();
    // A recalled state may turn the generator to its store or to another one.
    public_TriggerTally = true;
}

void CColorBackground::SetVideoStandard(int changed)
{
    if (ASSERT_TEXT(changed != 0, "FALSE")) {
        m_pcMatte->SetVideoStandard(GetCurrentStandard());
        // A new standard affects the whole output, so all sections are driven again.
        m_pcMatte->Drive(CMatteDriver::ALL_SECTIONS);
    }
}

void CColorBackground::ReportLimited(int color, bool corrected)
{
    // A correction may have altered the colour itself, so its items from hue to the illegal flag
    // are marked. Without one, the flag alone is marked.
    const ColorItem first = corrected ? ColorItem::Hue1 : ColorItem::Illegal1;
    MarkColorFeedback(OfColor(color, first), OfColor(color, ColorItem::Illegal1));
}

void CColorBackground::DriveColor(ColorItem item, const CVideoObjectMsg& msg)
{
    // Items up to LimitOn reach the base class only when the message also actuates; those after it
    // are driven in any case.
    if (item > ColorItem::LimitOn || msg.bfd.actuate) {
        CLimitedColorObject::DriveColor(item, msg);
    }
    // Floating decides whether the generator shows its store, and with it which sources are on
    // air.
    if (item == ColorItem::Float) {
        public_TriggerTally = true;
    }
}

// Leaves the hue alone and sets chroma and luminance of the given colour to zero, marking the
// items from one to the other so that panels follow.
void CColorBackground::DriveSuperBlack(int color)
{
    m_pcMatte->DriveSuperBlack(CMatteDriver::SectionOf(color));
    m_ptColBgd->color.tMatte[color].chroma = 0;
    m_ptColBgd->color.tMatte[color].lum = 0;
    MarkColorFeedback(OfColor(color, ColorItem::Chroma1), OfColor(color, ColorItem::Lum1));
}

void CColorBackground::DriveStore()
{
    m_pcMatte->Drive(CMatteDriver::WASH);
    public_TriggerTally = true;
}

void CColorBackground::SetSource(std::uint8_t source)
{
    // A generator without a store, or a source outside the table, is ignored. This lets
    // SysOptionsChanged and EvMELayered call here without testing for a store first.
    if (HasStore() && source < NUM_SOURCES) {
        m_ptColBgd->store.source = source;
        // The change may come from an event instead of a message, so the feedback is marked by
        // hand.
        SetFeedbackBit(ColBgdKeyword::Source);
        DriveStore();
    }
}

void CColorBackground::SetFreeze(std::uint8_t freeze)
{
    if (HasStore()) {
        // Any non-zero argument is stored as 1.
        m_ptColBgd->store.freeze = freeze != 0;
        SetFeedbackBit(ColBgdKeyword::Freeze);
        DriveStore();
    }
}

void CColorBackground::SysOptionsChanged()
{
    const CSysConfig& config = *CSysConfig::GetInstance();
    const bool wipe1 = config.GetSOVecIdx(SysOption::ME1_WIPE1) != 0;
    const bool wipe2 = config.GetSOVecIdx(SysOption::ME1_WIPE2) != 0;
    const std::uint8_t source = m_ptColBgd->store.source;
    // Only the wipe in use matters: with STORE_WIPE_2 selected, a missing first wipe changes
    // nothing, while a missing second one moves the store to key 1.
    const bool gone = (source == STORE_WIPE_1 && !wipe1) || (source == STORE_WIPE_2 && !wipe2);
    if (Traces()) {
        os::printf("CColBgnd::SysOptionsChanged : w1=%d w2=%d src=0x%-2.2x changed=%d\n", wipe1, wipe2,
                   source, gone);
    }
    if (gone) {
        SetSource(STORE_KEY_1);
    }
}

// Outside the layered mode the bank has no fourth keyer, and either a third keyer or a mask bus.
void CColorBackground::EvMELayered(int, int layered, int nonLayeredKey3)
{
    const std::uint8_t source = m_ptColBgd->store.source;
    // With both arguments 0, key 3 and key 4 fall back to key 1 and the mask bus stays. With
    // layered 0 and nonLayeredKey3 1, key 3 stays, while key 4 and the mask bus fall back.
    if ((source == STORE_KEY_3 && layered == 0 && nonLayeredKey3 == 0) ||
        (source == STORE_KEY_4 && layered == 0) || (source == STORE_MASK_BUS && nonLayeredKey3 > 0)) {
        SetSource(STORE_KEY_1);
    }
}

void CColorBackground::KwSource(CVideoObjectMsg& msg)
{
    // The tally is triggered in the after step as well as in DriveStore, so a message that changes
    // the source without driving still updates it.
    Handle(msg, Choice{m_ptColBgd->store.source, kStoreSources, STORE_KEY_1},
           {.after = [] { public_TriggerTally = true; }, .drive = [this] { DriveStore(); }});
    KeepCheckSilent(msg);
}

void CColorBackground::KwOutputMode(CVideoObjectMsg& msg)
{
    // The output mode does not change which source is shown, so the tally is left alone.
    Handle(msg, Choice{m_ptColBgd->store.outputMode, kOutputModes},
           [this] { m_pcMatte->Drive(CMatteDriver::WASH); });
    KeepCheckSilent(msg);
}

void CColorBackground::KwFreeze(CVideoObjectMsg& msg)
{
    // Freezing takes the source off the tally and unfreezing brings it back, so this handler
    // triggers the tally as well.
    Handle(msg, Flag{m_ptColBgd->store.freeze},
           {.after = [] { public_TriggerTally = true; }, .drive = [this] { DriveStore(); }});
}

void CColorBackground::MakeTally(int colour, std::uint8_t keyword)
{
    if (m_tCdCo.cd != kColorBackgroundCd || !SetTally(m_tCdCo)) {
        return;
    }
    // The source is on air only when the generator floats to its store and the store is not
    // frozen. Otherwise only the generator itself is marked.
    const bool showsSource =
        HasStore() && m_ptColBgd->color.floating == kFloatStore && !m_pcMatte->IsFrozen();
    const std::uint8_t source = m_ptColBgd->store.source;
    // The range is tested before the value is used as an index into storeSourceCoTab, since a
    // recalled record could hold another byte.
    if (!showsSource || !ASSERT_TEXT(source < NUM_SOURCES, "ptColBgd->store.source < NUM_SOURCES")) {
        return;
    }
    // The provider belongs to the store's bank and not to the bank of the generator. If it does
    // not exist, the walk ends here.
    if (CVideoObject* provider = FindObject<CVideoObject>({kStoreBank, storeSourceCoTab[source]})) {
        provider->MakeTally(colour, keyword);
    }
}

int CColorBackground::SaveExtra(Block dst)
{
    // Writes the whole record or nothing.
    return dst.size() < sizeof(_TColBgd) ? 0 : SaveBlock(dst, BytesOf(*m_ptColBgd));
}

int CColorBackground::RecallExtra(ByteSpan src, std::uint16_t)
{
    // The limiter settings are kept out of the recall, so a stored record does not bring its own.
    return RecallKeepingLimiter(src, WritableBytesOf(*m_ptColBgd));
}

int CColorBackground::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    interpolator->BeginRegister(m_ptColBgd);
    // Only the colour block takes part. Source, output mode and freeze cannot move gradually.
    RegisterColorBlock(*interpolator);
    return interpolator->EndRegister();
}

bool CColorBackground::OnShowState()
{
    const _TColorMatte& color = m_ptColBgd->color;
    os::printf("CColorBackground : OnShowState()\n--------------------------------\nState :\n");
    for (int i = 0; i < kMatteColors; ++i) {
        const auto print = [i](const char* label, std::int16_t value) {
            // The cast to 16 bits keeps a negative value at four hex digits: a hue of -768 prints
            // as 0xfd00 (-768).
            os::printf("  color.tMatte[%d].%-6s = 0x%-4.4x (%d)\n", i, label,
                       static_cast<std::uint16_t>(value), value);
        };
        print("hue", color.tMatte[i].hue);
        print("chroma", color.tMatte[i].chroma);
        print("lum", color.tMatte[i].lum);
    }
    os::printf("  color.limit      = 0x%-4.4x\n", color.limit.Get());
    os::printf("  color.soft       = 0x%-4.4x\n", color.soft.Get());
    os::printf("  color.position   = 0x%-4.4x\n", color.position.Get());
    os::printf("  color.angle      = 0x%-4.4x\n", color.angle.Get());
    os::printf("  color.floating   = 0x%-2.2x\n", color.floating);
    os::printf("  color.limitOn    = 0x%-2.2x\n", color.limitOn);
    os::printf("  color.illegal[0] = 0x%-4.4x\n", color.illegal[0]);
    os::printf("  color.illegal[1] = 0x%-4.4x\n", color.illegal[1]);
    // The store fields have no meaning on a generator without a store, so they are left out there.
    if (HasStore()) {
        os::printf("  store.source     = 0x%-2.2x\n", m_ptColBgd->store.source);
        os::printf("  store.outputMode = 0x%-2.2x\n", m_ptColBgd->store.outputMode);
        os::printf("  store.freeze     = 0x%-2.2x\n", m_ptColBgd->store.freeze);
    }
    m_pcMatte->OnShowState();
    os::printf("--------------------------------\n");
    return true;
}

}  // namespace mixer
