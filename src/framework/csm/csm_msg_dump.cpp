#include "framework/base/log.h"
#include "framework/base/tasks.h"
#include "framework/csm/csm_msg.h"

#include <string>

namespace rse {

namespace {

bool dumpCsmMsg = false;

constexpr struct
{
    CsmMsgType type;
    const char* name;
} kTypeNames[] = {
    {CSM_MSG_TYPE_BINARY_DATA, "CSM_MSG_TYPE_BINARY_DATA"},
    {CSM_MSG_TYPE_ASCII_DATA, "CSM_MSG_TYPE_ASCII_DATA"},
    {CSM_MSG_TYPE_CFG_MGR_SERVICE, "CSM_MSG_TYPE_CFG_MGR_SERVICE"},
    {CSM_MSG_TYPE_MRM_SERVICE, "CSM_MSG_TYPE_MRM_SERVICE"},
    {CSM_MSG_TYPE_SERIAL_MTA_SERVICE, "CSM_MSG_TYPE_SERIAL_MTA_SERVICE"},
    {CSM_MSG_TYPE_HOST_MTA_SERVICE, "CSM_MSG_TYPE_HOST_MTA_SERVICE"},
    {CSM_MSG_TYPE_RSE_APP_SERVICE, "CSM_MSG_TYPE_RSE_APP_SERVICE"},
};

std::string Dots(std::size_t count)
{
    return std::string(count, '.');
}

void DumpNull(std::size_t headingDots)
{
    logPrintf("\n//// CSM MSG DUMP %s\\\\\\\\", Dots(headingDots).c_str());
    logPrintf("\n ***** ERROR: NULL msg pointer !!!");
    logPrintf("\n\\\\\\\\%s////", Dots(53).c_str());
}

void DumpAddress(const char* label, const CsmAddr& addr)
{
    logPrintf("%s:0x%2.2X:%2.2X:%4.4X", label, addr.GetDomain(), addr.GetNode(), addr.GetCep());
}

void DumpType(CsmMsgType type)
{
    for (const auto& row : kTypeNames) {
        if (row.type == type) {
            logPrintf("\n[Type]:%s", row.name);
            return;
        }
    }
    logPrintf("\n[Type]:0x%2.2x\t", type);
}

void DumpContents(const CsmMsg& msg)
{
    const std::vector<std::uint8_t> contents = msg.GetContents();
    const int length = static_cast<int>(contents.size());
    logPrintf("\n[ContentsLen]:0x%4.4x  (%d)", length, length);
    if (contents.empty()) {
        logPrintf("\n[Contents]:(NONE)");
        return;
    }
    logPrintf("\n[Contents]:\t");
    LogByteRows(contents);
    if (msg.GetType() == CSM_MSG_TYPE_ASCII_DATA) {
        logPrintf("\n[Contents ASCII]:");
        LogQuoted(contents);
    }
}

void DumpBody(const CsmMsg& msg)
{
    logPrintf("\n[msg addr]:0x%8.8X  \t[ID]:0x%8.8X", ShortAddress(&msg), msg.WhatIsId());
    DumpAddress("\n[Dest]", msg.GetDestAddr());
    DumpAddress("\t[Source]", msg.GetSourceAddr());
    DumpAddress("\t[Origin]", msg.GetOriginAddr());
    DumpType(msg.GetType());
    logPrintf("\t\t[Code]:0x%2.2x", msg.GetCode());
    DumpContents(msg);
    logPrintf("\n\\%s/", Dots(68).c_str());
}

}  // namespace

void DumpCsmMsg(const CsmMsg* msg)
{
    if (!dumpCsmMsg) {
        return;
    }
    if (msg == nullptr) {
        DumpNull(39);
        return;
    }
    const TaskLockGuard lock;
    logPrintf("\n/ CSM MSG DUMP %stick:%d%s\\", Dots(14).c_str(), Now(), Dots(36).c_str());
    DumpBody(*msg);
}

void DumpCsmMsg(const CsmMsg* msg, const char* module, int line, const char* function)
{
    if (!dumpCsmMsg) {
        return;
    }
    if (msg == nullptr) {
        DumpNull(28);
        return;
    }
    const TaskLockGuard lock;
    logPrintf("\n/ CSM MSG DUMP ...tick:%d....", Now());
    if (module != nullptr) {
        logPrintf(" module:%s", module);
    }
    if (line != 0) {
        logPrintf(" line:%d", line);
    }
    if (function != nullptr) {
        logPrintf(" function:%s", function);
    }
    logPrintf("%s\\", Dots(11).c_str());
    DumpBody(*msg);
}

void DumpCsmMsg(const CsmMsg* msg, const char* function, std::source_location where)
{
    const std::string_view path = where.file_name();
    DumpCsmMsg(msg, path.data() + (path.rfind('/') + 1), static_cast<int>(where.line()), function);
}

void CsmDumpEnable(bool on)
{
    dumpCsmMsg = on;
    logPrintEnable();
}
SHELL_COMMAND(CsmDumpEnable, "on  log the messages of the message system");

}  // namespace rse
