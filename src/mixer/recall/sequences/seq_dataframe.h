// An element that holds the states of video objects for a sequence: a block of entries, one for each object,
// with a keyframe number and a hold time. The keyframe and the trackframe derive from it. Used under the
// video-object lock.
#pragma once

#include "mixer/recall/sequences/sequence_object.h"

#include <cstdint>

namespace mixer {

class CSeqDataframe : public CSequenceObject
{
public:
    explicit CSeqDataframe(CMemo* memo);
    CSeqDataframe(CMemo* memo, std::uint16_t number, std::uint32_t holdTime);
    CSeqDataframe(CMemo* memo, std::uint16_t number, std::uint32_t holdTime, const std::uint8_t* data,
                  std::uint16_t size);
    CSeqDataframe(const CSeqDataframe& other);
    ~CSeqDataframe() override;

    int GetKeyframeNumber() const { return m_keyframeNumber; }
    const std::uint8_t* GetKeyframeData() const { return m_pData; }
    std::uint8_t* GetKeyframeData() { return m_pData; }
    std::uint16_t GetKeyframeDataSize() const { return m_dataSize; }

    virtual int GetVideoObjectCount() const;

protected:
    std::uint16_t m_keyframeNumber = 0;
    std::uint32_t m_holdTime = 0;
    std::uint32_t m_unscaledHoldTime = 0;
    std::uint8_t* m_pData = nullptr;
    std::uint16_t m_dataSize = 0;
    std::uint32_t m_transitionDuration = 0;
};

}  // namespace mixer
