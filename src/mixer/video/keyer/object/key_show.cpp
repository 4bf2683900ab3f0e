// A keyer's state on the console.
#include "mixer/video/keyer/object/key.h"

#include "mixer/video/keyer/borderliner_driver.h"
#include "mixer/video/keyer/drive/key_driver.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

// Prints a keyer's state for a person at the console. CKeyBase::OnShowState sets the order:
// ranges, operational fields, fill correction, options, then the parts that CKey adds through
// ShowFillCorrection and ShowKeyerState. Fields go through ShowField, which picks a ShowValue
// overload by type, while the keyer-wipe pointers go through ShowBinding with address and value.
// Whole structures without named output are dumped with ShowBytes.
void ShowBytes(const char* label, ByteSpan bytes)
{
    constexpr std::size_t kBytesPerLine = 16;
    os::printf("%s\n", label);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // Breaks after each sixteenth byte and after the last one, without doubling the break when
        // the two coincide: 20 bytes give lines of 16 and 4, and 16 bytes give one line. An empty
        // span prints its label alone.
        const bool endsLine = index + 1 == bytes.size() || (index + 1) % kBytesPerLine == 0;
        os::printf(" %02x%s", bytes[index], endsLine ? "\n" : "");
    }
}

void ShowValue(_TKey::Value value)
{
    // The cast keeps a negative level to four digits: -1 shows as ffff, where a sign-extended int
    // would show eight.
    os::printf("%04x ", static_cast<std::uint16_t>(value));
}

void ShowValue(_TVideoInputNumber source)
{
    os::printf("%08x ", source.Packed());
}

// Takes plain bytes as well as one-byte enumerations such as modes. The cast is needed because a
// scoped enumeration does not convert by itself and %02x expects an unsigned int.
template <typename Byte>
requires(sizeof(Byte) == 1) void ShowValue(Byte value)
{
    os::printf("%02x ", static_cast<unsigned>(value));
}

// Prints the elements on one line in index order. The overloads for single values must stay above,
// since for built-in element types the template finds only what is declared before it.
template <typename Element, std::size_t Count>
void ShowValue(const std::array<Element, Count>& values)
{
    for (const Element& value : values) {
        ShowValue(value);
    }
}

// The member pointer is a template argument, so one function serves fields of different types and
// the overload is chosen at compile time. The value comes first, which keeps names of varying
// length at the line's end.
template <auto Field>
void ShowField(const _TKey& key, const char* name)
{
    ShowValue(key.*Field);
    os::printf("%s\n", name);
}

// Reads through the pointer, so it must not be null. The value is cut to 16 bits, and a wider one
// would show its low half.
template <typename Value>
void ShowBinding(const char* name, const Value* value)
{
    os::printf("\nkeyerWipeState.%-20s= %p, %04x", name, static_cast<const void*>(value),
               static_cast<std::uint16_t>(*value));
}

}  // namespace

// Makes the label from the field's own name, so the two cannot drift apart when a field is
// renamed. It uses m_state, so it works only inside members that can see it.
#define SHOW_FIELD(field) ShowField<&_TKey::field>(*m_state, #field)
// The member named here must be a pointer, as ShowBinding prints both where it points and what is
// there.
#define SHOW_BINDING(member) ShowBinding(#member, keyerWipeState.member)

void CKeyBase::ShowRange(const char* label, List list) const
{
    os::printf("\n%s: ", label);
    for (int index = 0; index < list.Size(); ++index) {
        os::printf("%02x ", list[index]);
    }
}

