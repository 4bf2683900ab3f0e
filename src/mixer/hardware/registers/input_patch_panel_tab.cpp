/*
 * Keeps a table from logical to physical input numbers, which GetPhysInput consults only while the
 * panel is active. SetTable replaces the whole table, SetLogToPhys changes one external input, and
 * the shell command prints the singleton's state.
 */
#include "mixer/hardware/registers/input_patch_panel_tab.h"

#include "mixer/hardware/options/sys_config.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

constexpr std::uint8_t kLastExternalInput = 96;
constexpr std::size_t kEntriesPerLine = 8;

bool IsExternal(std::uint8_t input)
{
    return input >= 1 && input <= kLastExternalInput;
}

void spp_test()
{
    CInputPatchPanelTab::GetInstance()->Print();
}
SHELL_COMMAND(spp_test, "print the input patch panel");

}  // namespace

CInputPatchPanelTab::CInputPatchPanelTab()
{
    // With a count of 0 the null table is not read, and all 256 inputs map to themselves.
    SetTable(0, nullptr);
}

bool CInputPatchPanelTab::OnShowState()
{
    Print();
    return true;
}

bool CInputPatchPanelTab::SetLogToPhys(std::uint8_t logical, std::uint8_t physical, bool checkInputOption)
{
    if (!IsExternal(logical) || !IsExternal(physical)) {
        return false;
    }
    // Only the logical number is held against the option; the physical one may be anything from 1
    // to 96.
    if (checkInputOption && logical > CSysConfig::GetInstance()->GetSOVecIdx(SysOption::NUM_INPUT)) {
        return false;
    }
    InputPatchPanelTable[logical] = physical;
    return true;
}

void CInputPatchPanelTab::SetTable(std::size_t count, const std::uint8_t* table)
{
    for (std::size_t logical = 0; logical < InputPatchPanelTable.size(); ++logical) {
        // Entries are not checked here. A count of 3 with {0, 5, 6} gives 1 to 5, 2 to 6 and 3 to
        // 3.
        InputPatchPanelTable[logical] = logical < count ? table[logical] : static_cast<std::uint8_t>(logical);
    }
}

void CInputPatchPanelTab::Print() const
{
    os::printf("\n\n **** INPUT PATCH PANEL *** this=%p ***", static_cast<const void*>(this));
    os::printf("\nm_inputPatchPanelActive      = %02x", m_inputPatchPanelActive);
    os::printf("\n\nCInputPatchPanelTab::InputPatchPanelTable (logInput/physicalInput)");
    for (unsigned logical = 0; logical < InputPatchPanelTable.size(); ++logical) {
        if (logical % kEntriesPerLine == 0) {
            os::printf("\n");
        }
        os::printf("%02x/%02x ", logical, InputPatchPanelTable[logical]);
    }
    os::printf("\n");
}

}  // namespace mixer
