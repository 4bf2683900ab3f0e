// A leaf of a mix-description tree: one field of a video object's state record, given by its byte offset
// and length, with the keyword and index that set it. The object comes from the cd/co object above the
// track. Every image of an object's state (the live record, a memory's copy, a keyframe's entry) has the
// record's layout, so one track addresses the same field in each; 16-bit values are little-endian.
//
// Tracks run for every recorded object in every field of a dissolve: they allocate nothing and touch only
// the bytes of their own field.
#pragma once

#include "mixer/recall/mix_description/nodes/mix_descr_node.h"

namespace mixer {

class CSeqInterpolator;

// How a keyframe modification of all keyframes carries a change into another image.
namespace ModifyMode {
constexpr std::uint8_t All = 0;        // bytes and values: take the new ones where they changed
constexpr std::uint8_t Bytes = 1;      // only the byte tracks
constexpr std::uint8_t Untouched = 2;  // byte tracks, and only where the destination still holds the old byte
constexpr std::uint8_t Values = 3;     // only the signed values
constexpr std::uint8_t Relative = 4;   // the signed values move by the change
}  // namespace ModifyMode

class CMixDescrTrack : public CMixDescrNode
{
public:
    explicit CMixDescrTrack(const char* name);
    CMixDescrTrack(std::uint8_t keyword, std::uint16_t index, const char* name);
    CMixDescrTrack(std::uint32_t offset, const char* name);
    CMixDescrTrack(std::uint8_t keyword, std::uint16_t index, std::uint32_t offset, const char* name);
    CMixDescrTrack(const CMixDescrTrack& other) = default;
    // After the type code: the name part, a payload length that is not looked at, offset, keyword, index.
    explicit CMixDescrTrack(CInputStream& stream);

    std::uint32_t GetOffset() const override { return m_offset; }
    std::uint16_t NumberOfChildren() const override { return 0xFFFF; }
    CMixDescrNode* TrackCopy() const override;
    std::string Print() const override;

    // Primes an interpolation from the field in two images.
    virtual CMixDescrTrack& Interpolate(const std::uint8_t* /*begin*/, const std::uint8_t* /*end*/)
    {
        return *this;
    }
    // Writes the field for the interpolator's position (the end value without one) and gives it.
    virtual int Interpolate(std::uint8_t* /*state*/, const CSeqInterpolator* /*interpolator*/) { return 0; }
    // The field's bytes, unless there are none or more than a non-negative `limit`. Gives the bytes copied.
    virtual int CopyTrack(std::uint8_t* destination, const std::uint8_t* source, int limit) const;
    // Whether the field moves in the interpolation.
    virtual bool Included() const { return false; }
    virtual int BeginValue() const { return 0; }
    virtual int ActualValue(const std::uint8_t* /*state*/) const { return 0; }
    virtual int EndValue() const { return 0; }
    virtual int Increment() const { return 0; }
    // Carries into `destination` what changed from `oldImage` to `newImage` in this field.
    virtual const CMixDescrTrack& Modify(std::uint8_t* destination, std::uint8_t mode,
                                         const std::uint8_t* oldImage,
                                         const std::uint8_t* newImage) const = 0;

    std::uint8_t Keyword() const { return m_keyword; }
    std::uint16_t Index() const { return m_index; }

protected:
    // Everything of the record behind the type code.
    int WriteBody(COutputStream& stream, std::uint8_t payloadLength) const;
    std::string PrintTrack() const;
    // The byte merge of the byte tracks.
    void MergeBytes(std::uint8_t* destination, std::uint8_t mode, const std::uint8_t* oldImage,
                    const std::uint8_t* newImage) const;

    // Only a binary run moves, while an object fills its gaps.
    void MoveOffset(std::uint32_t offset) { m_offset = offset; }

private:
    std::uint32_t m_offset = 0;
    std::uint8_t m_keyword = 0;
    std::uint16_t m_index = 0;
};

// Names a keyword and covers no byte.
class CMixDescrTrackBoolean : public CMixDescrTrack
{
public:
    using CMixDescrTrack::CMixDescrTrack;

