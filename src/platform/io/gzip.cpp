// gzip files on the frame's descriptors. The compression library's own file calls know only the host's.

#include "platform/io/io.h"
#include "platform/io/stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#define ZLIB_CONST
#include <zlib.h>
#undef gzgetc

namespace os {
namespace {

constexpr int kGzipWindowBits = MAX_WBITS + 16;  // the 16 asks for the gzip wrapper
constexpr int kMemoryLevel = 8;
constexpr unsigned char kMagic[] = {0x1F, 0x8B};
constexpr std::size_t kBlockSize = 8192;

}  // namespace

struct GzipFile
{
public:
    GzipFile(int fd, bool writing) : m_file(fd), m_writing(writing)
    {
        // A failed set-up is only recorded: gzopen still returns a handle, whose reads and writes
        // then report ERROR.
        m_failed = Z_OK != (writing ? deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                                                   kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY)
                                    : inflateInit2(&m_stream, kGzipWindowBits));
    }

    ~GzipFile() { m_writing ? deflateEnd(&m_stream) : inflateEnd(&m_stream); }

    int Read(void* buffer, std::size_t size)
    {
        if (m_writing) {
            return failWith(EBADF);
        }
        m_stream.next_out = static_cast<Bytef*>(buffer);
        m_stream.avail_out = static_cast<uInt>(size);
        // A step may only change the state and yield no bytes, so the loop runs until the buffer
        // is full, the data ends or something fails. A failure discards the count of bytes already
        // unpacked by this call.
        while (m_stream.avail_out > 0 && m_state != State::End && !m_failed) {
            ReadStep();
        }
        if (m_failed) {
            return failWith(EIO);
        }
        // True only when more was asked for than was left. After 100 bytes are read from a
        // 100-byte content it is still false; the next read returns 0 and sets it.
        m_readPastEnd = m_stream.avail_out > 0;
        return Advance(size - m_stream.avail_out);
    }

    int Write(const void* data, std::size_t size)
    {
        if (!m_writing) {
            return failWith(EBADF);
        }
        m_stream.next_in = static_cast<const Bytef*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        return Deflate(Z_NO_FLUSH) ? Advance(size) : ERROR;
    }

    int Seek(std::int64_t position)
    {
        if (m_writing || position < 0) {
            return failWith(EINVAL);
        }
        // Compressed data can only be unpacked forwards, so going back starts again from the
        // beginning. Going from 0 to 20000 reads and drops 8192, 8192 and 3616 bytes. A position
        // beyond the end gives ERROR and leaves the file at its end.
        if (position < m_position && !Rewind()) {
            return ERROR;
        }
        char skipped[kBlockSize];
        while (m_position < position) {
            if (Read(skipped, std::min<std::size_t>(sizeof skipped, position - m_position)) <= 0) {
                return ERROR;
            }
        }
        return m_position;
    }

    STATUS Close()
    {
        // Finishing writes out what the compressor still holds, so it comes before the descriptor
        // is closed. The descriptor is closed even when finishing failed.
        const bool complete = !m_writing || Deflate(Z_FINISH);
        return m_file.Close() == OK && complete ? OK : ERROR;
    }

    int Position() const { return m_position; }
    bool ReadPastEnd() const { return m_readPastEnd; }

private:
    // The first bytes decide between Plain, where the file is passed through as it is, and
    // InMember. AfterMember looks for another member, and leads back to InMember or to End.
    enum class State
    {
        Start,
        Plain,
        InMember,
        AfterMember,
        End
    };

    int Advance(std::size_t count)
    {
        m_position = static_cast<int>(std::min<std::size_t>(m_position + count, INT_MAX));
        return static_cast<int>(count);
    }

    // Reads until that many bytes are waiting; false at the end of the file.
    bool Fill(std::size_t wanted)
    {
        while (m_stream.avail_in < wanted) {
            // Unread bytes move to the front to make room behind them. If one byte is left and two
            // are wanted, it goes to m_block[0] and up to 8191 more are read after it. They also
            // stay available when the file ends, so a file of one byte is still delivered as
            // plain.
            if (m_stream.avail_in > 0) {
                std::memmove(m_block, m_stream.next_in, m_stream.avail_in);
            }
            m_stream.next_in = m_block;
            const int count = read(m_file.Get(), m_block + m_stream.avail_in, kBlockSize - m_stream.avail_in);
            m_failed |= count < 0;
            if (count <= 0) {
                return false;
            }
            m_stream.avail_in += static_cast<uInt>(count);
        }
        return true;
    }

