#include "mixer/base/logging/error_box.h"
#include "mixer/core/feedback/warning_dialog.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo_parsing.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/sequences/sequencer.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mixer {

// Copies a register's file to another number, a user or a reset register; the copy is unprotected, and a user
// copy is named anew or keeps the names that were the source's own.
int CMemo::CopyFile(std::uint8_t from, std::uint8_t to, std::string_view newName)
{
    if (isUserRegister(from) && from == to) {
        return -1;
    }
    std::array<char, 300> source{};
    std::array<char, 300> destination{};
    if (GetFileName(from, source, false) != 0 || GetFileName(to, destination, true) != 0) {
        return -1;
    }
    CFileInfoMemo info;
    if (isUserRegister(from) && GetFileInfo(from, info, true, nullptr) != 0) {
        return -1;
    }
    if (isUserRegister(to) && FileProtected(to) != 0) {
        return -1;
    }
    // A user copy takes the new name in all four, or the source's names with its number's defaults
    // renumbered.
    if (isUserRegister(to) && newName.empty()) {
        info.UpdateNames(from, to, info.info.type, info.info.type);
    }
    const bool renamed = !newName.empty();
    const std::string_view shortName = renamed ? newName : NameView(info.shortName);
    const std::string_view normName = renamed ? newName : NameView(info.normName);
    const std::string_view longName = renamed ? newName : NameView(info.longName);
    const std::string_view text = renamed ? newName : NameView(info.text);
    if (isUserRegister(to)) {
        // Of a file of the newest version the copy is made with its names and without the source's
        // protection in one write: a copy that the drive refuses leaves the register it was to replace as it
        // was, where a copy put in place and refused its names after would stay there protected, unlisted.
        const int named = WriteNamedHead(source.data(), to, destination.data(), ALL_NAMES, shortName,
                                         normName, longName, text, true);
        if (named != 0) {
            return named > 0 ? 0 : -1;
        }
    }
    if (!COutputStreamMemo::CopyInPlace(source.data(), destination.data(), DriveWork())) {
        return -1;
    }
    if (!isUserRegister(to)) {
        std::uint8_t unprotected = 0;
        return isResetRegister(to) || FileProtect(to, AC_ABSOLUTE, unprotected) == 0 ? 0 : -1;
    }
    // The rename that names the copy also takes the source's protection from it.
    return RenameFile(to, ALL_NAMES, shortName, normName, longName, text, true);
}

// What of the two registers stood in the way of a copy, as far as the register list tells.
std::string CMemo::CopyRefusal(std::uint8_t from, std::uint8_t to)
{
    if (!isUserRegister(from)) {
        return os::format("there is no register %d", from);
    }
    if (!isUserRegister(to) && !isResetRegister(to)) {
        return os::format("there is no register %d to copy to", to);
    }
    const TRegisterListEntry* const source = RegisterListEntry(from);
    if (source == nullptr || source->type == REG_TYPE_EMPTY) {
        return os::format("register %d is empty", from);
    }
    const TRegisterListEntry* const destination = isUserRegister(to) ? RegisterListEntry(to) : nullptr;
    if (destination != nullptr && destination->type != REG_TYPE_EMPTY && destination->protection != 0) {
        return os::format("register %d is delete-protected", to);
    }
    return "the drive refused the registers' files";
}

bool CMemo::KwCopyActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    const bool parsed = ParseMemoBytes(reader, "ParseCopyMsg", {{"regIndex", &from}, {"newRegIndex", &to}});
    const std::string_view name = parsed && reader.Remaining() > 0 ? reader.CountedText() : "";
    const bool good =
        parsed && reader.Ok() && isUserRegister(from) && (isUserRegister(to) || isResetRegister(to)) &&
        (!isUserRegister(to) || SaveUndoStoreRegister(to) == 0) && CopyFile(from, to, name) == 0;
    if (!good) {
        SYSTEM_ERROR("Copy register failed.\n");
        ERROR_LOG("Copy register %d to %d failed.\n", from, to);
        if (parsed && reader.Ok()) {
            ReportRegisterFailure(
                msg, "Copy failed",
                os::format("Register %d was not copied to %d: %s.", from, to, CopyRefusal(from, to).c_str()));
        }
        return false;
    }
    ReloadProgramRegister();
    if (isUserRegister(to)) {
        SendDirectoryUpdate(to, PanelsMessage());
    }
    return true;
}

}  // namespace mixer

