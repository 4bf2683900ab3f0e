#include "mixer/hardware/frame/mainframe_hardware_merlo.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "platform/kernel/clock.h"

#include <algorithm>

namespace mixer {

namespace {

CStoreKeyerIfc* FindKeyer(std::size_t bank, std::size_t keyer)
{
    const CDataBase* dataBase = CDataBase::FindInstance();
    const _TCmdDestObj address{static_cast<std::uint8_t>(bank),
                               static_cast<std::uint8_t>(BankCo::Key1 + keyer)};
    return dataBase != nullptr ? dataBase->GetEntry(address).TryAs<CStoreKeyerIfc>() : nullptr;
}

}  // namespace

bool CMainframeHardwareMerlo::IsValidMapPtr(const void* location, int length) const
{
    return std::ranges::any_of(
        m_boards, [=](const auto& board) { return board->MapContains(eOutmap0, location, length); });
}

void CMainframeHardwareMerlo::ShowMap(std::uint32_t address, int numBytes, EMapIdx idx) const
{
    const CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    if (board == nullptr) {
        return;
    }
    const std::uint32_t start =
        (address - board->GetBackplaneAddr() - board->GetMapOffset(idx)) & board->GetMapOffsetMask(idx);
    if (start >= board->GetMapSize(idx)) {
        return;
    }
    const std::uint32_t rest = board->GetMapSize(idx) - start;
    const std::uint32_t count = numBytes < 1 ? rest : std::min(rest, static_cast<std::uint32_t>(numBytes));
    PrintBuffer({board->GetMap(idx) + start, count}, static_cast<int>(board->GetMapOffset(idx) + start));
}

void CMainframeHardwareMerlo::RefreshKeyers()
{
    if (operationPhase <= OP_INIT) {
        return;
    }
    const int field = os::sysClkField();
    for (std::size_t bank = 0; bank < m_keyers.size(); ++bank) {
        for (std::size_t index = 0; index < m_keyers[bank].size(); ++index) {
            CStoreKeyerIfc*& keyer = m_keyers[bank][index];
            if (keyer == nullptr) {
                keyer = FindKeyer(bank, index);
            }
            if (keyer != nullptr) {
                keyer->SynchronizeStoreWriteMode(field);
            }
        }
    }
}

}  // namespace mixer
