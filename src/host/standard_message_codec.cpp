/*
 * Turns channel values into tagged bytes and back. A single Writer template does the encoding over
 * three sinks: one appends to a buffer, one fills a fixed span and one only counts, so the size
 * pass and the write pass run the same code and agree. Each sink reports its position from the
 * start of the message, because padding depends on it. Reader advances the caller's own position,
 * checks lengths against the bytes left before it uses them, and throws CodecException on bad
 * input, with the position left wherever reading stopped.
 */
#include "host/standard_message_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Numbers and numeric lists are copied between memory and message as they are, so on a big-endian
// machine their bytes would come out reversed.
static_assert(std::endian::native == std::endian::little, "the codec writes host byte order");

// These values go into the message itself, so changing one breaks the exchange with the other end.
// A tag not listed here, such as 5, is read as corrupted.
enum Type : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

// Where the writer puts its bytes: a message, or only a count of them (the size pass that lets a
// message be made at its final size, without the copies of a growing buffer).
class MessageSink {
public:
    explicit MessageSink(Bytes& out) : m_out(out) {}
    std::size_t size() const { return m_out.size(); }
    void byte(std::uint8_t b) { m_out.push_back(b); }
    void bytes(const std::uint8_t* p, std::size_t n) { m_out.insert(m_out.end(), p, p + n); }

private:
    Bytes& m_out;
};

class SpanSink {
public:
    SpanSink(std::span<std::uint8_t> out, std::size_t position) : m_out(out), m_position(position) {}
    std::size_t size() const { return m_position; }
    void byte(std::uint8_t b) { bytes(&b, 1); }
    void bytes(const std::uint8_t* p, std::size_t n)
    {
        // The position is compared first because the subtraction would wrap if it lay past the
        // end. Comparing n with the room left also avoids an overflowing sum: with 10 bytes and
        // position 8, n = 3 is more than 2 and throws.
        if (m_position > m_out.size() || n > m_out.size() - m_position)
            throw CodecException("Value larger than its message");
        // Empty data may come with a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) std::memcpy(m_out.data() + m_position, p, n);
        m_position += n;
    }

private:
    std::span<std::uint8_t> m_out;
    std::size_t m_position;
};

class CountingSink {
public:
    // Starts at the value's place in the message, not at zero, so that align counts the same
    // padding as the real write will add.
    explicit CountingSink(std::size_t position) : m_size(position) {}
    std::size_t size() const { return m_size; }
    void byte(std::uint8_t) { ++m_size; }
    void bytes(const std::uint8_t*, std::size_t n) { m_size += n; }

private:
    std::size_t m_size;
};

template <typename Sink>
class Writer {
public:
    explicit Writer(Sink& out) : m_out(out) {}

    void byte(std::uint8_t b) { m_out.byte(b); }

    template <typename T>
    void raw(const T& value)
    {
        m_out.bytes(reinterpret_cast<const std::uint8_t*>(&value), sizeof(T));
    }

    void bytes(const void* data, std::size_t size) { m_out.bytes(static_cast<const std::uint8_t*>(data), size); }

