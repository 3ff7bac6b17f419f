#include "services/sdk/jsonl_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <string>
#include <system_error>
#include <unistd.h>

#include "engine/core/debug.h"

namespace sdk {

double JsonFloat(float value) {
    char text[32] = {};
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    if (result.ec != std::errc())
        return static_cast<double>(value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

JsonlWriter::JsonlWriter(std::filesystem::path file, Options options)
    : path_(std::move(file)), options_(std::move(options)) {
    std::error_code ec;
    if (path_.has_parent_path())
        std::filesystem::create_directories(path_.parent_path(), ec);
    OpenFile();
}

JsonlWriter::~JsonlWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool JsonlWriter::OpenFile() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        eng::Debug::LogError("JsonlWriter:: cannot open " + path_.string() + ": " + std::strerror(errno));
    return fd_ >= 0;
}

bool JsonlWriter::Current() {
    struct stat mine {};
    struct stat named {};
    if (::fstat(fd_, &mine) != 0)
        return false;
    // Another writer of the same file moved it aside: follow it to the new one.
    if (::stat(path_.c_str(), &named) != 0 || named.st_ino != mine.st_ino || named.st_dev != mine.st_dev)
        return OpenFile();
    return true;
}

void JsonlWriter::Rotate() {
    const std::string older = path_.string() + ".1";
    if (::rename(path_.c_str(), older.c_str()) != 0) {
        eng::Debug::LogWarning("JsonlWriter:: cannot move " + path_.string() + " to " + older + ": " +
                               std::strerror(errno));
        return;
    }
    OpenFile();
}

bool JsonlWriter::WriteLine(const std::string& text) {
    // One write for the whole line: O_APPEND makes it land at the end in one piece.
    // A short write (disk full, signal) continues where it stopped.
    const char* data = text.data();
    size_t left = text.size();
    size_t done = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd_, data + done, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Take the part that did land back off, so no reader ever meets half a line. The
            // game keeps one writer per file, so the file's end is the part this call wrote.
            struct stat st {};
            if (done > 0 && ::fstat(fd_, &st) == 0 && static_cast<size_t>(st.st_size) >= done)
                (void)::ftruncate(fd_, st.st_size - static_cast<off_t>(done));
            return false;
        }
        done += static_cast<size_t>(n);
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool JsonlWriter::Emit(const Record& record) {
    if (fd_ < 0)
        return false;
    std::lock_guard lock(mutex_);
    const auto now = options_.now ? options_.now() : std::chrono::system_clock::now();
    Record line = Record::object();
    line["time"] = FormatLocalTimestamp(now);
    if (record.is_object()) {
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (it.key() != "time")
                line[it.key()] = it.value();
        }
    }
    std::string text = line.dump(-1, ' ', false, Record::error_handler_t::replace);
    text.push_back('\n');
    if (!Current())
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) + text.size() > options_.maxBytes) {
        Rotate();
        if (fd_ < 0)
            return false;
    }
    return WriteLine(text);
}

std::vector<Record> ReadJsonl(const std::filesystem::path& file, bool withOlder) {
    std::vector<Record> records;
    auto readOne = [&records](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        for (size_t nl = text.find('\n'); nl != std::string::npos; start = nl + 1, nl = text.find('\n', start)) {
            Record r = Record::parse(std::string_view(text).substr(start, nl - start), nullptr, false);
            if (r.is_object())
                records.push_back(std::move(r));
        }
        // What follows the last newline is a line cut short: never a record.
    };
    if (withOlder)
        readOne(file.string() + ".1");
    readOne(file);
    return records;
}

} // namespace sdk
