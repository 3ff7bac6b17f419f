#include "services/sdk/jsonl_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        eng::Debug::LogError("JsonlWriter:: cannot open " + path_.string() + ": " + std::strerror(errno));
    }
}

JsonlWriter::~JsonlWriter() {
    if (fd_ >= 0)
        ::close(fd_);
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
    // One write for the whole line: O_APPEND makes it land at the end in one piece.
    // A short write (disk full, signal) continues where it stopped.
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace sdk
