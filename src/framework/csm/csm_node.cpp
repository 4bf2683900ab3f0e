#include "framework/csm/csm_node.h"

namespace rse {

RetVal CsmNode::RcvMsg(CsmMsg* msg)
{
    if (msg == nullptr) {
        return kBadArgument;
    }
    const std::uint16_t cep = msg->GetDestAddr().GetCep();
    RetVal result = m_queue.StoreMsg(msg);
    if (result != kOk || m_noticeType != EventNoticeType::Callback) {
        return result;
    }
    if (m_cepCallback != nullptr) {
        result = m_cepCallback(cep);
    }
    if (m_semaphoreCallback != nullptr) {
        result = m_semaphoreCallback(m_semaphore);
    }
    return result;
}

}  // namespace rse
