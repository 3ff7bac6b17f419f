// Replay files: each line of the input is read as a recorded event. Nothing crashes, and
// an event that reads back writes a line that reads back as the same event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/input_recording.h"

namespace {

bool Same(const eng::RecordedInput& a, const eng::RecordedInput& b) {
    return eng::FormatInputEvent(a) == eng::FormatInputEvent(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        eng::RecordedInput event;
        std::string error;
        if (eng::ParseInputEvent(text.substr(start, end - start), event, error)) {
            const std::string line = eng::FormatInputEvent(event);
            eng::RecordedInput again;
            if (!eng::ParseInputEvent(line, again, error) || !Same(event, again)) std::abort();
        } else if (error.empty()) {
            std::abort(); // a refused line always says why
        }
        start = end + 1;
    }
    return 0;
}
