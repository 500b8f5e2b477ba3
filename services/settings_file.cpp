/*
 * Reads and writes the eighteen-line settings file. Loading treats a missing file as a first run,
 * reads a capped size, then applySettingsText splits the text and passes each line by its number
 * to applyLine. applyLine parses the line as its position demands and writes the value into
 * Settings or hands it to the listener. Refused lines are collected for settingsLoadNote.
 * formatSettingsFile writes the same fields in the same order, and saveSettingsFile follows
 * symbolic links before writing atomically.
 */
#include "services/settings_file.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "album/album_layout.h"
#include "album/photo_info.h"
#include "core/atomic_file.h"

namespace quillaby::services {

namespace {

// Both the most lines split from a file and the number of lines written.
constexpr size_t kLineCount = 18;

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A decimal number such as "160", "-8", "200.5", ".5" or "1e3", surrounding spaces ignored.
std::optional<double> parseNumber(std::string_view text) {
    text = trimSpaces(text);
    bool negative = false;
    // Only one sign is taken: "-" alone, or "+-5", leaves no digits and fails below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only digits, one point and an exponent: from_chars alone would also take "inf" and "nan".
    size_t i = 0, mantissaDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++mantissaDigits;
    }
    // At least one digit is needed before or after the point, so "." and "e3" are refused.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t exponentStart = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // An exponent needs digits: "1e" and "1e+" are refused.
        if (i == exponentStart) return std::nullopt;
    }
    // Trailing text such as "12px" or "inf" fails here.
    if (i != text.size()) return std::nullopt;

    std::string digits(text);
    // The text is rebuilt with digits on both sides of the point: ".5" becomes "0.5", "12."
    // becomes "12.0" and "12.e3" becomes "12.0e3".
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    if (const size_t point = digits.find('.');
        point != std::string::npos &&
        (point + 1 == digits.size() || !std::isdigit(static_cast<unsigned char>(digits[point + 1]))))
        digits.insert(point + 1, "0");  // "12." and "12.e3"
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value out of range, such as "1e400", is refused rather than clamped.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    // The sign stripped above is applied last, so "-.5" gives -0.5.
    return negative ? -value : value;
}

// A 16-bit integer: a fraction goes to the nearest integer, a half to the even one.
std::optional<int> parseInt16(std::string_view text) {
    const auto value = parseNumber(text);
    if (!value) return std::nullopt;
    const double rounded = std::nearbyint(*value);
    // 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and fails.
    if (rounded < -32768 || rounded > 32767) return std::nullopt;
    return static_cast<int>(rounded);
}

// "True" or "False" in any letter case, or a number (0 is off).
std::optional<bool> parseBoolean(std::string_view text) {
    const std::string_view word = trimSpaces(text);
    if (core::equalsIgnoringCase(word, "true")) return true;
    if (core::equalsIgnoringCase(word, "false")) return false;
    // "0" and "0.0" are off; "2", "-1" and "0.4" are on.
    if (const auto value = parseNumber(word)) return *value != 0;
    return std::nullopt;
}

std::string formatNumber(double value) {
    if (value == 0) value = 0;  // no "-0"
    const double magnitude = std::fabs(value);
    char buffer[64];
    std::to_chars_result written{};
    // Whole values below 1e15 are written as integer digits; others use at most seven significant
    // digits. 160 gives " 160 ", -8 gives "-8 " and 200.5 gives " 200.5 ": a sign or a space in
    // front, always a space after.
    if (magnitude == std::trunc(magnitude) && magnitude < 1e15)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(magnitude));
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general, 7);
    return (value < 0 ? "-" : " ") + std::string(buffer, written.ptr) + " ";
}

std::string formatBoolean(bool value) { return value ? "True" : "False"; }

// Applies line `number` (1-based); false when it cannot be converted or its target refuses it.
bool applyLine(size_t number, const std::string& line, album::Settings& settings,
               SettingsFileListener& listener) {
    // The target keeps its old value when the line does not parse.
    auto setInt = [&](int& target) {
        const auto value = parseInt16(line);
        if (value) target = *value;
        return value.has_value();
    };
    auto setBool = [&](bool& target) {
        const auto value = parseBoolean(line);
        if (value) target = *value;
        return value.has_value();
    };
    switch (number) {
        case 1:
        case 2:
        case 3:
            return true;  // header and reserved lines: anything goes
        case 4:
        case 5: {
            const auto value = parseNumber(line);
            if (!value) return false;
            // The window position goes only to the listener and keeps its fraction, unlike the
            // 16-bit lines.
            number == 4 ? listener.windowLeft(*value) : listener.windowTop(*value);
            return true;
        }
        case 6:
            return setInt(settings.thumbnailSize);
        case 7: {
            const auto value = parseInt16(line);
            // Stored as a float but read as a 16-bit integer, so "200.5" becomes 200.
            if (value) settings.indexImageSize = static_cast<float>(*value);
            return value.has_value();
        }
        case 8:
            return setInt(settings.photosPerRow);
        case 9:
            return setInt(settings.albumsPerRow);
        case 10:
            return setBool(settings.autoThumbnails);
        case 11:
            return setBool(settings.autoIndex);
        case 12:
            return setBool(settings.addFileNames);
        case 13:
            // A NUL would cut the path short wherever it is used.
            if (line.find('\0') != std::string::npos) return false;
            settings.skinFolder = line;
            return listener.skinFolder(line);
        case 14:
            if (line.find('\0') != std::string::npos) return false;
            return listener.currentFolder(line);
        case 15:
            return setBool(settings.automatedMode);
        case 16:
            return setBool(settings.newKinds);
        case 17:
            return setBool(settings.movieCopies);
        case 18:
            return setBool(settings.webCopies);
        default:
            // A line number past eighteen is refused.
            return false;
    }
}

}  // namespace

