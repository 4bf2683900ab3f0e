// The snapshot of a timeline: a copy of the bound object's whole data block, taken when the first keyframe of
// an effect is set. Parameters that the effect does not animate go back to it on an absolute recall, and a
// parameter's value in it decides whether a line binds the parameter. Only the whole-object record (keyword
// 0) is kept.
#pragma once

#include "mixer/video/transform/timelines/records/tl_data_id.h"

#include <cstdint>
#include <vector>

namespace mixer {

class CTLSnapIF
{
public:
    virtual ~CTLSnapIF() = default;
    virtual void set(const CTLDataID& id, const std::uint8_t* data, std::int16_t size) = 0;
    virtual void get(const CTLDataID& id, std::uint8_t* data, std::int16_t size) = 0;
    virtual std::int16_t getSnapSize() const = 0;
    virtual std::uint8_t* getBuffer() = 0;
};

class CTLSnapShot : public CTLSnapIF
{
public:
    // Copies `size` bytes in; a size below 1 changes nothing.
    void set(const CTLDataID& id, const std::uint8_t* data, std::int16_t size) override;
    // Copies the stored bytes out when `size` is theirs.
    void get(const CTLDataID& id, std::uint8_t* data, std::int16_t size) override;
    virtual void get(const CTLDataID& id, CTLSnapIF* snapshot);
    std::int16_t getSnapSize() const override { return static_cast<std::int16_t>(mBuf.size()); }
    std::uint8_t* getBuffer() override { return mBuf.empty() ? nullptr : mBuf.data(); }
    const std::uint8_t* data() const { return mBuf.empty() ? nullptr : mBuf.data(); }

    void dump() const;

private:
    std::vector<std::uint8_t> mBuf;
};

}  // namespace mixer
