/*
 * Turns an input number into a crossbar code and writes it to the register of one output. SetSrc
 * first sends the number through the patch panel, then looks the physical input up in the wiring
 * table. SelectBankSource sits above that and decides whether a bank bus takes its picture from
 * the multiplexer or from the crossbar.
 */
#include "mixer/hardware/registers/log_crosspoint.h"

#include "mixer/hardware/registers/input_patch_panel_tab.h"

namespace mixer {
namespace {

// How the inputs are wired to the crossbar module.
constexpr std::array<std::uint16_t, 256> mainInputTabKP6182 = [] {
    std::array<std::uint16_t, 256> codes{};
    // Zero could not mark an unwired input, because it is the code of input 0x8C.
    codes.fill(TLogCrosspointKP6182::kNotRouted);
    const auto wire = [&codes](std::size_t input, std::initializer_list<std::uint16_t> run) {
        for (const std::uint16_t code : run) {
            codes[input++] = code;
        }
    };
    wire(0x00, {0x2A});  // black
    wire(1, {0x4F, 0x4E, 0x49, 0x46, 0x43, 0x42, 0x41, 0x3B, 0x40, 0x3A, 0x39, 0x35, 0x32, 0x33, 0x31, 0x30});
    wire(17,
         {0x0D, 0x11, 0x12, 0x13, 0x14, 0x16, 0x19, 0x1A, 0x1B, 0x20, 0x1E, 0x21, 0x25, 0x27, 0x22, 0x24});
    wire(0x89, {0x4D, 0x4C, 0x01, 0x00});  // RAM recorders
    wire(0x90, {0x29, 0x28, 0x2C});        // colour backgrounds
    wire(0xA0, {0x07, 0x10});              // program outputs of the banks
    wire(0xB0, {0x04, 0x0B});              // preview outputs
    wire(0xD0, {0x03, 0x0A});              // clean feeds
    wire(0xD4, {0x02});                    // utility A of bank 0
    wire(0xD7, {0x09});                    // utility A of bank 1
    wire(0xF0, {0x2A});                    // white: the generator that also serves black
    return codes;
}();

}  // namespace

TLogCrosspoint::TLogCrosspoint()
{
    ParkRegisters();
}

RegisterTable TLogCrosspoint::Registers()
{
    return {{6}, {{src, "dummy", board_address::kNone}}};
}

TLogCrosspointKP6182::TLogCrosspointKP6182(const CLogInOutMap& map, std::uint32_t address)
    : m_address(address), m_pInputPatchPanelTab(CInputPatchPanelTab::GetInstance())
{
    // Registers() puts m_address into the table, so the address must be set before this call.
    BindRegisters(map);
}

RegisterTable TLogCrosspointKP6182::Registers()
{
    return {{6, "0x%-4.4x", 0xFF}, {{src, "src", m_address}}};
}

std::uint16_t TLogCrosspointKP6182::CodeOfInput(std::uint8_t physicalInput)
{
    return mainInputTabKP6182[physicalInput];
}

void TLogCrosspointKP6182::SetSrc(EVideoInputNumber source)
{
    // With the panel active and input 5 patched to 20, this gives 0x13; unpatched, input 5 gives
    // 0x43.
    const std::uint16_t code = CodeOfInput(m_pInputPatchPanelTab->GetPhysInput(source));
    if (code != kNotRouted) {
        *src = code;
    }
}

void SelectBankSource(EVideoInputNumber source, _BFD_Auto_Timer_Mux_Select& mux, TLogCrosspoint* crosspoint)
{
    using Mux = _BFD_Auto_Timer_Mux_Select;
    if (source == kBlackInput || source == kColorMatteInput) {
        mux.source = source == kBlackInput ? Mux::kBlack : Mux::kColorMatte;
        TLogInOutMap::SetOutput(kWhiteInput, crosspoint);
    } else {
        // Needed even if only the input changes: after black or matte the multiplexer would
        // otherwise go on hiding the crossbar.
        mux.source = Mux::kCrosspoint;
        TLogInOutMap::SetOutput(source, crosspoint);
    }
}

}  // namespace mixer
