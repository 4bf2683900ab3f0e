#include "mixer/recall/memories/object/reset_memory.h"

#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"

namespace mixer {
namespace {

constexpr std::uint8_t kBankMemoryCo = kMemoCo;
constexpr std::uint8_t kDefaultMemoryCd = CD_APP_MEMO;
constexpr auto kOperationKeyword = static_cast<std::uint8_t>(MemoKeyword::Operation);
constexpr auto kRecallSnapshotKeyword = static_cast<std::uint8_t>(MemoKeyword::RecallSnapshot);
constexpr auto kStoreSnapshotKeyword = static_cast<std::uint8_t>(MemoKeyword::StoreSnapshot);
constexpr std::uint8_t kOperationStop = OP_MODE_STOP;
constexpr int kFirstDefaultRegister = kFirstResetRegister;         // one for each type of reset
constexpr int kFirstResetUndoRegister = kFirstSharedUndoRegister;  // the bank reset's own undo copies

// The transform engine's channels and global levels take their defaults by their own keywords.
constexpr std::uint8_t kFirstChannelCo = 0xA1;
constexpr std::uint8_t kFirstCommonCo = 0xB1;
constexpr int kChannels = 4;
constexpr std::uint8_t kChannelSwitchKeyword = 65;
constexpr std::uint8_t kChannelResetKeyword = 16;

constexpr TMsgFlags kAsFromAPanel{.actuate = true, .feedbackMulticast = true, .drive = true};

bool Exists(_TCmdDestObj object)
{
    return FindObject<CVideoObject>(object) != nullptr;
}

void Send(_TCmdDestObj object, std::uint8_t keyword, EArgClass argClass,
          std::initializer_list<std::uint8_t> value)
{
    CXVideoObjectMsg(kAsFromAPanel).SendCommandToObject(object, keyword, argClass, value);
}

void SendSnapshot(_TCmdDestObj memory, std::uint8_t keyword, int number)
{
    Send(memory, keyword, AC_EVENT, {static_cast<std::uint8_t>(number), kAny, kAny});
}

void StoreSnapshot(_TCmdDestObj memory, int number)
{
    Send(memory, kOperationKeyword, AC_EVENT, {kOperationStop});
    SendSnapshot(memory, kStoreSnapshotKeyword, number);
}

int DefaultRegister(EResetType type)
{
    return kFirstDefaultRegister + static_cast<int>(type);
}

void ResetVOVChannel(_TCmdDestObj object)
{
    if (!Exists(object)) {
        return;
    }
    if (object.co < kFirstCommonCo) {
        Send(object, kChannelSwitchKeyword, AC_ABSOLUTE, {0});
    }
    Send(object, kChannelResetKeyword, AC_EVENT, {1});
}

void ResetTransformEngine(std::uint8_t bank)
{
    for (const std::uint8_t first : {kFirstChannelCo, kFirstCommonCo}) {
        for (int channel = 0; channel < kChannels; ++channel) {
            ResetVOVChannel({bank, static_cast<std::uint8_t>(first + channel)});
        }
    }
}

}  // namespace

bool CResetMemory::Reset(EResetType type, std::uint8_t destination, std::uint8_t application)
{
    const _TCmdDestObj memory = destination == kAny ? _TCmdDestObj{kDefaultMemoryCd, application}
                                                    : _TCmdDestObj{destination, kBankMemoryCo};
    if (!Exists(memory)) {
        return false;
    }
    StoreResetUndoState(memory);
    SendSnapshot(memory, kRecallSnapshotKeyword, DefaultRegister(type));
    for (std::uint8_t bank = 0; bank < kBankCount; ++bank) {
        if (destination == kAny || destination == bank) {
            ResetTransformEngine(bank);
        }
    }
    return true;
}

void CResetMemory::StoreResetUndoState(_TCmdDestObj memory)
{
    StoreSnapshot(memory, kFirstResetUndoRegister + m_resetUndoWrite);
    m_resetUndoMemo[m_resetUndoWrite] = memory;
    m_resetUndoWrite = (m_resetUndoWrite + 1) % kUndoRegisters;
    if (m_resetUndoWrite == m_resetUndoOldest) {
        m_resetUndoOldest = (m_resetUndoOldest + 1) % kUndoRegisters;
    }
}

bool CResetMemory::UndoReset()
{
    if (m_resetUndoWrite == m_resetUndoOldest) {
        return true;
    }
    m_resetUndoWrite = (m_resetUndoWrite + kUndoRegisters - 1) % kUndoRegisters;
    const _TCmdDestObj memory = m_resetUndoMemo[m_resetUndoWrite];
    if (!Exists(memory)) {
        return false;
    }
    SendSnapshot(memory, kRecallSnapshotKeyword, kFirstResetUndoRegister + m_resetUndoWrite);
    return true;
}

bool CResetMemory::DefineDefault()
{
    constexpr _TCmdDestObj kMemory{kDefaultMemoryCd, kDefaultApplication};
    if (!Exists(kMemory)) {
        return false;
    }
    StoreSnapshot(kMemory, DefaultRegister(EResetType::Installation));
    return true;
}

}  // namespace mixer
