#include "core/json_write.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tessaly::json {
namespace {

void writeValue(std::string& out, const boost::json::value& value);

void writeString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text, plainFrom, i - plainFrom);
        plainFrom = i + 1;
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\t':
            out += 't';
            break;
        case '\n':
            out += 'n';
            break;
        case '\f':
            out += 'f';
            break;
        case '\r':
            out += 'r';
            break;
        default:
            out += "u00";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    out.append(text, plainFrom, text.size() - plainFrom);
    out += '"';
}

// The shortest digits that read back as the same double, laid out as the original's number
// to text did: positional between 1e-7 and 1e21 (exclusive) with at least one digit after the
// point, exponential otherwise with a signed exponent.
void writeDouble(std::string& out, double number)
{
    if (!std::isfinite(number)) {
        throw std::invalid_argument("Infinite or NaN number has no JSON form");
    }
    char scientific[32];
    const auto result = std::to_chars(std::begin(scientific), std::end(scientific), number,
                                      std::chars_format::scientific);
    const std::string_view text(scientific, static_cast<std::size_t>(result.ptr - scientific));
    // text is "[-]d[.ddd]e[+-]xx".
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    const char* exponentFrom = text.data() + e + 1;
    if (*exponentFrom == '+') {
        ++exponentFrom;
    }
    std::from_chars(exponentFrom, text.data() + text.size(), exponent);
    const int pointAt = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());

    if (negative) {
        out += '-';
    }
    if (pointAt > 21 || pointAt <= -6) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(std::abs(exponent));
    } else if (pointAt <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-pointAt), '0');
        out += digits;
    } else if (pointAt >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(pointAt - count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(pointAt));
        out += '.';
        out.append(digits, static_cast<std::size_t>(pointAt));
    }
}

void writeObject(std::string& out, const boost::json::object& object)
{
    out += '{';
    bool first = true;
    for (const auto& entry : object) {
        if (!first) {
            out += ',';
        }
        first = false;
        writeString(out, std::string_view(entry.key().data(), entry.key().size()));
        out += ':';
        writeValue(out, entry.value());
    }
    out += '}';
}

void writeArray(std::string& out, const boost::json::array& array)
{
    out += '[';
    bool first = true;
    for (const auto& item : array) {
        if (!first) {
            out += ',';
        }
        first = false;
        writeValue(out, item);
    }
    out += ']';
}

void writeValue(std::string& out, const boost::json::value& value)
{
    char digits[24];
    switch (value.kind()) {
    case boost::json::kind::null:
        out += "null";
        break;
    case boost::json::kind::bool_:
        out += value.get_bool() ? "true" : "false";
        break;
    case boost::json::kind::int64:
        out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value.get_int64()).ptr);
        break;
    case boost::json::kind::uint64:
        out.append(digits,
                   std::to_chars(std::begin(digits), std::end(digits), value.get_uint64()).ptr);
        break;
    case boost::json::kind::double_:
        writeDouble(out, value.get_double());
        break;
    case boost::json::kind::string:
        writeString(out, std::string_view(value.get_string().data(), value.get_string().size()));
        break;
    case boost::json::kind::array:
        writeArray(out, value.get_array());
        break;
    case boost::json::kind::object:
        writeObject(out, value.get_object());
        break;
    }
}

}  // namespace

std::string serialize(const boost::json::value& value)
{
    std::string out;
    writeValue(out, value);
    return out;
}

std::string serialize(const boost::json::object& object)
{
    std::string out;
    writeObject(out, object);
    return out;
}

std::string serialize(const boost::json::array& array)
{
    std::string out;
    writeArray(out, array);
    return out;
}

}  // namespace tessaly::json
