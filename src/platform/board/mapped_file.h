// A file of the root folder as memory. What is stored there is kept even if the process is killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

class MappedFile
{
public:
    // A new or short file is filled up with zeros. Throws StartError.
    MappedFile(const std::string& nameInRoot, std::size_t size);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::uint8_t* Data() const { return m_data; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace os
