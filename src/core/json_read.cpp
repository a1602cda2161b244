/*
 * Parses JSON texts into Boost values and reads typed values out of them. A text first has its
 * lone surrogates replaced, then passes through a Boost parser whose ReadingHandler builds the
 * result on a value stack, from which parse releases it. The kinds' read functions check one
 * value's type and throw JsonReadError without a key; callers that know the key add it through
 * nestedIn, innermost first. A text that is not JSON gives FormatException instead, and
 * parseObjectRepairingEnd relies on that difference to decide when to repair.
 */
#include "core/json_read.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/value_stack.hpp>
#include <sodium.h>

#include "core/error_reporter_interface.h"
#include "core/format_exception.h"
#include "core/json_number.h"
#include "core/utf16.h"

namespace tessaly {
namespace {

// Joins two parts of a key path. "folders" and "[2].id" give "folders[2].id", while "a" and "b"
// give "a.b": an index attaches without a dot.
std::string joinKeys(std::string_view outer, std::string_view inner)
{
    if (inner.empty()) {
        return std::string(outer);
    }
    if (outer.empty()) {
        return std::string(inner);
    }
    std::string joined(outer);
    if (inner.front() != '[') {
        joined += '.';
    }
    joined += inner;
    return joined;
}

// A mismatch with an empty key leaves the name out; that is the text until nestedIn supplies a
// key.
std::string describe(std::string_view key, std::string_view expected, std::string_view actual,
                     bool missing)
{
    if (missing) {
        return "Missing key \"" + std::string(key) + "\": expected " + std::string(expected);
    }
    std::string text = "Type mismatch";
    if (!key.empty()) {
        text += " for \"" + std::string(key) + "\"";
    }
    return text + ": expected " + std::string(expected) + ", got " + std::string(actual);
}

// The key is empty because a kind sees only the value, not where it came from.
[[noreturn]] void mismatchActual(std::string_view expected, std::string_view actual)
{
    throw JsonReadError::typeMismatch({}, expected, actual);
}

[[noreturn]] void mismatch(std::string_view expected, const boost::json::value& actual)
{
    mismatchActual(expected, json::typeName(actual));
}

// Arrays and objects nested deeper than this are a parse error, which parse turns into
// FormatException. Boost's own default is 32.
constexpr std::size_t kMaxDepth = 256;

boost::json::parse_options parseOptions()
{
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    return options;
}

// The UTF-16 unit of the "\uXXXX" escape at `at`, or -1 when there is none.
int escapedUnitAt(std::string_view text, std::size_t at)
{
    // The length check comes first, so `at` may equal the text's size, as it does when the caller
    // looks for a second escape after one that ends the text.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

// The -1 of escapedUnitAt lies outside both ranges, so what is not an escape is neither half.
bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A copy of a text that may hold secrets (a decrypted log), wiped when it goes.
struct TextCopy {
    // Empty means that nothing had to be replaced and no copy was made.
    std::string text;
    TextCopy() = default;
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;
    // Unlike a plain fill just before destruction, sodium_memzero is not optimized away.
    ~TextCopy() { sodium_memzero(text.data(), text.size()); }
};

// The characters to hand the parser, as many as the text's: the text itself, or a copy without
// lone surrogates.
const char* readableChars(std::string_view text, TextCopy& copy)
{
    json::withoutLoneSurrogates(text, copy.text);
    // A copy is never empty once made, since it holds at least the six characters of one escape.
    return copy.text.empty() ? text.data() : copy.text.data();
}

// Builds a value as Boost's own parser does, but reads real numbers exactly (exactNumber), and a
// number too large for a double as null, counted.
class ReadingHandler {
public:
    // basic_parser takes its size limits from these members of its handler.
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    using ErrorCode = boost::json::error_code;
    using View = boost::json::string_view;

    boost::json::value_stack st;
    // Counts the numbers stored as null, so that parse can report them once, after the text is
    // accepted.
    std::size_t overflowed = 0;

    bool on_document_begin(ErrorCode&) { return true; }
    bool on_document_end(ErrorCode&) { return true; }
    bool on_object_begin(ErrorCode&) { return true; }
    // The n entries already lie on the stack and are gathered into one value here, which is why
    // the begin callbacks have nothing to do.
    bool on_object_end(std::size_t n, ErrorCode&) { return st.push_object(n), true; }
    bool on_array_begin(ErrorCode&) { return true; }
    bool on_array_end(std::size_t n, ErrorCode&) { return st.push_array(n), true; }
    // Parts of a key or string gather on the stack until push_key or push_string completes them
    // with the last part.
    bool on_key_part(View s, std::size_t, ErrorCode&) { return st.push_chars(s), true; }
    bool on_key(View s, std::size_t, ErrorCode&) { return st.push_key(s), true; }
    bool on_string_part(View s, std::size_t, ErrorCode&) { return st.push_chars(s), true; }
    bool on_string(View s, std::size_t, ErrorCode&) { return st.push_string(s), true; }
    bool on_number_part(View s, ErrorCode&) { return m_number.append(s.data(), s.size()), true; }
    // Integers arrive already converted. Any parts kept by on_number_part are dropped, or they
    // would run into the text of the next real number.
    bool on_int64(std::int64_t i, View, ErrorCode&) { return m_number.clear(), st.push_int64(i), true; }
    bool on_uint64(std::uint64_t u, View, ErrorCode&) { return m_number.clear(), st.push_uint64(u), true; }
    bool on_bool(bool b, ErrorCode&) { return st.push_bool(b), true; }
    bool on_null(ErrorCode&) { return st.push_null(), true; }
    bool on_comment_part(View, ErrorCode&) { return true; }
    bool on_comment(View, ErrorCode&) { return true; }

    bool on_double(double parsed, View s, ErrorCode&)
    {
        // `s` is only the last part of the number; earlier parts are already in m_number, and
        // exactNumber needs the whole text.
        m_number.append(s.data(), s.size());
        const double number = json::exactNumber(m_number, parsed);
        m_number.clear();
        // For 1e999 exactNumber falls back to the parser's infinite reading, so null is stored in
        // its place.
        if (std::isfinite(number)) {
            st.push_double(number);
        } else {
            st.push_null();
            ++overflowed;
        }
        return true;
    }

private:
    std::string m_number;  // the number's text, when it came in parts
};

using ReadingParser = boost::json::basic_parser<ReadingHandler>;

// Parses as much of the text as makes one value, leaving the value in the parser's handler.
std::size_t parseSome(ReadingParser& parser, std::string_view text, boost::system::error_code& error)
{
    // The copy can go when this returns, because the stack keeps its own characters and the built
    // value does not point into the text.
    TextCopy copy;
    // A value_stack must be reset before the first push.
    parser.handler().st.reset();
    // The false says that no more text follows, so an unfinished value such as "[1,2" is an error.
    // After one complete value the parser stops and returns the count of characters used.
    return parser.write_some(false, readableChars(text, copy), text.size(), error);
}

void reportOverflowedNumbers() noexcept
{
    // Making the exception can throw too, and this function is noexcept, so that happens inside
    // the try.
    try {
        errorReporter().reportException(
            std::make_exception_ptr(FormatException("A number too large for a double read as null")),
            "json.parse");
    } catch (...) {
        // A failed report must not cost the text.
    }
}

// The length of the longest start of `text` that is one JSON text (a value and the blanks
// after it), or 0. Deterministic parsing makes it the point where a parser of the whole text
// completes its value, so one pass finds it.
std::size_t longestParsingStart(std::string_view text)
{
    ReadingParser parser(parseOptions());
    boost::system::error_code error;
    const std::size_t used = parseSome(parser, text, error);
    // {"a":1} followed by NUL bytes gives 7. A text cut inside its value, such as {"a":1 without
    // the brace, is an error and gives 0.
    return error ? 0 : used;
}

}  // namespace

// m_reason stays `other`, which tells nestedIn to keep this message as it is.
JsonReadError::JsonReadError(const std::string& message, std::string key, std::string className)
    : std::runtime_error(message), m_key(std::move(key)), m_className(std::move(className))
{
}

// The base class is initialized before the members, so describe sees the strings before they are
// moved from.
JsonReadError::JsonReadError(Reason reason, std::string key, std::string expected,
                             std::string actual)
    : std::runtime_error(describe(key, expected, actual, reason == Reason::missing)),
      m_reason(reason),
      m_key(std::move(key)),
      m_expected(std::move(expected)),
      m_actual(std::move(actual))
{
}

JsonReadError JsonReadError::missingKey(std::string key, std::string_view expected)
{
    return JsonReadError(Reason::missing, std::move(key), std::string(expected), {});
}

JsonReadError JsonReadError::typeMismatch(std::string key, std::string_view expected,
                                          std::string_view actual)
{
    return JsonReadError(Reason::mismatch, std::move(key), std::string(expected),
                         std::string(actual));
}

// Makes a new error, since the text of a runtime_error is fixed when it is built. An error for
// "id" passed through "[2]" and then "folders" ends up naming "folders[2].id".
JsonReadError JsonReadError::nestedIn(std::string_view outer) const
{
    std::string key = joinKeys(outer, m_key);
    if (m_reason == Reason::other) {
        return JsonReadError(what(), std::move(key), m_className);
    }
    JsonReadError nested(m_reason, std::move(key), m_expected, m_actual);
    // The private constructor takes no class name, so it is carried over by hand.
    nested.m_className = m_className;
    return nested;
}

namespace json {

// Escapes only occur inside strings, where every backslash starts one.
void withoutLoneSurrogates(std::string_view text, std::string& fixed)
{
    // When no backslash is left, find gives npos, which is beyond the size and ends the loop; a
    // start past the end does the same.
    for (std::size_t i = text.find('\\'); i < text.size(); i = text.find('\\', i)) {
        const int unit = escapedUnitAt(text, i);
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnitAt(text, i + 6))) {
            i += 12;
            continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            if (fixed.empty()) {
                fixed = text;
            }
            // Six characters replace six, so `i`, found in `text`, is also the right place in
            // `fixed`, even after earlier replacements.
            fixed.replace(i, 6, "\\ufffd");
        }
        // Any other escape is skipped as two characters. In a doubled backslash followed by
        // "ud800", this keeps the second backslash from being read as the start of an escape.
        i += unit < 0 ? 2 : 6;
    }
}

double exactNumber(std::string_view text, double parsed) noexcept
{
    // Boost 1.81 can be one unit off, so that a number written and read again would change.
    double number = parsed;
    // On a range error from_chars leaves `number` unchanged and sets `error`.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // What underflows is Boost's zero or denormal; what overflows, infinite.
    return error == std::errc() ? number : parsed;
}

std::string_view typeName(const boost::json::value& value) noexcept
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "boolean";
    // Which of the two integer kinds holds a number is a matter of its size, so both have one
    // name.
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return "integer";
    case boost::json::kind::double_:
        return "real number";
    case boost::json::kind::string:
        return "string";
    case boost::json::kind::array:
        return "array";
    case boost::json::kind::object:
        return "object";
    }
    return "value";
}