    // 254 and 255 are markers for a longer size, so they cannot stand for themselves in one byte.
    // In hex, 253 becomes fd, 254 becomes fe fe 00, and 65536 becomes ff 00 00 01 00.
    void size(std::size_t n)
    {
        if (n < 254) {
            byte(static_cast<std::uint8_t>(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw(static_cast<std::uint16_t>(n));
        } else {
            if (n > std::numeric_limits<std::uint32_t>::max())
                throw CodecException("Value too large for the standard codec");
            byte(255);
            raw(static_cast<std::uint32_t>(n));
        }
    }

    void align(std::size_t alignment)
    {
        while (m_out.size() % alignment != 0) byte(0);
    }

    // The padding comes after the count, and is written for an empty list too; the reader follows
    // the same order. Two int32 values at the start of a message take a tag, a count, two zero
    // bytes and eight data bytes, 12 in all.
    template <typename T>
    void numericList(Type type, const std::vector<T>& list)
    {
        byte(type);
        size(list.size());
        align(sizeof(T));
        if (!list.empty()) bytes(list.data(), list.size() * sizeof(T));
    }

    void value(const ChannelValue& value)
    {
        // The alternative held by the variant picks the write overload; those for lists and maps
        // call back here for their items, so nesting is handled by recursion.
        std::visit([this](const auto& v) { write(v); }, value.variant());
    }

private:
    void write(std::monostate) { byte(kNull); }
    void write(bool v) { byte(v ? kTrue : kFalse); }
    void write(std::int32_t v)
    {
        byte(kInt32);
        raw(v);
    }
    void write(std::int64_t v)
    {
        // The width is lost on the way: an int64 holding 5 is read back as an int32, so whoever
        // decodes it must accept both alternatives.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            write(static_cast<std::int32_t>(v));
            return;
        }
        byte(kInt64);
        raw(v);
    }
    void write(double v)
    {
        byte(kFloat64);
        align(8);
        raw(v);
    }
    void write(const std::string& v)
    {
        byte(kString);
        size(v.size());
        bytes(v.data(), v.size());
    }
    void write(const Bytes& v)
    {
        byte(kUint8List);
        size(v.size());
        bytes(v.data(), v.size());
    }
    void write(const std::vector<std::int32_t>& v) { numericList(kInt32List, v); }
    void write(const std::vector<std::int64_t>& v) { numericList(kInt64List, v); }
    void write(const std::vector<double>& v) { numericList(kFloat64List, v); }
    void write(const std::vector<float>& v) { numericList(kFloat32List, v); }
    void write(const ChannelList& v)
    {
        byte(kList);
        size(v.size());
        for (const auto& item : v) value(item);
    }
    void write(const ChannelMap& v)
    {
        byte(kMap);
        size(v.size());
        for (const auto& [key, item] : v) {
            value(key);
            value(item);
        }
    }

    Sink& m_out;
};

class Reader {
public:
    // The position is held by reference, so the caller sees how far reading got and can go on with
    // the next value from there.
    Reader(std::span<const std::uint8_t> in, std::size_t& position) : m_in(in), m_pos(position) {}

    std::uint8_t byte()
    {
        need(1);
        return m_in[m_pos++];
    }

