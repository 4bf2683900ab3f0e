#include "framework/csm/csm_data_hdr_blk.h"

#include "framework/base/tasks.h"
#include "framework/csm/csm_pool.h"

#include <algorithm>
#include <utility>

namespace rse {

void CsmDataHdrBlk::Init()
{
    m_next = nullptr;
    m_cursor = 0;
    m_used = 0;
    m_inUse = false;
}

bool CsmDataHdrBlk::Acquire()
{
    return !std::exchange(m_inUse, true);
}

RetVal CsmDataHdrBlk::Release()
{
    const TaskLockGuard lock;
    for (CsmDataHdrBlk* block = this; block != nullptr;) {
        std::exchange(block, block->m_next)->Init();
    }
    return kOk;
}

RetVal CsmDataHdrBlk::PutData(ByteSpan data)
{
    CsmDataHdrBlk* block = this;
    while (data.size() > kCapacity) {
        block->m_next = GetDataHdrBlkFromPool();
        if (block->m_next == nullptr) {
            return kFailed;
        }
        block->PutDataInBlk(data.first(kCapacity));
        data = data.subspan(kCapacity);
        block = block->m_next;
    }
    block->PutDataInBlk(data);
    return kOk;
}

void CsmDataHdrBlk::PutDataInBlk(ByteSpan data)
{
    std::copy(data.begin(), data.end(), m_data.begin());
    m_used = data.size();
}

RetVal CsmDataHdrBlk::PutNextDataByte(std::uint8_t byte)
{
    if (m_used == kCapacity) {
        return kFailed;
    }
    m_data[m_used++] = byte;
    return kOk;
}

std::size_t CsmDataHdrBlk::GetData(ByteBuffer buffer) const
{
    std::size_t copied = 0;
    for (const CsmDataHdrBlk* block = this; block != nullptr; block = block->m_next) {
        copied += block->GetDataFromBlock(buffer.subspan(copied));
    }
    return copied;
}

std::size_t CsmDataHdrBlk::GetDataFromBlock(ByteBuffer buffer) const
{
    const std::size_t count = std::min(buffer.size(), m_used);
    std::copy_n(m_data.begin(), count, buffer.begin());
    return count;
}

std::uint8_t CsmDataHdrBlk::GetNextDataByte()
{
    for (CsmDataHdrBlk* block = this; block != nullptr; block = block->m_next) {
        if (block->m_cursor < block->m_used) {
            return block->m_data[block->m_cursor++];
        }
    }
    return 0;
}

std::size_t CsmDataHdrBlk::GetTotalSize() const
{
    std::size_t total = 0;
    for (const CsmDataHdrBlk* block = this; block != nullptr; block = block->m_next) {
        total += block->m_used;
    }
    return total;
}

}  // namespace rse
