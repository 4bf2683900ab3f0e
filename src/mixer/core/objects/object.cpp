#include "mixer/core/objects/object.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/checked_pointer.h"
#include "platform/io/console.h"
#include "platform/kernel/switch_chance.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace mixer {
namespace {

constexpr std::size_t kBytesPerRow = 16;
constexpr std::size_t kLastOfFirstHalf = 7;

std::string HexDump(ByteSpan bytes, int offset)
{
    std::string text;
    for (std::size_t start = 0; start < bytes.size(); start += kBytesPerRow) {
        const ByteSpan row = bytes.subspan(start, std::min(kBytesPerRow, bytes.size() - start));
        text += os::format("%-4.4x : ", static_cast<unsigned>(start + offset));
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += os::format("%-2.2x%c", row[i], i == kLastOfFirstHalf ? '-' : ' ');
        }
        text += "   ";
        for (const std::uint8_t byte : row) {
            text += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '.';
        }
        text += '\n';
    }
    return text;
}

}  // namespace

CObject::CObject() : m_pcPrevObject(s_pcLastObject)
{
    (m_pcPrevObject != nullptr ? m_pcPrevObject->m_pcNextObject : s_pcFirstObject) = this;
    s_pcLastObject = this;
}

CObject::~CObject()
{
    (m_pcPrevObject != nullptr ? m_pcPrevObject->m_pcNextObject : s_pcFirstObject) = m_pcNextObject;
    (m_pcNextObject != nullptr ? m_pcNextObject->m_pcPrevObject : s_pcLastObject) = m_pcPrevObject;
}

// An allocation is where a task on a loaded target could lose the processor, so a test can have the tasks
// switch here.
void* CObject::operator new(std::size_t size)
{
    os::taskSwitchChance();
    void* memory = ::operator new(size, std::nothrow);
    if (memory == nullptr) {
        os::printf("CObject : new operator failed !\n");
        SYSTEM_ERROR("new operator failed !");
        throw std::bad_alloc();
    }
    return std::memset(memory, 0, size);
}

void CObject::operator delete(void* memory)
{
    ::operator delete(memory);
    os::taskSwitchChance();
}

std::unique_ptr<char[]> CObject::NewStr(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    auto copy = std::make_unique<char[]>(std::strlen(text) + 1);
    std::strcpy(copy.get(), text);
    return copy;
}

const char* CObject::GetName() const
{
    static char s_buffer[32];
    std::snprintf(s_buffer, sizeof s_buffer, "%p", static_cast<const void*>(this));
    return s_buffer;
}

void CObject::PrintBuffer(ByteSpan bytes, int offset)
{
    os::printf("%s", HexDump(bytes, offset).c_str());
}

void CObject::PrintBuffer(FILE* stream, ByteSpan bytes, int offset)
{
    std::fputs(HexDump(bytes, offset).c_str(), stream);
}

void ReportWrongDownCast()
{
    ASSERT_FAILED("FALSE");
}

}  // namespace mixer