// The list is kept by hand: a field added to _TKey stays out of the output until it gets a line
// here. The two colour mattes have no overload of ShowValue and are shown as raw bytes.
void CKeyBase::ShowFields() const
{
    ShowBytes(" fillColGen", BytesOf(m_state->fillColGen));
    ShowBytes(" borderColGen", BytesOf(m_state->borderColGen));
    SHOW_FIELD(fillSource);
    SHOW_FIELD(keySource);
    SHOW_FIELD(borderOpacity);
    SHOW_FIELD(borderPosition);
    SHOW_FIELD(shadStorePosH);
    SHOW_FIELD(shadStorePosV);
    SHOW_FIELD(keyOpacity);
    SHOW_FIELD(dynThreshold);
    SHOW_FIELD(hue);
    SHOW_FIELD(chroma);
    SHOW_FIELD(luminance);
    SHOW_FIELD(cleanup);
    SHOW_FIELD(density);
    SHOW_FIELD(clip);
    SHOW_FIELD(gain);
    SHOW_FIELD(keyColorSelY);
    SHOW_FIELD(selChroma);
    SHOW_FIELD(selLeft);
    SHOW_FIELD(selRight);
    SHOW_FIELD(selY);
    SHOW_FIELD(pssPos);
    SHOW_FIELD(pssSize);
    SHOW_FIELD(pssSoft);
    SHOW_FIELD(autoCurPosH);
    SHOW_FIELD(autoCurPosV);
    SHOW_FIELD(autoCurSize);
    SHOW_FIELD(maskPosH);
    SHOW_FIELD(maskPosV);
    SHOW_FIELD(maskLeft);
    SHOW_FIELD(maskRight);
    SHOW_FIELD(maskTop);
    SHOW_FIELD(maskBottom);
    SHOW_FIELD(borderWidth);
    SHOW_FIELD(maskBoxSoft);
    SHOW_FIELD(secondaryThreshold);
    SHOW_FIELD(inhibitMaskSoftOn);
    SHOW_FIELD(forceMaskSoftOn);
    SHOW_FIELD(keyMode);
    SHOW_FIELD(keyModeDisplay);
    SHOW_FIELD(coupledMode);
    SHOW_FIELD(fgdFade);
    SHOW_FIELD(borderOn);
    SHOW_FIELD(borderType);
    SHOW_FIELD(keyInvert);
    SHOW_FIELD(fillMatte);
    SHOW_FIELD(keyColor3d);
    SHOW_FIELD(colorCancel1);
    SHOW_FIELD(colorCancel2);
    SHOW_FIELD(dynColorCancel);
    SHOW_FIELD(keyPreview);
    SHOW_FIELD(noiseReductionOn);
    SHOW_FIELD(cleanDens);
    SHOW_FIELD(selDuoOn);
    SHOW_FIELD(pssOn);
    SHOW_FIELD(keyMemoryOn);
    SHOW_FIELD(analogBlank);
    SHOW_FIELD(autoAlign);
    SHOW_FIELD(colorCopyDest);
    SHOW_FIELD(maskOn);
    SHOW_FIELD(maskType);
    SHOW_FIELD(maskInvert);
    SHOW_FIELD(forcedFgd);
    SHOW_FIELD(maskPreview);
    SHOW_FIELD(maskBoxSoftOn);
    SHOW_FIELD(videoInBorderOn);
    SHOW_FIELD(sShapingMode);
    SHOW_FIELD(presetPatternType);
    SHOW_FIELD(flareSuppressionOn);
    SHOW_FIELD(coringOn);
    SHOW_FIELD(outputMode);
    SHOW_FIELD(shadowClipGainDensOn);
    SHOW_FIELD(inhibitMaskOn);
    SHOW_FIELD(inhibitMaskType);
    SHOW_FIELD(inhibitMaskInvert);
    SHOW_FIELD(frameStoreReadoutMode);
    SHOW_FIELD(flareSuppression);
    SHOW_FIELD(presetPatternSize);
    SHOW_FIELD(presetPatternBorderSoftSymmetry);
    SHOW_FIELD(selChromaSecondary);
    SHOW_FIELD(coring);
    SHOW_FIELD(fringe);
    SHOW_FIELD(forceMaskSize);
    SHOW_FIELD(vovOn);
    SHOW_FIELD(useVovSource);
}

