/*
 * Changes a String's text by way of Modify, which first copies a buffer that others share, so that
 * their text stays as it was.
 */
#include "mixer/base/containers/shared_string.h"

#include <algorithm>
#include <string>

namespace mixer {

String::StringBuf& String::Modify(std::size_t size)
{
    if (m_buffer.use_count() > 1) {
        m_buffer = std::make_shared<StringBuf>(*m_buffer);
    }
    // Never shrinks, but growth may move the buffer and leave older pointers dangling.
    m_buffer->resize(std::max(size, GetLen()));
    return *m_buffer;
}

String& String::Replace(std::size_t from, std::string_view tail)
{
    // The tail may lie in the buffer that is about to move.
    const std::string copy(tail);
    std::copy_n(copy.c_str(), copy.size() + 1, Modify(from + copy.size() + 1).data() + from);
    return *this;
}

void String::Shrink()
{
    m_buffer = std::make_shared<StringBuf>(**this, **this + Strlen() + 1);
}

String& String::Strcut(std::size_t from, std::size_t count)
{
    if (from >= Strlen()) {
        return *this;
    }
    // Cutting 2 from 1 in "abcdef" puts "def" at 1, giving "adef".
    const std::string_view rest = View().substr(from);
    return Replace(from, rest.substr(std::min(count, rest.size())));
}

}  // namespace mixer
