/*
 * Works out which backgrounds and keyers feed a bank output, and continues the tally walk in the
 * objects behind them. MakeTally enters with an output keyword and picks the routine for that
 * output's content, which builds a Feed for each component in question. MakeTallyForComponent then
 * judges the component by amount, direction and selection, and Walk calls the next object. The
 * state comes from the parameter block, which is read and not changed. Init has to run before
 * InitMeMisc and MakeTally, since both go through the pointer it stores.
 */
#include "mixer/video/transition/client/transi_tally.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/state/transi_color_keywords.h"

namespace mixer {
namespace {

namespace Output = TransiTallyOutput;

constexpr int kSpecialBuses = 2;
constexpr std::uint8_t kSpecialBusKeyword = 1;
constexpr std::uint8_t kFillOutput = 1;
constexpr std::uint8_t kKeyOutput = 2;

// The banks whose transform engine can hide a key.
constexpr int kBanksWithVisibility = 2;

}  // namespace

bool CTransiTally::Init(_TCmdDestObj cmdDest, CTransiCoreParam* param)
{
    m_cmdDest = cmdDest;
    m_pcTransiCoreParam = param;
    ASSERT_TEXT(param != nullptr, "m_pcTransiCoreParam != NULL");

    // Banks with cd 0 and 1 ask for the interface. For the others m_pcVovIfc stays null, and
    // MakeTallyForVov then lets each component pass.
    auto* master = FindObject<CVideoObject>({cmdDest.cd, TransiCo::TransformMaster});
    if (master != nullptr && cmdDest.cd < kBanksWithVisibility) {
        m_pcVovIfc = static_cast<CTransiDveIfc*>(master->GetInterface(CTransiDveIfc::kInterfaceId));
        ASSERT_TEXT(m_pcVovIfc != nullptr, "m_pcVovIfc != NULL");
    }
    return true;
}

bool CTransiTally::InitMeMisc()
{
    m_pcMeMisc = m_pcTransiCoreParam->GetResourceHandler()->GetMeMiscSource();
    ASSERT_TEXT(m_pcMeMisc != nullptr, "m_pcMeMisc != NULL");
    return true;
}

// Both backgrounds come from the crossbar, so the keyword alone tells program from preset there.
CTransiTally::Feed CTransiTally::BackgroundFeed(int comp)
{
    return {comp, BankCo::Crossbar, comp == Comp::BgndA ? TALLY_PROGRAM_KW : TALLY_PRESET_KW};
}

CTransiTally::Feed CTransiTally::KeyerFeed(int comp)
{
    return {comp, Comp::CoOf(comp), kTallyWholeObject};
}

bool CTransiTally::IsBlack() const
{
    return m_pcTransiCoreParam->GetCompAmount(Comp::FadeToBlack) == VC_AMOUNT_MAX;
}

// Key3 exists in layer mode or as a non-layer key, and Key4 as a non-return key. Other components
// are taken as present.
bool CTransiTally::HasKeyer(int comp) const
{
    if (comp == Comp::Key3) {
        return m_pcTransiCoreParam->GetNonLayerKey3() != 0 || m_pcTransiCoreParam->GetLayerMode() != 0;
    }
    return comp != Comp::Key4 || m_pcTransiCoreParam->GetKey4NonReturn() != 0;
}

// During transition preview the live values are the preview's, and the program shows those from before it.
Amount CTransiTally::OnAirAmount(int comp) const
{
    const CTransiCoreParam& param = *m_pcTransiCoreParam;
    return IsHeldByPreview(comp) ? param.GetCompAmountPrev(comp) : param.GetCompAmount(comp);
}

std::uint8_t CTransiTally::OnAirDir(int comp) const
{
    const CTransiCoreParam& param = *m_pcTransiCoreParam;
    return IsHeldByPreview(comp) ? param.GetTranPrevDir(comp) : param.GetTranDir(comp);
}

bool CTransiTally::IsHeldByPreview(int comp) const
{
    return m_pcTransiCoreParam->GetTransitionPreview() != 0 && Comp::IsHeldByPreview(comp);
}

// A selected component counts as if its run were over: due to fade out, it is off; otherwise it is
// fully on. An unselected one keeps its present amount.
Amount CTransiTally::LookAheadAmount(int comp) const
{
    if (!m_pcTransiCoreParam->IsSelected(comp)) {
        return m_pcTransiCoreParam->GetCompAmount(comp);
    }
    return m_pcTransiCoreParam->GetTranDir(comp) != TransDir::FadeOut ? VC_AMOUNT_MAX : VC_AMOUNT_MIN;
}

// For a selected component the 0 or 1 of the comparison is itself returned as the direction, so
// this depends on the numbering in TransDir.
std::uint8_t CTransiTally::LookAheadDir(int comp) const
{
    const std::uint8_t direction = m_pcTransiCoreParam->GetTranDir(comp);
    return m_pcTransiCoreParam->IsSelected(comp) ? direction == TransDir::FadeOut : direction;
}

void CTransiTally::MakeTally(int kind, std::uint8_t function)
{
    switch (function) {
    case Output::Program:
        // The order matters: at black the program output still gets its mark, but the picture mark
        // and the walk to the sources are left out.
        if (SetTally(m_cmdDest, Output::Program) && !IsBlack() &&
            SetTally(m_cmdDest, Output::ProgramPicture)) {
            MakeTallyPgm(kind);
        }
        break;
    case Output::Clean:
    case Output::ProgramPicture:
        // At black nothing is marked here. Otherwise both keywords follow the configuration of the
        // clean output, and each sets its own mark.
        if (!IsBlack()) {
            SetTallyClean(kind, ME_OUT_CLEAN, function);
        }
        break;
    case Output::Preview:
        MakeTallyPreview(kind);
        break;
    case Output::ExtKey1:
    case Output::ExtKey2:
    case Output::ExtKey3:
        // Needs consecutive numbers in both enumerations: keyword 6 gives ExtKey1 + 6 - 4, the
        // third external key.
        MakeTallyExtKey(kind, Comp::ExtKey1 + function - Output::ExtKey1);
        break;
    case Output::CleanLookAhead:
        // What follows black is the picture as it stands now, so the present content is walked and
        // not the one after a transition.
        if (IsBlack()) {
            SetTallyClean(kind, ME_OUT_CLEAN, function);
        } else {
            SetTallyCleanLookAhead(kind, ME_OUT_CLEAN, function);
        }
        break;
    default:
        break;
    }
}

// Yellow tally shows what comes next, and after black that is the program picture.
void CTransiTally::MakeTallyPreview(int kind)
{
    if (!SetTally(m_cmdDest, Output::Preview)) {
        return;
    }
    if (kind == TALLY_TYPE_YELLOW ? IsBlack() : m_pcTransiCoreParam->GetPreviewMode() == PVW_PROGRAM) {
        MakeTallyPgm(kind);
    } else {
        MakeTallyLookAhead(kind);
    }
}

void CTransiTally::MakeTallyExtKey(int kind, int comp)
{
    if (m_pcTransiCoreParam->GetCompAmount(comp) > VC_AMOUNT_MIN) {
        // Fill and key are separate outputs of the same object, and an external key on air needs
        // both.
        MakeTallyForComponent(kind, {comp, Comp::CoOf(comp), kFillOutput}, View::OnAir, true);
        MakeTallyForComponent(kind, {comp, Comp::CoOf(comp), kKeyOutput}, View::OnAir, true);
    }
}

void CTransiTally::SetTallyClean(int kind, EMeOutput output, std::uint8_t function)
{
    if (!SetTally(m_cmdDest, function)) {
        return;
    }
    const int content = m_pcTransiCoreParam->GetOutputConfig(output);
    if (content == OUT_FN_PROGRAM) {
        MakeTallyPgm(kind);
    } else if (content == OUT_FN_PREVIEW) {
        MakeTallyLookAhead(kind);
    } else if (content >= OUT_FN_CLEAN && content <= OUT_FN_CLEAN2_LAST) {
        // The remainder is the number of key layers in the clean feed: OUT_FN_CLEAN + 2 and
        // OUT_FN_CLEAN2 + 2 both give 2.
        MakeTallyCleanfeed(kind, content - (content < OUT_FN_CLEAN2 ? OUT_FN_CLEAN : OUT_FN_CLEAN2));
    }
}

void CTransiTally::SetTallyCleanLookAhead(int kind, EMeOutput output, std::uint8_t function)
{
    if (!SetTally(m_cmdDest, function)) {
        return;
    }
    const int content = m_pcTransiCoreParam->GetOutputConfig(output);
    if (content == OUT_FN_PROGRAM || content == OUT_FN_PREVIEW) {
        MakeTallyLookAhead(kind);
    } else if (content >= OUT_FN_CLEAN && content <= OUT_FN_CLEAN_LAST) {
        MakeTallyCleanfeedLookAhead(kind, content - OUT_FN_CLEAN);
    }
}

void CTransiTally::MakeTallyPgm(int kind)
{
    // In layer mode the backgrounds are not walked, and the keyers alone make up the picture.
    if (m_pcTransiCoreParam->GetLayerMode() == 0) {
        const int phase = m_pcTransiCoreParam->GetBlackPresetPhase();
        MakeTallyPgmBackground(kind, Comp::BgndA, phase == BlackPhase::FromBlack);
        // On the way to black the via source stands in for background B, and on the way out of it
        // for background A, so at most one of the two calls redirects its feed.
        MakeTallyPgmBackground(kind, Comp::BgndB,
                               phase == BlackPhase::ToBlack || phase == BlackPhase::BackToBlack);
    }
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if (HasKeyer(comp)) {
            MakeTallyForComponent(kind, KeyerFeed(comp), View::OnAir, true);
        }
    }
}