std::string settingsFilePath(const std::string& settingsFolder, const std::string& executableName) {
    // "quillaby.exe" gives the stem "quillaby"; ".hidden", whose only dot is first, and a name
    // with no dot are kept whole.
    const size_t dot = executableName.rfind('.');
    const std::string stem =
        (dot == std::string::npos || dot == 0) ? executableName : executableName.substr(0, dot);
    return settingsFolder + "/" + stem + ".ini";
}

SettingsFileLoad loadSettingsFile(const std::string& path, album::Settings& settings,
                                  SettingsFileListener& listener) {
    SettingsFileLoad load;
    // Without a file nothing is applied and every setting keeps its value.
    if (::access(path.c_str(), F_OK) != 0) {
        load.firstRun = true;
        return load;
    }
    // Eighteen short lines; anything larger (or not a regular file) is no settings file of ours.
    constexpr size_t kMaxBytes = 64 * 1024;
    const core::Result<std::string> content = core::readSmallFile(path, kMaxBytes);
    if (!content) {
        // The reason is kept and no line is applied.
        load.unreadable = content.error();
        return load;
    }
    return applySettingsText(*content, settings, listener);
}

SettingsFileLoad applySettingsText(const std::string& content, album::Settings& settings,
                                   SettingsFileListener& listener) {
    SettingsFileLoad load;
    // A shorter file applies only the lines it has; the rest keep their values and are not listed
    // as replaced.
    const std::vector<std::string> lines = album::splitLines(content, kLineCount);
    // Each line on its own: one bad line must not cost the settings after it.
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line numbers are 1-based, matching applyLine's cases and lineName.
        if (applyLine(i + 1, lines[i], settings, listener))
            ++load.linesApplied;
        else
            load.replacedLines.push_back(static_cast<int>(i + 1));
    }
    return load;
}

namespace {

std::string lineName(int number) {
    static constexpr const char* kNames[] = {
        "header",          "reserved",         "reserved",       "window left",    "window top",
        "thumbnail size",  "index image size", "photos per row", "albums per row", "automatic thumbnails",
        "automatic index", "file names",       "skin folder",    "last folder",    "automated mode",
        "newer kinds",     "movie copies",
    };
    const std::string line = "line " + std::to_string(number);
    // Numbers outside the table get only "line N".
    if (number < 1 || static_cast<size_t>(number) > std::size(kNames)) return line;
    return line + " (" + kNames[number - 1] + ")";
}

}  // namespace

std::string settingsLoadNote(const SettingsFileLoad& load) {
    // A file not read at all is reported instead of any line.
    if (!load.unreadable.empty()) return "Settings file not read, defaults used: " + load.unreadable;
    if (load.replacedLines.empty()) return {};
    std::string lines;
    for (size_t i = 0; i < load.replacedLines.size(); ++i) {
        if (i > 0) lines += i + 1 == load.replacedLines.size() ? " and " : ", ";
        lines += lineName(load.replacedLines[i]);
    }
    const bool one = load.replacedLines.size() == 1;
    return "Settings file: " + lines +
           (one ? " could not be used and keeps its default."
                : " could not be used and keep their defaults.");
}

std::string formatSettingsFile(const SettingsSnapshot& snapshot) {
    const album::Settings& s = snapshot.settings;
    const std::string lines[kLineCount] = {
        std::string(album::kApplicationTitle) + " Initialisation File",
        "",
        "",
        formatNumber(snapshot.windowLeft),
        formatNumber(snapshot.windowTop),
        formatNumber(s.thumbnailSize),
        formatNumber(s.indexImageSize),
        formatNumber(s.photosPerRow),
        formatNumber(s.albumsPerRow),
        formatBoolean(s.autoThumbnails),
        formatBoolean(s.autoIndex),
        formatBoolean(s.addFileNames),
        s.skinFolder,
        snapshot.currentFolder,
        formatBoolean(s.automatedMode),
        formatBoolean(s.newKinds),
        formatBoolean(s.movieCopies),
        formatBoolean(s.webCopies),
    };
    std::string text;
    // Every line, the last included, ends with kLineEnd.
    for (const std::string& line : lines) text += line + album::kLineEnd;
    return text;
}

core::Status saveSettingsFile(const std::string& path, const SettingsSnapshot& snapshot) {
    // The new file is renamed over the link's target, not over the link: a settings file kept
    // elsewhere (a dotfiles folder) stays where the link says.
    std::filesystem::path target = path;
    // At most 40 links are followed, so a loop of links still ends.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        // A path that is not a link, or cannot be examined, is written as it stands.
        if (!std::filesystem::is_symlink(target, error)) break;
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) break;
        // A relative target is taken from the link's own folder: "a/settings.ini" linking to
        // "../dots/q.ini" gives "a/../dots/q.ini".
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return core::writeFileAtomically(target.string(), formatSettingsFile(snapshot));
}

}  // namespace quillaby::services
