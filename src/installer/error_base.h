// The pending error of a message manager. It stays until the next error reply carries it away.
#pragma once

#include "installer/protocol.h"

#include <string>

namespace installer {

class CErrorBase
{
public:
    virtual ~CErrorBase() = default;

    virtual std::string getLastErrorMessage() const { return {}; }

protected:
    // Returns false, so that a failing operation can end with it.
    bool setError(ErrorCode code, std::string detail = {})
    {
        m_errorCode = code;
        m_errorDetail = std::move(detail);
        return false;
    }

    ErrorCode m_errorCode = ErrorCode::None;
    std::string m_errorDetail;
};

}  // namespace installer