bool CKeyBase::OnShowState()
{
    // The main bank prints as PP, the others as ME with their number in hexadecimal. It is held as
    // a string, so that both forms reach the one printf below through c_str.
    const std::string bank = m_tCdCo.cd == Cd::PP ? "PP" : os::format("ME%x", m_tCdCo.cd);
    // The index counts from 0 but the heading counts from 1, so index 0 appears as KEY1.
    os::printf("\n-----%s/KEY%x STATE---this=%p-------------------------------------\n", bank.c_str(),
               KeyerIndex() + 1, static_cast<void*>(this));
    os::printf("actuate ranges:\n");
    ShowRange("maskType", m_pMaskTypeRange);
    ShowRange("AKAModes", m_pAkaModeRange);
    ShowRange("keyModes", m_pKeyModeRange);
    ShowRange("keyModeD", m_pKeyModeDisplayRange);
    os::printf("\nm_pcFillMatte=%p", static_cast<void*>(m_pcFillMatte.get()));
    os::printf("\nm_pcFarShadow=%p", static_cast<void*>(m_pcFarShadow.get()));

    os::printf("\n\nOperational State\n");
    ShowFields();
    ShowFillCorrection();
    os::printf("wip1Opt %02x  | wip2Opt %02x | additiveMix %02x\n", wip1Opt, wip2Opt, m_additiveMix);
    os::printf("ChrKeyOpt %02x| ShadStoOpt=%02x| MaskStoOpt=%02x\n", ChrKeyOpt, ShadStoOpt, MaskStoOpt);
    // CKey supplies this step and ShowFillCorrection, so the base prints the frame of the listing
    // without knowing the drivers.
    ShowKeyerState();
    return true;
}

void CKey::ShowFillCorrection() const
{
    // The table turns the keyer's index into its correction bus, and both kinds of correction are
    // looked up with that same bus.
    const EColCorrBus bus = corrBusTab[KeyerIndex()];
    // A keyer may have either correction, both or none; a missing one is left out without a
    // message.
    if (m_pcBusCorrection != nullptr) {
        ShowBytes("BusCorrection Fill", BytesOf(*m_pcBusCorrection->GiveBusCorrectionPtr(bus)));
    }
    if (m_pcRgbBusCorrection != nullptr) {
        ShowBytes("RgbCorrection Fill", BytesOf(*m_pcRgbBusCorrection->GiveRgbCorrectionPtr(bus)));
    }
}

void CKey::ShowKeyerState()
{
    // The key driver and the borderliner are called without a null test, so both must exist before
    // the state is shown. Of the wipe driver just the address is printed, so that one may be null.
    m_pcKeyDriver->OnShowState();
    m_pcBorderliner->OnShowState();
    os::printf("\n\n------QSD KEYER-WIPE interface-----m_pcKeyWipeDriver=%p--",
               static_cast<void*>(m_pcKeyWipeDriver));
    ShowKeyerWipeState();
    os::printf("\n---------------------------------------------------------\n");
}

void CKey::ShowKeyerWipeState() const
{
    // From here on the bindings are read through their pointers, so keyerWipeState must be fully
    // bound before this runs. The address helps to tell which variable a binding points at when
    // two of them show the same value.
    os::printf("\npattern key mode");
    SHOW_BINDING(patternOn);
    SHOW_BINDING(patternGenSource);
    SHOW_BINDING(patternSize);
    SHOW_BINDING(patternInvert);
    SHOW_BINDING(borderOn);
    SHOW_BINDING(borderWidth);
    SHOW_BINDING(borderOpacity);
    SHOW_BINDING(softnessOn);
    SHOW_BINDING(softness);
    SHOW_BINDING(symmetry);

    os::printf("\nforce");
    SHOW_BINDING(forceOn);
    SHOW_BINDING(forceGenSource);
    SHOW_BINDING(forceSize);
    SHOW_BINDING(forceSoftness);
    SHOW_BINDING(forceSoftnessOn);
    SHOW_BINDING(forceInvert);

    os::printf("\ninhibit");
    SHOW_BINDING(inhibitOn);
    SHOW_BINDING(inhibitGenSource);
    SHOW_BINDING(inhibitSize);
    SHOW_BINDING(inhibitSoftness);
    SHOW_BINDING(inhibitSoftnessOn);
    SHOW_BINDING(inhibitInvert);

    os::printf("\nfill wash parameters");
    SHOW_BINDING(fillWashGenSource);
    SHOW_BINDING(fillWashSoftness);
    SHOW_BINDING(fillWashPosition);

    os::printf("\nborder wash parameters");
    SHOW_BINDING(borderWashGenSource);
    SHOW_BINDING(borderWashSoftness);
    SHOW_BINDING(borderWashPosition);
    SHOW_BINDING(borderWashOffset);

    os::printf("\nbox parameters");
    SHOW_BINDING(boxLeft);
    SHOW_BINDING(boxRight);
    SHOW_BINDING(boxTop);
    SHOW_BINDING(boxBottom);
}

}  // namespace mixer
