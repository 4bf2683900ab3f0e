// A zero-terminated text whose copies share one buffer until one of them changes. No lock.
#pragma once

#include <compare>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace mixer {

class String
{
public:
    // Empty, with room for that many bytes.
    explicit String(std::size_t capacity = 0) : m_buffer(std::make_shared<StringBuf>(capacity)) {}

    // A null text is empty, here and below.
    String(const char* text) : String() { *this = text; }
    String(const String&) = default;
    String& operator=(const String&) = default;
    String& operator=(const char* text) { return Replace(0, text != nullptr ? text : ""); }
    String& operator=(char character) { return Replace(0, {&character, 1}); }

    String& operator+=(const char* text) { return Replace(Strlen(), text != nullptr ? text : ""); }
    String& operator+=(char character) { return Replace(Strlen(), {&character, 1}); }
    String& operator+=(const String& other) { return *this += *other; }

    bool operator==(const String& other) const { return Strcmp(other) == 0; }
    std::strong_ordering operator<=>(const String& other) const { return Strcmp(other) <=> 0; }

    const char* operator*() const { return m_buffer->empty() ? "" : m_buffer->data(); }
    char operator[](std::size_t index) const { return (**this)[index]; }

    // At least that many bytes to write into, shared with nobody. The writer terminates the text.
    char* operator()(std::size_t size) { return Modify(size).data(); }

    std::size_t Strlen() const { return std::strlen(**this); }

    // The capacity, with the terminator; and how to change it.
    std::size_t GetLen() const { return m_buffer->size(); }
    void Extend(std::size_t bytes) { Modify(GetLen() + bytes); }
    void Shrink();

    String& Strcpy(const String& other) { return *this = other; }
    String& Strcat(const String& other) { return *this += other; }
    // Both leave room for `count` characters, however many the other text has.
    String& Strncpy(const String& other, std::size_t count)
    {
        Replace(0, other.View().substr(0, count));
        Modify(count + 1);
        return *this;
    }
    String& Strncat(const String& other, std::size_t count)
    {
        const std::size_t room = Strlen() + count + 1;
        Replace(Strlen(), other.View().substr(0, count));
        Modify(room);
        return *this;
    }

    int Strcmp(const String& other) const { return std::strcmp(**this, *other); }
    int Strncmp(const String& other, std::size_t count) const { return std::strncmp(**this, *other, count); }
    const char* Strchr(char character) const { return std::strchr(**this, character); }
    const char* Strrchr(char character) const { return std::strrchr(**this, character); }
    const char* Strstr(const String& other) const { return std::strstr(**this, *other); }

    // Removes `count` characters from `from` on; by default all the rest.
    String& Strcut(std::size_t from, std::size_t count = std::string_view::npos);

private:
    using StringBuf = std::vector<char>;

    std::string_view View() const { return **this; }
    StringBuf& Modify(std::size_t size);
    String& Replace(std::size_t from, std::string_view tail);

    std::shared_ptr<StringBuf> m_buffer;
};

}  // namespace mixer