    void ReadStep()
    {
        if (m_state == State::Plain) {
            CopyPlain();
        } else if (m_state == State::InMember) {
            Inflate();
        } else if (Fill(sizeof kMagic) && std::memcmp(m_stream.next_in, kMagic, sizeof kMagic) == 0) {
            // The magic bytes are only looked at, not consumed, since inflate reads the header
            // itself. The reset is needed for each member, and also makes the state left from
            // before a Rewind harmless.
            inflateReset(&m_stream);
            m_state = State::InMember;
        } else {  // whatever follows the last member is padding
            m_state = m_state == State::Start ? State::Plain : State::End;
        }
    }

    void CopyPlain()
    {
        if (!Fill(1)) {
            m_state = State::End;
            return;
        }
        const uInt count = std::min(m_stream.avail_in, m_stream.avail_out);
        m_stream.next_out = std::copy_n(m_stream.next_in, count, m_stream.next_out);
        m_stream.next_in += count;
        m_stream.avail_in -= count;
        m_stream.avail_out -= count;
    }

    void Inflate()
    {
        // The result is not needed: at the end of the file inflate may still have output to give.
        // Once it has none, it returns Z_BUF_ERROR, so a member that is cut short ends as a
        // failure and not as a normal end.
        Fill(1);
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_state = State::AfterMember;
        } else if (result != Z_OK) {
            m_failed = true;
        }
    }

    bool Deflate(int flush)
    {
        while (!m_failed) {
            m_stream.next_out = m_block;
            m_stream.avail_out = kBlockSize;
            // Room left in the block means that all input is taken. When the output filled the
            // block exactly, one more round runs and may produce nothing, which is why the result
            // of deflate is not treated as an error.
            deflate(&m_stream, flush);
            const auto count = static_cast<int>(kBlockSize - m_stream.avail_out);
            m_failed = count > 0 && write(m_file.Get(), m_block, static_cast<std::size_t>(count)) != count;
            if (m_stream.avail_out > 0) {
                break;
            }
        }
        return !m_failed;
    }

    bool Rewind()
    {
        if (lseek(m_file.Get(), 0, SEEK_SET) == ERROR) {
            return false;
        }
        m_stream.avail_in = 0;
        m_state = State::Start;
        m_position = 0;
        m_readPastEnd = false;
        return true;
    }

    UniqueFd m_file;
    bool m_writing = false;
    z_stream m_stream{};
    State m_state = State::Start;
    // Once set it stays set, also through Rewind, so later reads and writes fail as well.
    bool m_failed = false;
    bool m_readPastEnd = false;
    int m_position = 0;
    Bytef m_block[kBlockSize] = {};  // the file's side of the data
};

gzFile gzopen(const char* path, const char* mode)
{
    const bool writing = mode[0] != 'r';
    // Only the first letter of the mode counts. Appending puts a new member behind the existing
    // ones, and reading runs on from one member into the next.
    const int fd = open(path, writing ? O_WRONLY | O_CREAT | (mode[0] == 'a' ? O_APPEND : 0) : O_RDONLY);
    return fd == ERROR ? nullptr : new GzipFile(fd, writing);
}

int gzread(gzFile file, void* buffer, std::size_t size)
{
    return file && size <= INT_MAX ? file->Read(buffer, size) : failWith(EINVAL);
}

int gzwrite(gzFile file, const void* data, std::size_t size)
{
    return file && size <= INT_MAX ? file->Write(data, size) : failWith(EINVAL);
}

int gzgetc(gzFile file)
{
    unsigned char byte = 0;
    // A byte of 0xFF comes back as 255 and so differs from EOF, which stands for the end and for a
    // failure alike.
    return gzread(file, &byte, 1) == 1 ? byte : EOF;
}

int gzseek(gzFile file, int offset, int whence)
{
    if (!file || whence == SEEK_END) {
        return failWith(EINVAL);
    }
    // The sum is made in 64 bits, since an offset near INT_MAX plus the current position would
    // overflow an int.
    return file->Seek(std::int64_t{offset} + (whence == SEEK_CUR ? file->Position() : 0));
}

int gztell(gzFile file)
{
    return file ? file->Position() : failWith(EINVAL);
}

bool gzeof(gzFile file)
{
    return file && file->ReadPastEnd();
}

STATUS gzclose(gzFile file)
{
    // The handle is freed whatever Close returns, so it must not be used again after an ERROR.
    const std::unique_ptr<GzipFile> owned(file);
    return owned ? owned->Close() : failWith(EINVAL);
}

}  // namespace os