void CTransiTally::MakeTallyPgmBackground(int kind, int comp, bool showsVia)
{
    Feed feed = BackgroundFeed(comp);
    const int via = m_pcTransiCoreParam->GetVFadeBgnd();
    if (showsVia && (via == FadeVia::SpecialBus1 || via == FadeVia::SpecialBus2)) {
        // The special bus replaces the crossbar as the object to walk, while the keyword remains
        // that of the background.
        feed.co = via == FadeVia::SpecialBus1 ? TransiCo::SpecialBus1 : TransiCo::SpecialBus1 + 1;
        SetTally({m_cmdDest.cd, feed.co}, kSpecialBusKeyword);
    }
    MakeTallyForComponent(kind, feed, View::OnAir, true);
}

void CTransiTally::MakeTallyLookAhead(int kind)
{
    if (m_pcTransiCoreParam->GetLayerMode() == 0) {
        // With false, the present movement does not count, and the component is judged by where it
        // will stand afterwards.
        MakeTallyForComponent(kind, BackgroundFeed(Comp::BgndA), View::LookAhead, false);
        MakeTallyForComponent(kind, BackgroundFeed(Comp::BgndB), View::LookAhead, false);
    }
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if (HasKeyer(comp)) {
            // Key3 is the exception: while it is on its way it is walked even if the transition
            // will take it off.
            MakeTallyForComponent(kind, KeyerFeed(comp), View::LookAhead, comp == Comp::Key3);
        }
    }
    // External keys are looked at for the PP bank alone.
    if (m_cmdDest.cd == Cd::PP) {
        for (int comp = Comp::ExtKey1; comp <= Comp::ExtKey3; ++comp) {
            MakeTallyForComponent(kind, KeyerFeed(comp), View::LookAhead, false);
        }
    }
}

