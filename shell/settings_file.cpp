/*
 * Reads and writes the settings file: kLineCount lines with one value each, in a fixed order.
 * loadSettingsFile reports a first run when the file is missing. Otherwise applySettingsText
 * applies the lines in order and stops at the first line that cannot be applied. Window position,
 * skin folder and current folder also go to the listener, which can refuse them.
 * formatSettingsFile writes the same order back, and saveSettingsFile writes it atomically.
 */
#include "shell/settings_file.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "album/photo_info.h"
#include "album/workspace.h"
#include "core/atomic_file.h"

namespace quillaby::shell {

namespace {

// This is both the most lines that are read and the exact count that are written.
constexpr size_t kLineCount = 18;

// Only spaces and tabs are trimmed.
std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A decimal number such as "160", "-8", "200.5", ".5" or "1e3", surrounding spaces ignored.
std::optional<double> parseNumber(std::string_view text) {
    text = trimSpaces(text);
    // The sign is taken off here, so the checks and the conversion below only see an unsigned
    // number.
    bool negative = false;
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
    // A text with no mantissa digit, such as "." or "e5", is refused.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t exponentStart = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        // "1e" and "1e+" are refused because the exponent has no digits.
        if (i == exponentStart) return std::nullopt;
    }
    // Trailing text, such as "12px", is refused.
    if (i != text.size()) return std::nullopt;

    std::string digits(text);
    // ".5" becomes "0.5" before conversion.
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    if (const size_t point = digits.find('.');
        point != std::string::npos &&
        (point + 1 == digits.size() || !std::isdigit(static_cast<unsigned char>(digits[point + 1]))))
        digits.insert(point + 1, "0");  // "12." and "12.e3"
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Too large a value, such as "1e400", fails here instead of giving an infinity.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// A 16-bit integer: a fraction goes to the nearest integer, a half to the even one.
std::optional<int> parseInt16(std::string_view text) {
    const auto value = parseNumber(text);
    if (!value) return std::nullopt;
    // "2.5" gives 2, "3.5" gives 4 and "-8.4" gives -8.
    const double rounded = std::nearbyint(*value);
    // The range is checked after rounding: "32767.4" gives 32767, while "32767.5" rounds to 32768
    // and is refused.
    if (rounded < -32768 || rounded > 32767) return std::nullopt;
    return static_cast<int>(rounded);
}

// "True" or "False" in any letter case, or a number (0 is off).
std::optional<bool> parseBoolean(std::string_view text) {
    const std::string_view word = trimSpaces(text);
    if (core::equalsIgnoringCase(word, "true")) return true;
    if (core::equalsIgnoringCase(word, "false")) return false;
    // "2" is true and "0.0" is false; "yes" is refused.
    if (const auto value = parseNumber(word)) return *value != 0;
    return std::nullopt;
}

std::string formatNumber(double value) {
    // -0 compares equal to 0, so this stores a positive zero.
    if (value == 0) value = 0;  // no "-0"
    const double magnitude = std::fabs(value);
    char buffer[64];
    std::to_chars_result written{};
    // A whole value below 1e15 prints without a point: 160 gives "160". Any other value prints
    // with at most 7 significant digits: 200.5 gives "200.5".
    if (magnitude == std::trunc(magnitude) && magnitude < 1e15)
        written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(magnitude));
    else
        written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::general, 7);
    // Each number gets a sign or a space in front and a space after: -8 gives "-8 " and 160 gives
    // " 160 ". parseNumber trims these spaces on reading.
    return (value < 0 ? "-" : " ") + std::string(buffer, written.ptr) + " ";
}

std::string formatBoolean(bool value) { return value ? "True" : "False"; }

// Applies line `number` (1-based); false when it cannot be converted or its target refuses it.
bool applyLine(size_t number, const std::string& line, album::Settings& settings,
               SettingsFileListener& listener) {
    // On failure the target keeps its current value.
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
            // The listener gets the unrounded value.
            number == 4 ? listener.windowLeft(*value) : listener.windowTop(*value);
            return true;
        }
        case 6:
            return setInt(settings.thumbnailSize);
        case 7: {
            const auto value = parseInt16(line);
            // The value is stored as a float but read as a 16-bit integer, so "200.5" is read as
            // 200.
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
            // The setting is stored before the listener is asked, so it stays set even when the
            // listener refuses it and loading stops.
            settings.skinFolder = line;
            return listener.skinFolder(line);
        case 14:
            // The current folder goes only to the listener, not into settings.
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
            return false;
    }
}

}  // namespace

std::string settingsFilePath(const std::string& settingsFolder, const std::string& executableName) {
    // rfind takes off only the last extension: "a.b.exe" gives the stem "a.b". A name that starts
    // with a dot, such as ".x", stays whole.
    const size_t dot = executableName.rfind('.');
    const std::string stem =
        (dot == std::string::npos || dot == 0) ? executableName : executableName.substr(0, dot);
    // For example, "/cfg" and "quillaby.exe" give "/cfg/quillaby.ini".
    return settingsFolder + "/" + stem + ".ini";
}

SettingsFileLoad loadSettingsFile(const std::string& path, album::Settings& settings,
                                  SettingsFileListener& listener) {
    SettingsFileLoad load;
    // Only a missing file counts as a first run. An unreadable or oversized file returns with no
    // line applied and firstRun false.
    if (::access(path.c_str(), F_OK) != 0) {
        load.firstRun = true;
        return load;
    }
    // Eighteen short lines; anything larger (or not a regular file) is no settings file of ours.
    constexpr size_t kMaxBytes = 64 * 1024;
    const core::Result<std::string> content = core::readSmallFile(path, kMaxBytes);
    if (!content) return load;
    return applySettingsText(*content, settings, listener);
}

SettingsFileLoad applySettingsText(const std::string& content, album::Settings& settings,
                                   SettingsFileListener& listener) {
    SettingsFileLoad load;
    const std::vector<std::string> lines = album::splitLines(content, kLineCount);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!applyLine(i + 1, lines[i], settings, listener)) break;
        ++load.linesApplied;
    }
    return load;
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
    return core::writeFileAtomically(path, formatSettingsFile(snapshot));
}

}  // namespace quillaby::shell