    std::uint8_t TrackType() const override { return MixDescrTrackType::Boolean; }
    CMixDescrNode* Duplicate() const override { return new CMixDescrTrackBoolean(*this); }
    std::string Print() const override;
    int Write(COutputStream& stream) const override;
    const CMixDescrTrack& Modify(std::uint8_t* destination, std::uint8_t mode, const std::uint8_t* oldImage,
                                 const std::uint8_t* newImage) const override;
};

// One 16-bit value that can be interpolated. The begin value is never kept: it is the end value minus the
// increment, both of the interpolation being prepared or run.
template <typename Value>
class CMixDescrTrack16 : public CMixDescrTrack
{
public:
    using CMixDescrTrack::CMixDescrTrack;

    std::uint32_t GetLength() const override { return sizeof(Value); }
    std::uint8_t TrackType() const override;
    CMixDescrNode* Duplicate() const override { return new CMixDescrTrack16(*this); }
    std::string Print() const override;
    int Write(COutputStream& stream) const override;

    CMixDescrTrack& Interpolate(const std::uint8_t* begin, const std::uint8_t* end) override;
    int Interpolate(std::uint8_t* state, const CSeqInterpolator* interpolator) override;
    using CMixDescrTrack::Interpolate;
    bool Included() const override { return m_increment != 0; }
    int BeginValue() const override { return m_endValue - m_increment; }
    int ActualValue(const std::uint8_t* state) const override { return ValueIn(state); }
    int EndValue() const override { return m_endValue; }
    int Increment() const override { return m_increment; }
    const CMixDescrTrack& Modify(std::uint8_t* destination, std::uint8_t mode, const std::uint8_t* oldImage,
                                 const std::uint8_t* newImage) const override;

    // Primes the interpolation from two values.
    CMixDescrTrack16& Interpolate(Value begin, Value end);
    // Writes `value` into the field and turns the ramp round: a transition's program and preset swapped.
    CMixDescrTrack16& Invert(std::uint8_t* state, std::int16_t value);

private:
    std::int32_t ValueIn(const std::uint8_t* state) const;

    std::int32_t m_endValue = 0;
    std::int32_t m_increment = 0;
};

using CMixDescrTrackUInt16 = CMixDescrTrack16<std::uint16_t>;
using CMixDescrTrackInt16 = CMixDescrTrack16<std::int16_t>;

// A run of opaque bytes. An object fills the gaps between its typed tracks with these.
class CMixDescrTrackBinary : public CMixDescrTrack
{
public:
    explicit CMixDescrTrackBinary(const char* name);
    CMixDescrTrackBinary(std::uint32_t offset, std::uint32_t length, const char* name);
    CMixDescrTrackBinary(const CMixDescrTrackBinary& other) = default;
    // The track's part of the record, then the run length.
    explicit CMixDescrTrackBinary(CInputStream& stream);

    std::uint32_t GetLength() const override { return m_length; }
    std::uint8_t TrackType() const override { return MixDescrTrackType::Binary; }
    CMixDescrNode* Duplicate() const override { return new CMixDescrTrackBinary(*this); }
    std::string Print() const override;
    int Write(COutputStream& stream) const override;
    const CMixDescrTrack& Modify(std::uint8_t* destination, std::uint8_t mode, const std::uint8_t* oldImage,
                                 const std::uint8_t* newImage) const override;

    // Cuts [offset, offset + length) out of this run; an inner cut leaves a second run linked right behind.
    // True when the cut is dealt with here, false when it may reach into the next run too.
    bool Split(std::uint32_t offset, std::uint32_t length);
    // "BIN" and the offset in at least four hexadecimal digits.
    CMixDescrTrackBinary& BuildName();

private:
    std::uint32_t m_length = 0;
};

}  // namespace mixer
