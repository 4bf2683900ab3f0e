#include "mixer/base/logging/standing_report.h"

#include "platform/io/directory.h"
#include "platform/io/stream.h"

#include <algorithm>
#include <map>

namespace mixer {
namespace {

// One line a key: the key, a tab, and the text with its line ends kept as this character.
constexpr char kKeySeparator = '\t';
constexpr char kLineEnd = '\x1f';

std::map<std::string, std::string> ReadReports()
{
    std::map<std::string, std::string> reports;
    const std::string text = os::readFile(kStandingReportsFile).value_or("");
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (const std::size_t separator = line.find(kKeySeparator); separator != std::string::npos) {
            reports[line.substr(0, separator)] = line.substr(separator + 1);
        }
        at = end + 1;
    }
    return reports;
}

void WriteReports(const std::map<std::string, std::string>& reports)
{
    std::string text;
    for (const auto& [key, report] : reports) {
        text += key + kKeySeparator + report + '\n';
    }
    if (reports.empty()) {
        os::remove(kStandingReportsFile);
    } else {
        os::writeFile(kStandingReportsFile, text);
    }
}

std::string Stored(std::string text)
{
    std::ranges::replace(text, '\n', kLineEnd);
    std::ranges::replace(text, kKeySeparator, ' ');
    return text;
}

std::string StoredKey(std::string_view key)
{
    std::string stored = Stored(std::string(key));
    std::ranges::replace(stored, kLineEnd, ' ');
    return stored;
}

}  // namespace

bool TakeStandingReport(std::string_view key, const std::string& text)
{
    std::map<std::string, std::string> reports = ReadReports();
    std::string& last = reports[StoredKey(key)];
    if (last == Stored(text)) {
        return false;
    }
    last = Stored(text);
    WriteReports(reports);
    return true;
}

void ForgetStandingReport(std::string_view key)
{
    std::map<std::string, std::string> reports = ReadReports();
    if (reports.erase(StoredKey(key)) > 0) {
        WriteReports(reports);
    }
}

}  // namespace mixer
