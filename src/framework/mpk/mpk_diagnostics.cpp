/*
 * Holds the trace switches of the MPK supervisor and the shell commands for looking into it.
 * MpkSupvisDiag stores a flag mask and a logical address, which the MpkTraces functions test on
 * behalf of the bus code. The other commands fetch the one CMpkSupvis and call its methods, among
 * them the Show methods defined below. Those that take an object id look the device up first and
 * then ask the device object or its callback.
 */
#include "framework/mpk/mpk_diagnostics.h"

#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/mpk/mpk_supvis.h"

namespace rse {

namespace {

constexpr std::uint8_t kEverything = 0xFF;

// With no flag set, every MpkTraces test fails, so tracing is off until MpkSupvisDiag is called.
std::uint8_t diagOutFlg = 0;
std::uint8_t diagOutLogNo = 0;

void MpkShowDev()
{
    CMpkSupvis::GetInstance()->ShowMpkStatus();
}
SHELL_COMMAND(MpkShowDev, "list the MPK devices");

void MpkShowObj(int objId)
{
    CMpkSupvis::GetInstance()->ShowObjStatus(objId);
}
SHELL_COMMAND(MpkShowObj, "object  state of one MPK device");

void MpkShowApp(int objId)
{
    CMpkSupvis::GetInstance()->ShowAppStatus(objId);
}
SHELL_COMMAND(MpkShowApp, "object  state of the application of one MPK device");

RetVal MpkHostMsg(int objId, const char* text)
{
    // A null text is replaced by an empty one before it is converted to bytes.
    return CMpkSupvis::GetInstance()->ProcessSessionMsg(objId, BytesWithZero(text != nullptr ? text : ""));
}
SHELL_COMMAND(MpkHostMsg, "object, text  hand it to an MPK device as if from its session");

void MpkDevDebug(int objId, std::uint8_t mode)
{
    CMpkSupvis::GetInstance()->SetDevDebugMode(objId, mode);
    os::printf("\nlogPrintEnable() to enable outputs !");
}
SHELL_COMMAND(MpkDevDebug, "object, mode  debug mode of one MPK device");

}  // namespace

bool MpkTraces(MpkTrace trace)
{
    // One common bit is enough. With the flags at 0x04, DeviceMessages (0x05) is traced and
    // SentFrames (0x02) is not.
    return (diagOutFlg & static_cast<std::uint8_t>(trace)) != 0;
}

bool MpkTraces(MpkTrace trace, std::uint8_t logAdr)
{
    // With flags 0x02 and address 3, sent frames are traced for device 3 but not for device 4.
    // Address 0xFF lets all devices through, and so do flags of 0xFF, whatever the address.
    return MpkTraces(trace) && (diagOutLogNo == kEverything || diagOutLogNo == logAdr || MpkTracesAll());
}

bool MpkTracesAll()
{
    return diagOutFlg == kEverything;
}

// The default argument is evaluated where the function is called, which is why the line belongs to
// the caller.
bool MpkLocked(const TimedLock& lock, std::source_location where)
{
    if (!lock.Taken()) {
        logPrintf("\r\nMPK: semTake tout line %d", static_cast<int>(where.line()));
    }
    return lock.Taken();
}

void MpkSupvisDiag(std::uint8_t flags, std::uint8_t logAdr)
{
    CMpkSupvis::GetInstance();
    diagOutFlg = flags;
    diagOutLogNo = logAdr;
}
SHELL_COMMAND(MpkSupvisDiag, "flags, address  trace the MPK bus; 0xff for everything and for all devices");

void CMpkSupvis::ShowMpkStatus()
{
    os::printf("\n\robjId appliNo device  trib logAdr  physAdr port status  lineStat protDrv");
    for (const TMpkPort& port : m_ports) {
        for (const auto& entry : port.entries) {
            if (entry) {
                // ACTIVE tells of the port, not of the device: a command is outstanding there, so
                // all devices of the port show the same. The state is tested first because a port
                // may have none.
                os::printf("\n\r %2d    %2d     %8s  %d    %2d   %8X  %2d %s%s %14s", entry->objId,
                           entry->appliNo, entry->device.c_str(), entry->trib, entry->logAdr, entry->physAdr,
                           entry->port, entry->lineStat ? "CONNECT" : "DISCONN",
                           port.state && port.state->busy ? " ACTIVE" : "  IDLE ", port.driverName.c_str());
            }
        }
    }
    os::printf("\n\r\n\r");
}

void CMpkSupvis::ShowObjStatus(int objId)
{
    // Held until the end, so that the entry and its device object stay in place while they are
    // printed.
    const TaskLockGuard noRemoval;
    const TMpkDevEntry* entry = FindDevice(objId);
    if (entry == nullptr) {
        os::printf(" object id not found !!!");
        return;
    }
    const TMpkDeviceParam& param = entry->deviceParam;
    // The counters on the left are the running values. pNew and upd count down and are reloaded
    // from pCycle and uCycle on the right.
    os::printf("\n\r objPt  - current counter --  ------------   deviceParam  -----------"
               "\n\r        pMain pNew upd pTout  detailedName pPrior uPrior pCycle uCycle"
               "\n\r%8X %3d  %3d  %3d  %3d    %s     %X      %X    %3d     %3d\r\n\r\n",
               ShortAddress(entry->objPt.get()), entry->pMain, entry->pNew, entry->upd, entry->pTout,
               param.detailedName.c_str(), param.pPrior, param.uPrior, param.pCycle, param.uCycle);
    os::printf("\n\r ***************** device status ******************\n\r");
    entry->objPt->ShowDeviceStatus();
}

void CMpkSupvis::ShowAppStatus(int objId)
{
    const TMpkDevEntry* entry = FindDevice(objId);
    if (entry != nullptr && entry->callback != nullptr) {
        entry->callback->ShowStatus();
    }
}

void CMpkSupvis::SetDevDebugMode(int objId, std::uint8_t mode)
{
    if (const TMpkDevEntry* entry = FindDevice(objId)) {
        // Only stores the mode; what it changes is up to the device class. An unknown object id is
        // ignored.
        entry->objPt->m_debugMode = mode;
    }
}

}  // namespace rse