void CTransiTally::MakeTallyCleanfeed(int kind, int layers)
{
    ASSERT(!m_pcTransiCoreParam->GetLayerMode());
    MakeTallyForComponent(kind, BackgroundFeed(Comp::BgndA), View::OnAir, true);
    MakeTallyForComponent(kind, BackgroundFeed(Comp::BgndB), View::OnAir, true);
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        // Priorities count from the bottom: with 2 layers, keyers of priority 0 and 1 pass and one
        // of priority 2 stays out. With 0 layers the backgrounds remain.
        if (HasKeyer(comp) && m_pcTransiCoreParam->GetKeyerPri(Comp::KeyerOf(comp)) < layers) {
            MakeTallyForComponent(kind, KeyerFeed(comp), View::OnAir, true);
        }
    }
}

void CTransiTally::MakeTallyCleanfeedLookAhead(int kind, int layers)
{
    MakeTallyForComponent(kind, BackgroundFeed(Comp::BgndA), View::LookAhead, false);
    MakeTallyForComponent(kind, BackgroundFeed(Comp::BgndB), View::LookAhead, false);
    for (int comp = Comp::Key1; comp <= Comp::Key4; ++comp) {
        if (m_pcTransiCoreParam->GetKeyerPri(Comp::KeyerOf(comp)) < layers) {
            MakeTallyForComponent(kind, KeyerFeed(comp), View::LookAhead, false);
        }
    }
}