    template <typename T>
    T raw()
    {
        need(sizeof(T));
        T value;
        std::memcpy(&value, m_in.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }

    std::size_t size()
    {
        const std::uint8_t first = byte();
        if (first < 254) return first;
        if (first == 254) return raw<std::uint16_t>();
        return raw<std::uint32_t>();
    }

    void align(std::size_t alignment)
    {
        const std::size_t mod = m_pos % alignment;
        if (mod != 0) {
            need(alignment - mod);
            m_pos += alignment - mod;
        }
    }

    template <typename T>
    std::vector<T> numericList()
    {
        const std::size_t count = size();
        align(sizeof(T));
        // Checked before the vector is made, so a false count cannot cause a huge allocation.
        // Dividing avoids an overflowing product: with 8 bytes left, 3 int32 values are more than
        // 8 / 4 = 2 and are refused.
        if (count > remaining() / sizeof(T)) corrupted();
        std::vector<T> list(count);
        if (count > 0) std::memcpy(list.data(), m_in.data() + m_pos, count * sizeof(T));
        m_pos += count * sizeof(T);
        return list;
    }

    ChannelValue value()
    {
        switch (byte()) {
        case kNull:
            return {};
        case kTrue:
            return true;
        case kFalse:
            return false;
        case kInt32:
            return raw<std::int32_t>();
        case kInt64:
            return raw<std::int64_t>();
        case kFloat64:
            align(8);
            return raw<double>();
        case kString: {
            const std::size_t n = size();
            need(n);
            std::string text(reinterpret_cast<const char*>(m_in.data() + m_pos), n);
            m_pos += n;
            return text;
        }
        case kUint8List: {
            const std::size_t n = size();
            need(n);
            Bytes bytes(m_in.begin() + static_cast<std::ptrdiff_t>(m_pos),
                        m_in.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
            m_pos += n;
            return bytes;
        }
        case kInt32List:
            return numericList<std::int32_t>();
        case kInt64List:
            return numericList<std::int64_t>();
        case kFloat64List:
            return numericList<double>();
        case kFloat32List:
            return numericList<float>();
        case kList: {
            const std::size_t n = size();
            // An item takes at least its type byte, so a count above the bytes left cannot be true
            // and is refused before reserve.
            if (n > remaining()) corrupted();
            const Nested nested(m_depth);
            ChannelList list;
            list.reserve(n);
            for (std::size_t i = 0; i < n; ++i) list.push_back(value());
            return list;
        }
        case kMap: {
            const std::size_t n = size();
            // An entry takes at least two bytes, one for the key and one for the value: with 5
            // bytes left, at most 2 entries are accepted.
            if (n > remaining() / 2) corrupted();
            const Nested nested(m_depth);
            std::vector<ChannelMap::Entry> entries;
            entries.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                // Read in a statement of its own: the order in which call arguments are evaluated
                // is not fixed, and the key must be taken from the message before its value.
                ChannelValue key = value();
                entries.emplace_back(std::move(key), value());
            }
            return ChannelMap::fromEntries(std::move(entries));
        }
        default:
            corrupted();
        }
    }

private:
    // Lists and maps deeper than this are refused before they can exhaust the stack; no message
    // of the app comes near it.
    static constexpr int kMaxDepth = 256;

    // Counts one level of nesting for as long as its scope lasts, so lists and maps side by side
    // do not add up, only those inside each other.
    struct Nested {
        explicit Nested(int& depth) : m_depth(depth)
        {
            // Level 256 is still accepted and 257 throws. The destructor does not run after that
            // throw, so the depth stays raised, which does not matter as readValue makes a new
            // Reader for each call.
            if (++m_depth > kMaxDepth) corrupted();
        }
        ~Nested() { --m_depth; }
        int& m_depth;
    };

    // The position must not lie past the end, or this would wrap to a huge number. The reading
    // methods keep to that by checking before they move; a caller must also start within the
    // message.
    std::size_t remaining() const { return m_in.size() - m_pos; }

    void need(std::size_t n) const
    {
        if (n > remaining()) corrupted();
    }

    [[noreturn]] static void corrupted() { throw CodecException("Message corrupted"); }

    std::span<const std::uint8_t> m_in;
    std::size_t& m_pos;
    int m_depth = 0;
};

}  // namespace

Bytes StandardMessageCodec::encode(const ChannelValue& value)
{
    Bytes out;
    writeValue(out, value);
    return out;
}

ChannelValue StandardMessageCodec::decode(std::span<const std::uint8_t> message)
{
    std::size_t position = 0;
    ChannelValue value = readValue(message, position);
    if (position != message.size()) throw CodecException("Message corrupted");
    return value;
}

std::size_t StandardMessageCodec::encodedSize(const ChannelValue& value, std::size_t position)
{
    CountingSink counted(position);
    // The result depends on the position: a double takes 16 bytes at position 0 (tag, 7 of
    // padding, 8 of data) but only 9 at position 7, where the data falls on 8 without padding.
    Writer(counted).value(value);
    return counted.size() - position;
}

void StandardMessageCodec::writeValue(Bytes& message, const ChannelValue& value)
{
    // Made room for once: a message may carry a whole upload, and a buffer that grows by doubling
    // holds twice that while it copies itself.
    const std::size_t size = encodedSize(value, message.size());
    if (message.capacity() - message.size() < size) message.reserve(message.size() + size);
    MessageSink sink(message);
    Writer(sink).value(value);
}

void StandardMessageCodec::writeValue(std::span<std::uint8_t> message, std::size_t& position, const ChannelValue& value)
{
    SpanSink sink(message, position);
    Writer(sink).value(value);
    // Reached only when the whole value was written. After a throw the caller's position is
    // unchanged, though part of the value may already be in the buffer.
    position = sink.size();
}

ChannelValue StandardMessageCodec::readValue(std::span<const std::uint8_t> message, std::size_t& position)
{
    return Reader(message, position).value();
}

}  // namespace tessaly
