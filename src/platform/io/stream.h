// Buffered and compressed files on the frame's paths.
#pragma once

#include "platform/kernel/status.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// The stream is an ordinary FILE: read, write, seek and close it with the calls of <cstdio>.
std::FILE* fopen(const char* path, const char* mode);
// Closing the stream closes the descriptor.
std::FILE* fdopen(int fd, const char* mode);
int fileno(std::FILE* stream);

using std::fclose;
using std::feof;
using std::ferror;
using std::fflush;
using std::fgetc;
using std::fgets;
using std::fprintf;
using std::fputc;
using std::fputs;
using std::fread;
using std::fseek;
using std::ftell;
using std::fwrite;
using std::rewind;

struct FileCloser
{
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The calling task's standard input as a stream. It does not read ahead, and closing it leaves the input
// open.
UniqueFile openStandardInput();

// A whole file at once.
std::optional<std::string> readFile(const char* path);
STATUS writeFile(const char* path, std::string_view contents);

// gzip files. Reading passes a file that is not compressed through as it is.
using gzFile = struct GzipFile*;

gzFile gzopen(const char* path, const char* mode);
// Bytes moved; ERROR also for damaged or cut-off data.
int gzread(gzFile file, void* buffer, std::size_t size);
int gzwrite(gzFile file, const void* data, std::size_t size);
int gzgetc(gzFile file);
// For reading only; SEEK_SET or SEEK_CUR, in uncompressed bytes.
int gzseek(gzFile file, int offset, int whence);
int gztell(gzFile file);
// True once a read has asked for more than there was.
bool gzeof(gzFile file);
STATUS gzclose(gzFile file);

}  // namespace os