boost::json::value parse(std::string_view text)
{
    ReadingParser parser(parseOptions());
    boost::system::error_code error;
    const std::size_t used = parseSome(parser, text, error);
    // For "1 2" the parser stops after the first value without an error, and this check alone
    // refuses the rest.
    if (!error && used < text.size()) {
        error = boost::json::error::extra_data;
    }
    if (error) {
        throw FormatException("Invalid JSON: " + error.message() + " at offset " +
                              std::to_string(used));
    }
    // Comes after the error check, so a refused text reports nothing, and one report covers
    // however many numbers overflowed.
    if (parser.handler().overflowed > 0) {
        reportOverflowedNumbers();
    }
    // release needs exactly one finished value on the stack, which the checks above have made sure
    // of.
    return parser.handler().st.release();
}

boost::json::object parseObject(std::string_view text)
{
    boost::json::value value = parse(text);
    if (!value.is_object()) {
        mismatch(Object::expected, value);
    }
    return std::move(value.get_object());
}

std::optional<boost::json::object> parseObjectRepairingEnd(std::string_view text,
                                                           const std::function<void()>& onRepair)
{
    // Even "{}" counts as nothing here and gives nullopt.
    if (utf16Length(text) <= 2) {
        return std::nullopt;
    }
    try {
        // JSON that is not an object raises JsonReadError, which is not caught below: it reaches
        // the caller without a repair.
        return parseObject(text);
    } catch (const FormatException&) {
        if (onRepair) {
            onRepair();
        }
    }
    const std::string_view kept = text.substr(0, longestParsingStart(text));
    // Also covers a kept length of 0, when no start of the text parses.
    if (utf16Length(kept) <= 2) {
        return std::nullopt;
    }
    // The kept start may still be no object: "123 x" leaves "123 ", which raises JsonReadError.
    return parseObject(kept);
}

