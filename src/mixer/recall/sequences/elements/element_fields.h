// The record of an element in a memory file, written once per class as a list of its fields:
//
//     template <class Self, class Visit>
//     static void Fields(Self& self, Visit& field)
//     {
//         field(self.m_duration);
//         field.FromVersion4(self.m_unscaledDuration, 0U);
//     }
//
// One list serves reading and writing, so the two cannot drift apart. ReadElement and WriteElement frame the
// list: the type code and the body size in front, the old parameter record of files before version 1.3.
#pragma once

#include "mixer/recall/memories/files/input_stream.h"
#include "mixer/recall/memories/files/output_stream.h"
#include "mixer/recall/sequences/elements/sequence_object.h"

#include <cstdint>

namespace mixer {

// The first file version whose elements carry their own fields rather than the parameter record.
inline constexpr int kFirstElementFieldsVersion = 3;

class ElementFieldReader
{
public:
    explicit ElementFieldReader(CInputStream& stream) : m_stream(stream), m_version(stream.FileVersionIndex())
    {
    }

    template <typename T>
    void operator()(T& value)
    {
        m_stream.Read(value);
    }

    // A field that the file holds as one byte.
    template <typename T>
    void Byte(T& value)
    {
        std::uint8_t byte = 0;
        m_stream.Read(byte);
        value = static_cast<T>(byte);
    }

    // A field that version 1.3 files lack; it then takes `absent`.
    template <typename T>
    void FromVersion4(T& value, T absent)
    {
        if (m_version >= 4) {
            (*this)(value);
        } else {
            value = absent;
        }
    }

    CInputStream& Stream() { return m_stream; }
    int Version() const { return m_version; }

private:
    CInputStream& m_stream;
    int m_version;
};

class ElementFieldWriter
{
public:
    explicit ElementFieldWriter(COutputStream& stream) : m_stream(stream) {}

    template <typename T>
    void operator()(const T& value)
    {
        Count(m_stream.Write(value));
    }

    template <typename T>
    void Byte(const T& value)
    {
        Count(m_stream.Write(static_cast<std::uint8_t>(value)));
    }

    template <typename T>
    void FromVersion4(const T& value, T /*absent*/)
    {
        (*this)(value);
    }

    COutputStream& Stream() { return m_stream; }
    void Count(int bytes) { m_count += bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0; }
    std::uint32_t Written() const { return m_count; }

private:
    COutputStream& m_stream;
    std::uint32_t m_count = 0;
};

// The type code and the size of the body that follows. The size field has 16 bits: a longer body writes its
// size cut, and a reader takes the body whole all the same because it never uses the size.
std::uint32_t WriteElementHeader(const CSequenceObject& element, COutputStream& stream);

// The u16 body size of current files, which nothing uses.
void SkipElementSize(CInputStream& stream, std::uint8_t withSize);

template <class Element>
CSequenceObject& ReadElement(Element& element, CInputStream& stream, std::uint8_t withSize)
{
    SkipElementSize(stream, withSize);
    element.CSequenceObject::Read(stream, 0);
    if (stream.FileVersionIndex() >= kFirstElementFieldsVersion) {
        ElementFieldReader reader(stream);
        Element::Fields(element, reader);
    }
    return element;
}

template <class Element>
std::uint32_t WriteElement(const Element& element, COutputStream& stream, std::uint8_t withHeader)
{
    std::uint32_t count = withHeader != 0 ? WriteElementHeader(element, stream) : 0;
    count += element.CSequenceObject::Write(stream, 0);
    ElementFieldWriter writer(stream);
    Element::Fields(element, writer);
    return count + writer.Written();
}

}  // namespace mixer
