// An object that the object database can register and find: it has an address and belongs to an application.
#pragma once

#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"

namespace mixer {

inline constexpr std::uint16_t kDefaultApplication = 0;
// Objects that all applications share; they never move.
inline constexpr std::uint16_t kSharedApplication = 0xFF;

class CDataBaseEntry : public CObject
{
public:
    _TCmdDestObj GetCmdDestObj() const { return m_tCdCo; }
    std::uint16_t GetApplication() const { return m_application; }
    std::int16_t GetDBIndex() const { return m_dbIndex; }
    void SetDBIndex(std::int16_t index) { m_dbIndex = index; }

    int GetRuntimeType() const override { return RT_DATABASE_ENTRY; }
    virtual void SetApplication(std::uint16_t application) { m_application = application; }
    virtual bool Init(_TCmdDestObj cdCo)
    {
        m_tCdCo = cdCo;
        return true;
    }

protected:
    _TCmdDestObj m_tCdCo;
    std::uint16_t m_application = kDefaultApplication;
    std::int16_t m_dbIndex = -1;
};

}  // namespace mixer
