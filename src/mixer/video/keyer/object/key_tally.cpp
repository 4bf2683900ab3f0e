// Which sources a keyer shows: for the tally, and for the pre-roll of the machines behind them.
#include "mixer/video/keyer/object/key.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/video/buses/schedule_delay.h"
#include "mixer/video/buses/spec_bus.h"
#include "mixer/video/tally/tally_walk.h"

namespace mixer {
namespace {

// Part number under which MakeTally marks the special bus object itself, as distinct from the
// parts of the keyer.
constexpr std::uint8_t kSpecialBusPart = 1;
constexpr std::uint8_t kWashFromSpecialBus = 1;

// True when the border is visible and takes a colour from the special bus. A border with zero
// width or zero opacity counts as not visible, even when it is switched on.
bool BorderShowsSpecialBus(const _TKey& key)
{
    const bool visible = key.keyMode == MODE_PATTERN_PRESET && key.borderOn != 0 && key.borderOpacity != 0 &&
                         key.borderWidth != 0;
    const _TColorMatte& border = key.borderColGen;
    const bool secondColorShown = border.floating != KeyGenSource::Off;
    // The first wash source counts whenever the border is visible, the second only while floating
    // is not Off. With floating Off and only washSource[1] on the special bus, the result is
    // false.
    return visible &&
           (border.floating == KeyGenSource::SpecialBus1 || border.washSource[0] == kWashFromSpecialBus ||
            (secondColorShown && border.washSource[1] == kWashFromSpecialBus));
}

}  // namespace

// The argument gates the preset pattern alone, since that pattern makes the key. Fill wash, border
// and masks count for whichever part is being tallied.
bool CKey::UsesSpecialBus(bool keyWanted) const
{
    using KeyGenSource::SpecialBus1;
    const _TKey& key = *m_state;
    const bool pattern =
        keyWanted && key.keyMode == MODE_PATTERN_PRESET && key.presetPatternType == SpecialBus1;
    const bool fillWash = key.fillMatte != 0 && key.fillColGen.floating == SpecialBus1;
    const bool forceMask = key.maskOn != 0 && key.dynThreshold != 0 && key.maskType == SpecialBus1;
    // A mask at zero inhibit opacity has no effect on the picture, so its type is ignored.
    const bool inhibitMask = key.inhibitMaskOn != 0 && key.selLeft[_TKey::kInhibitOpacity] != 0 &&
                             key.inhibitMaskType == SpecialBus1;
    return pattern || fillWash || BorderShowsSpecialBus(key) || forceMask || inhibitMask;
}

// A frozen store no longer shows its source.
void CKey::MakeTally(int colour, std::uint8_t part)
{
    const _TKey& key = *m_state;
    const bool fillWanted = part == kTallyWholeObject || part == KeyTallyPart::FillBus;
    const bool keyWanted = part == kTallyWholeObject || part == KeyTallyPart::KeyBus;
    // The keyer is marked before the opacity test, so a fully transparent keyer still gets its own
    // mark while its sources get none.
    if (fillWanted || keyWanted) {
        SetTally(m_tCdCo, KeyTallyPart::Keyer);
    }
    if (key.keyOpacity == 0) {
        return;
    }

    // SetTally stands last in the condition, so the fill bus is marked only when its source is
    // really used. A fill made by the matte leaves the bus unmarked.
    if (fillWanted && key.fillMatte == 0 && key.colorCancel1 == 0 &&
        SetTally(m_tCdCo, KeyTallyPart::FillBus)) {
        MakeTallyOfSource(key.fillSource, colour);
    }
    if (keyWanted && !key.KeysFromPattern() && key.colorCancel2 == 0 &&
        SetTally(m_tCdCo, KeyTallyPart::KeyBus)) {
        MakeTallyOfSource(key.keySource, colour);
    }
    if (UsesSpecialBus(keyWanted)) {
        const _TCmdDestObj specialBus{m_tCdCo.cd, kSpecBus1Co};
        SetTally(specialBus, kSpecialBusPart);
        // The lookup may find no object; the part is then marked, but the walk ends here.
        if (auto* bus = FindObject<CVideoObject>(specialBus)) {
            bus->MakeTally(colour, kTallyWholeObject);
        }
    }
}

std::uint8_t CKey::SearchForExecutionDelay(CScheduleDelay* schedule)
{
    // Both search flags are true, which makes this a whole-keyer search, so m_enableCutBusEvent
    // has no influence on it.
    return SearchForExecutionDelay(m_state->fillSource, m_state->keySource, schedule, true, true);
}

// A switch of one bus pre-rolls only where the bank's settings ask for it; one of the whole keyer always
// does.
std::uint8_t CKey::SearchForExecutionDelay(_TVideoInputNumber fill, _TVideoInputNumber key,
                                           CScheduleDelay* schedule, bool searchFill, bool searchKey)
{
    const bool wholeKeyer = searchFill && searchKey;
    if (schedule == nullptr || m_state->keyOpacity == 0 || !(wholeKeyer || m_enableCutBusEvent)) {
        return 0;
    }
    // A matte fill or a pattern key needs no machine, so the given source is not inserted for it.
    if (searchFill && m_state->fillMatte == 0) {
        schedule->InsertSource(fill);
    }
    if (searchKey && !m_state->KeysFromPattern()) {
        schedule->InsertSource(key);
    }
    return schedule->GetDelay();
}

}  // namespace mixer
