/*
 * Ties a driver to the application loader, which is looked up once at construction and may be
 * absent. The driver remembers whether it was accepted, so withdrawing does nothing unless a
 * registration succeeded.
 */
#include "mixer/storage/files/file_driver.h"

#include <algorithm>

#include "mixer/core/objects/data_base.h"

namespace mixer {

namespace {

constexpr _TCmdDestObj kAppLoadAddress{Cd::System, 3};

}  // namespace

CFileDriver::CFileDriver()
    : m_pcDataBase(CDataBase::GetInstance()),
      m_pcAppLoad(m_pcDataBase->GetEntry(kAppLoadAddress).TryAs<FileDriverKeeper>())
{
}

bool CFileDriver::RegisterWithLoader()
{
    // shared_from_this needs a shared_ptr that already owns the driver, so this cannot move into
    // the constructor.
    m_registered = m_pcAppLoad != nullptr && m_pcAppLoad->AddFileDriver(shared_from_this()) == 0;
    return m_registered;
}

void CFileDriver::WithdrawFromLoader()
{
    if (!m_registered) {
        return;
    }
    m_registered = false;
    m_pcAppLoad->RemoveFileDriver(*this);
}

// The position must not exceed the content's size. Ten bytes read through a buffer of 4 give 4, 4,
// 2 and then 0.
int DeliverBytes(ByteSpan content, std::size_t& position, std::span<std::uint8_t> buffer)
{
    const ByteSpan rest = content.subspan(position);
    const ByteSpan piece = rest.first(std::min(rest.size(), buffer.size()));
    std::ranges::copy(piece, buffer.begin());
    position += piece.size();
    return static_cast<int>(piece.size());
}

}  // namespace mixer
