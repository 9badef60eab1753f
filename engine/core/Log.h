// The game's log: ordinary and error lines, to stderr and to a log file.
// Tests install a LogCapture to read back what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    static constexpr uint64_t kDefaultMaxFileBytes = uint64_t{4} << 20;  // 4 MiB

    // Opens (appends to) a log file; an empty path closes it. Returns false when
    // the file cannot be opened or is not a regular file (a FIFO, a device, a
    // folder: refused at once, never waited on); the log then keeps writing to
    // stderr only. Each line in the file starts with the seconds since the
    // program started, "[   12.345] "; stderr gets the bare lines.
    // Once the file reaches maxFileBytes it is renamed to <path>.1 (replacing
    // the previous one) and a fresh file is started, so the log never takes
    // more than about twice the cap.
    static bool openFile(const std::string& path, uint64_t maxFileBytes = kDefaultMaxFileBytes);
    static void closeFile();
    // Silences stderr output (the file and captures still receive lines).
    static void setQuiet(bool quiet);
};

// While alive, every log line is also kept in `lines` (captures nest).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;  // any line equal to text
    bool containsSubstring(std::string_view text) const;
    int count(std::string_view text) const;  // lines equal to text
    void clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
    LogCapture* previous_ = nullptr;
};

}  // namespace eng