namespace mixer {
namespace {

// The register codes of a copy between memories.
constexpr std::uint8_t kFirstTenGroup = 0xB0;
constexpr std::uint8_t kLastTenGroup = 0xB9;
constexpr std::uint8_t kAllRegisters = 0xBA;
constexpr std::uint8_t kGroupDigit = 0x0F;
constexpr std::uint8_t MAX_COPY_MODE = 3;
constexpr std::uint8_t MAX_OVERWRITE_MODE = 2;
constexpr std::uint8_t kOverwriteNever = 0;
constexpr std::uint8_t kNoBank = 0xFF;
constexpr std::uint32_t kDebugRegisters = 0x8000;
// The frame runs one application, and its memory has co 0.
constexpr std::uint8_t kApplications = 1;

bool IsRegisterCode(std::uint8_t code)
{
    return isUserRegister(code) || (code >= kFirstTenGroup && code <= kAllRegisters) || code == kNoRegister;
}

// A memory that another can copy with: a bank's, the half bank's or the application's.
bool IsMemoryAddress(std::uint8_t cd, std::uint8_t co)
{
    if (cd < MAX_ME || cd == CD_HALF_ME) {
        return co == kMemoCo;
    }
    return cd == CD_APP_MEMO && co < kApplications;
}

std::uint8_t BankOf(std::uint8_t cd)
{
    return cd < MAX_ME ? cd : kNoBank;
}

// A group of ten or all registers starts at its first and gives the count; a single register counts one.
void Expand(std::uint8_t& index, int& count)
{
    if (index >= kFirstTenGroup && index <= kLastTenGroup) {
        count = 10;
        index = static_cast<std::uint8_t>(10 * (index & kGroupDigit));
    } else if (index == kAllRegisters) {
        count = MEMO_USER_REGISTERS;
        index = 0;
    }
}

}  // namespace

int CMemo::CopyRegister(_TCmdDestObj destination, std::uint8_t toReg, _TCmdDestObj source,
                        std::uint8_t fromReg, std::uint8_t mode, std::uint8_t overwrite, std::uint8_t remove,
                        std::string* why)
{
    const auto fail = [why](std::string reason) {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return -1;
    };
    if (DebugsDetail(kDebugRegisters)) {
        os::printf("CD:%x CO:%x Memo CopyRegister()\n", m_tCdCo.cd, m_tCdCo.co);
    }
    if (!ASSERT((isUserRegister(toReg) || toReg == kNoRegister) && isUserRegister(fromReg))) {
        return fail("no user register");
    }
    if (m_ptMemo->operationMode != OP_MODE_STOP) {
        SYSTEM_ERROR("RoX/A Memo is not in operation mode STOP.\n");
        return fail(os::format("memory %02x %02x is not stopped", m_tCdCo.cd, m_tCdCo.co));
    }
    if (destination.cd != m_tCdCo.cd || destination.co != m_tCdCo.co) {
        CMemo* const target = GetMemo(destination.cd, destination.co);
        return target == nullptr
                   ? fail("the memory to copy to is not there")
                   : target->CopyRegister(destination, toReg, source, fromReg, mode, overwrite, remove, why);
    }
    const CMemo* const from = GetMemo(source.cd, source.co);
    if (from == nullptr) {
        return fail("the memory to copy from is not there");
    }
    if (toReg == kNoRegister) {
        const unsigned start = m_ptMemo->prstRegisterIndex % MEMO_USER_REGISTERS;
        for (unsigned step = 0; step < MEMO_USER_REGISTERS; ++step) {
            const auto candidate = static_cast<std::uint8_t>((start + step) % MEMO_USER_REGISTERS);
            if (GetRegisterType(candidate) == REG_TYPE_EMPTY) {
                toReg = candidate;
                break;
            }
        }
        if (toReg == kNoRegister) {
            SYSTEM_ERROR("no free register.\n");
            return fail("no register is free");
        }
    }
    if (GetRegisterType(toReg) != REG_TYPE_EMPTY && overwrite == kOverwriteNever) {
        SYSTEM_ERROR("copy can't overwrite register.\n");
        return fail(os::format("register %d is in use", toReg));
    }
    // The register's content, whatever it is, travels in a timeline, which also moves it to the other bank.
    // It is read and written for itself: it keeps its effect duration, and neither memory's working register
    // changes its own.
    CAdvancedTimeline container(this, 0, nullptr, kAnyId, nullptr);
    if (const_cast<CMemo*>(from)->ReadNestedRegister(container, fromReg) != 0) {
        SYSTEM_ERROR("copy register failed.\n");
        return fail(os::format("register %d could not be read", fromReg));
    }
    if (container.Transfer(BankOf(source.cd), BankOf(destination.cd), remove, 0) != 0) {
        SYSTEM_ERROR("copy register failed.\n");
        return fail(os::format("register %d holds objects that the other bank cannot take", fromReg));
    }
    m_storeFailure.clear();
    if (WriteOwnRegister(container, toReg, source.cd != destination.cd ? 1 : 0) != 0) {
        SYSTEM_ERROR("copy register failed.\n");
        // The drive's reason when it refused the file; otherwise the register's protection kept it.
        return fail(!m_storeFailure.empty()
                        ? m_storeFailure
                        : os::format("register %d is protected or could not be written", toReg));
    }
    return 0;
}

bool CMemo::KwCopyRegFromToActuate(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || msg.argumentClass != AC_EVENT) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t mode = 0;
    std::uint8_t localCode = kNoRegister;
    std::uint8_t remoteCode = kNoRegister;
    std::uint8_t remoteCd = 0;
    std::uint8_t remoteCo = 0;
    std::uint8_t overwrite = kOverwriteNever;
    std::uint8_t remove = 0;
    const bool parsed = ParseMemoBytes(reader, "ParseCopyFromToMsg",
                                       {{"action", &mode},
                                        {"localIndex", &localCode},
                                        {"remoteIndex", &remoteCode},
                                        {"remoteCD", &remoteCd},
                                        {"remoteCO", &remoteCo},
                                        {"overwrite", &overwrite},
                                        {"removeNotControlableObjects", &remove}});
    const bool self = remoteCd == m_tCdCo.cd && remoteCo == m_tCdCo.co;
    const bool good = parsed && mode <= MAX_COPY_MODE && IsRegisterCode(localCode) &&
                      IsRegisterCode(remoteCode) && IsMemoryAddress(remoteCd, remoteCo) &&
                      !(self && localCode == remoteCode) && overwrite <= MAX_OVERWRITE_MODE;
    if (!good) {
        SYSTEM_ERROR("Copy local remote failed.\n");
        ERROR_LOG("Copy local %02x %02x %d remote %02x %02x %d mode %d overwrite %d remove %d failed.\n",
                  m_tCdCo.cd, m_tCdCo.co, localCode, remoteCd, remoteCo, remoteCode, mode, overwrite, remove);
        return false;
    }
    CMemo* const remote = GetMemo(remoteCd, remoteCo);
    if (remote == nullptr) {
        return true;
    }
    int count = 1;
    std::uint8_t local = localCode;
    std::uint8_t other = remoteCode;
    Expand(local, count);
    Expand(other, count);
    const bool fromRemote = mode == 0 || mode == 2;
    // The answer below echoes the request whatever the single copies did, so a copy that fails is told apart.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> failed;
    std::string why;
    for (int n = 0; n < count; ++n) {
        if (local != kNoRegister) {
            local %= MEMO_USER_REGISTERS;
        }
        if (other != kNoRegister) {
            other %= MEMO_USER_REGISTERS;
        }
        CMemo& sourceMemo = fromRemote ? *remote : *this;
        CMemo& targetMemo = fromRemote ? *this : *remote;
        const std::uint8_t from = fromRemote ? other : local;
        const std::uint8_t to = fromRemote ? local : other;
        const bool worth = isUserRegister(from) && sourceMemo.GetRegisterType(from) != REG_TYPE_EMPTY &&
                           (targetMemo.GetRegisterType(to) == REG_TYPE_EMPTY || overwrite != kOverwriteNever);
        if (worth && CopyRegister(targetMemo.m_tCdCo, to, sourceMemo.m_tCdCo, from, mode, overwrite, remove,
                                  &why) != 0) {
            failed.emplace_back(from, to);
        }
        if (local != kNoRegister) {
            ++local;
        }
        if (other != kNoRegister) {
            ++other;
        }
    }
    if (m_pCommandSender != nullptr) {
        m_pCommandSender->New(AC_ANSWER, m_tCdCo, MemoKeyword::CopyRegFromTo, mode, localCode, remoteCode,
                              remoteCd, remoteCo, overwrite, remove);
        m_pCommandSender->DoSend(Route::Sender);
    }
    if (!failed.empty()) {
        const CMemo& sourceMemo = fromRemote ? *remote : *this;
        const CMemo& targetMemo = fromRemote ? *this : *remote;
        ReportCopyFailure(msg, sourceMemo.m_tCdCo, targetMemo.m_tCdCo, failed, why);
    }
    return true;
}

// The error log names every register that was not copied, and the panel that asked hears it in a dialog,
// with what stood in the way of the last one.
void CMemo::ReportCopyFailure(const CVideoObjectMsg& msg, _TCmdDestObj source, _TCmdDestObj destination,
                              const std::vector<std::pair<std::uint8_t, std::uint8_t>>& failed,
                              const std::string& why)
{
    std::string registers;
    for (const auto& [from, to] : failed) {
        registers += os::format("%s%d to %d", registers.empty() ? "" : ", ", from, to);
    }
    ERROR_LOG("Copy from memory %02x %02x to memory %02x %02x: register %s not copied (the last: %s).\n",
              source.cd, source.co, destination.cd, destination.co, registers.c_str(), why.c_str());
    CWarningDialog dialog;
    dialog.New(1, "ERROR!", "Copy failed",
               os::format("%d of the registers were not copied (register %s): %s.",
                          static_cast<int>(failed.size()), registers.c_str(), why.c_str()));
    dialog.Execute(msg.senderAddr.sin_addr.s_addr);
}

}  // namespace mixer