std::string Text::read(const boost::json::value& value)
{
    return std::string(TextView::read(value));
}

std::string_view TextView::read(const boost::json::value& value)
{
    if (!value.is_string()) {
        mismatch(expected, value);
    }
    const boost::json::string& text = value.get_string();
    return {text.data(), text.size()};
}

bool Boolean::read(const boost::json::value& value)
{
    // Nothing is converted: 0, 1 and "true" are refused.
    if (!value.is_bool()) {
        mismatch(expected, value);
    }
    return value.get_bool();
}

std::int64_t Integer::read(const boost::json::value& value)
{
    if (value.is_int64()) {
        return value.get_int64();
    }
    if (value.is_uint64()) {
        // Boost's parser uses uint64 only for integers above the int64 maximum, such as
        // 9223372036854775808, which is refused here. A smaller one can come from a value built in
        // code.
        if (value.get_uint64() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            mismatchActual(expected, "integer out of range");
        }
        return static_cast<std::int64_t>(value.get_uint64());
    }
    mismatch(expected, value);
}

std::int64_t TruncatedInteger::read(const boost::json::value& value)
{
    if (value.is_double()) {
        const double number = std::trunc(value.get_double());
        // 2^63 is exact as a double; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // The lower bound is included because -2^63 fits an int64. Written as a negation, the test
        // also refuses NaN, for which both comparisons are false.
        if (!(number >= -limit && number < limit)) {
            mismatchActual(expected, "number out of range");
        }
        return static_cast<std::int64_t>(number);
    }
    // Integers do not pass through a double, so those beyond 2^53 stay exact.
    if (value.is_int64() || value.is_uint64()) {
        return Integer::read(value);
    }
    mismatch(expected, value);
}

double Number::read(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::double_:
        return value.get_double();
    case boost::json::kind::int64:
        // Beyond 2^53 this may round: 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(value.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(value.get_uint64());
    default:
        mismatch(expected, value);
    }
}

// The reference points into `value` and lasts only as long as it does.
const boost::json::object& Object::read(const boost::json::value& value)
{
    if (!value.is_object()) {
        mismatch(expected, value);
    }
    return value.get_object();
}

const boost::json::array& Array::read(const boost::json::value& value)
{
    if (!value.is_array()) {
        mismatch(expected, value);
    }
    return value.get_array();
}

DateTime Date::read(const boost::json::value& value)
{
    if (!value.is_string()) {
        mismatch(expected, value);
    }
    const boost::json::string& text = value.get_string();
    // readNamed adds keys to JsonReadError only, so a FormatException from here reaches the caller
    // without one.
    return DateTime::parse(std::string_view(text.data(), text.size()));
}

namespace detail {

// joinKeys recognizes an index by its leading '[', so the bracket must come first.
std::string indexKey(std::size_t index) { return "[" + std::to_string(index) + "]"; }

}  // namespace detail
}  // namespace json
}  // namespace tessaly
