// The message system's single main object, and the functions through which the nodes reach it.
// Until "tCsmBgd" has created the object, every function that needs it gives -1.
#pragma once

#include "framework/base/platform.h"
#include "framework/csm/csm_msg.h"
#include "framework/csm/csm_registry.h"

namespace rse {

class CsmRouter
{
public:
    // Runs in the sender's task: on return the message is queued and the receiver signalled.
    RetVal RouteMsg(CsmMsg* msg, CsmNode* node);
};

struct CsmMain
{
    // Asks for a domain and gives it to the registry. A frame on its own stays in domain 0 without this.
    RetVal Init();
    std::uint8_t AssignDomainAddr();

    CsmRouter router;
    CsmRegistry registry;
};

using CsmService = int;

os::TASK_ID CsmStart();

RetVal CsmRegisterMsn(CsmNode* node, CsmAddr& addr);
RetVal CsmUnregisterMsn(CsmNode* node, CsmAddr& addr);

// The options are not recorded.
RetVal CsmRegisterCep(const CsmNode* node, const char* name, CsmAddr& addr, CepType type,
                      CepProtocol protocol, std::uint32_t options);
RetVal CsmUnregisterCep(const CsmNode* node, const char* name);
RetVal CsmResolveCepByName(const char* name, CsmAddr& addr);
RetVal CsmResolveCepByAddr(std::string& name, const CsmAddr& addr);

CsmMsg* CsmNewMsg();
RetVal CsmReleaseMsg(CsmMsg* msg);

// Goes by the destination's node alone; the end point is not checked. On failure the caller keeps the
// message.
RetVal CsmDeliverMsg(CsmMsg* msg);

// The message system offers no services of its own; this only says so.
RetVal CsmServiceRequest(CsmService service, const char* argument);

void ShowAllCeps();

}  // namespace rse