// Outside multi-mix mode the hardware goes by the direction of a component at rest, whatever its amount.
void CTransiTally::MakeTallyForComponent(int kind, const Feed& feed, View view, bool alsoOnTheWay)
{
    const Amount amount = view == View::OnAir ? OnAirAmount(feed.comp) : LookAheadAmount(feed.comp);
    const std::uint8_t direction = view == View::OnAir ? OnAirDir(feed.comp) : LookAheadDir(feed.comp);
    // This comes first because a component under way is walked whatever its amount, and without
    // asking the transform engine.
    if (alsoOnTheWay && MakeTallyCompOnTheWay(kind, feed, amount)) {
        return;
    }
    // Outside multi-mix mode, a component at rest at the minimum counts if its direction is
    // FadeOut and not otherwise; halfway it counts in either direction. In multi-mix mode the
    // direction plays no part.
    const bool visible = m_pcTransiCoreParam->GetMerloMultiMixMode() != 0
                             ? amount > VC_AMOUNT_MIN
                             : direction == TransDir::FadeOut || !AtEdgeUnipolar12(amount);
    if (visible && MakeTallyForVov(feed.comp)) {
        Walk(kind, feed.co, feed.keyword);
    }
}

bool CTransiTally::MakeTallyCompOnTheWay(int kind, const Feed& feed, Amount amount)
{
    // In multi-mix mode a key is judged by its own amount and has to be of type Wipe1.
    // Backgrounds, and keys outside that mode, count once the whole transition has left its
    // minimum and they are selected.
    const CTransiCoreParam& param = *m_pcTransiCoreParam;
    const int type = param.GetType(feed.comp);
    const bool onTheWay = param.GetMerloMultiMixMode() != 0 && feed.comp >= Comp::Key1
                              ? type == TransType::Wipe1 && amount > VC_AMOUNT_MIN
                              : OnAirAmount(Comp::Whole) != VC_AMOUNT_MIN && param.IsSelected(feed.comp);
    if (!onTheWay) {
        return false;
    }
    Walk(kind, feed.co, feed.keyword);
    for (int bus = 0; bus < kSpecialBuses; ++bus) {
        // A wipe can draw on both buses at once, so each is tested by itself and walked in
        // addition to the component's own source.
        if (TransType::IsWipe(type) && UsesSpecialBus(bus)) {
            const auto co = static_cast<std::uint8_t>(TransiCo::SpecialBus1 + bus);
            SetTally({m_cmdDest.cd, co}, kSpecialBusKeyword);
            Walk(kind, co, feed.keyword);
        }
    }
    return true;
}

// As the wipe's pattern, or in its border.
bool CTransiTally::UsesSpecialBus(int bus) const
{
    const CTransiCoreParam& param = *m_pcTransiCoreParam;
    const int pattern = ColorPattern::SpecialBus1 + bus;
    const int source = BorderSource::SpecialBus1 + bus;
    if (param.GetColorPatternSource() == pattern) {
        return true;
    }
    // A border that is off or has no width shows no source, so its settings must not light a bus.
    if (param.GetColorBorderOn() == 0 || param.GetColorBorderWidth() == 0) {
        return false;
    }
    const int wash = param.GetColorWashFloating();
    // The second border source counts only with a wash. With wash None and special bus 1 as second
    // source alone, bus 1 is unused.
    return wash == pattern || param.GetColorBorder1Source() == source ||
           (wash != ColorPattern::None && param.GetColorBorder2Source() == source);
}

// True means that the walk may go on, which is also the answer where there is nothing to ask: no
// interface, no keyer, or a keyer that does not use the transform engine.
bool CTransiTally::MakeTallyForVov(int comp) const
{
    if (m_pcVovIfc == nullptr || !Comp::IsKeyer(comp) ||
        m_pcTransiCoreParam->GetVovOn(Comp::KeyerOf(comp)) == 0) {
        return true;
    }
    return m_pcVovIfc->IsVisible(static_cast<std::uint8_t>(Comp::KeyerOf(comp)));
}

void CTransiTally::Walk(int kind, std::uint8_t co, std::uint8_t keyword) const
{
    // A branch whose object does not exist in this bank simply ends here.
    if (auto* object = FindObject<CVideoObject>({m_cmdDest.cd, co})) {
        object->MakeTally(kind, keyword);
    }
}

}  // namespace mixer
