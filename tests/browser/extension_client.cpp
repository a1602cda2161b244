#include "browser/extension_client.h"

#include <stdexcept>
#include <vector>

#include <QNetworkRequest>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <QTcpSocket>
#include <QUrl>
#include <sodium.h>

#include "core/json_read.h"
#include "core/json_write.h"
#include "support/run_task.h"

namespace tessaly::testing {

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

ExtensionClient::ExtensionClient(int port, const std::string& path, std::optional<std::string> origin)
    : m_socket(origin ? QString::fromStdString(*origin) : QString())
{
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { m_frames.push_back(text); });
    QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
    QNetworkRequest request(QUrl(QString("ws://127.0.0.1:%1/").arg(port) + QString::fromStdString(path)));
    m_socket.open(request);
    spinUntil([this] { return isConnected() || m_closed || m_socket.state() == QAbstractSocket::UnconnectedState; });

    Bytes publicKey(crypto_box_PUBLICKEYBYTES);
    Bytes privateKey(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(publicKey.data(), privateKey.data());
    m_publicKey = base64Encode(publicKey);
    m_privateKey = base64Encode(privateKey);
}

ExtensionClient::~ExtensionClient()
{
    m_socket.abort();
}

void ExtensionClient::send(const boost::json::object& frame)
{
    sendText(json::serialize(frame));
}

void ExtensionClient::sendText(const std::string& text)
{
    m_socket.sendTextMessage(QString::fromStdString(text));
}

void ExtensionClient::sendBinary(const QByteArray& bytes)
{
    m_socket.sendBinaryMessage(bytes);
}

QString ExtensionClient::takeFrame()
{
    spinUntil([this] { return !m_frames.empty(); });
    QString text = std::move(m_frames.front());
    m_frames.pop_front();
    return text;
}

boost::json::object ExtensionClient::nextFrame()
{
    const QByteArray text = takeFrame().toUtf8();
    return json::parseObject(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

boost::json::object ExtensionClient::nextResponse(const Bytes& key)
{
    // A few fields around one long text, which is opened where the parser left it.
    boost::json::value frame;
    {
        const QByteArray text = takeFrame().toUtf8();
        frame = boost::json::parse(boost::json::string_view(text.constData(), text.size()));
    }
    boost::json::string& sealed = frame.as_object().at("encryptedResponse").as_string();
    const auto opened = decryptInPlace(std::span<char>(sealed.data(), sealed.size()), key);
    if (!opened) throw std::runtime_error("the answer does not open with the session key");
    // Tens of thousands of small values: one arena, freed at once.
    const auto storage = boost::json::make_shared_resource<boost::json::monotonic_resource>(2 * opened->size());
    return std::move(boost::json::parse(boost::json::string_view(opened->data(), opened->size()), storage).as_object());
}

std::pair<int, std::string> ExtensionClient::waitForClose()
{
    spinUntil([this] { return m_closed; });
    return {static_cast<int>(m_socket.closeCode()), m_socket.closeReason().toStdString()};
}

Bytes ExtensionClient::openProtectedChannelSecret(const std::string& secret, const std::string& code) const
{
    const Bytes sealed = base64Decode(secret);
    const Bytes publicKey = base64Decode(m_publicKey);
    const Bytes privateKey = base64Decode(m_privateKey);
    std::string inner(sealed.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(inner.data()), sealed.data(), sealed.size(),
                             publicKey.data(), privateKey.data()) != 0) {
        throw std::runtime_error("the secret is not sealed to this extension");
    }
    // formatP003-argon2id13-<ops>-<mem>-<salt>-<challenge>-<tag>-<nonce>-<ciphertext>
    const std::vector<std::string> fields = split(inner, '-');
    if (fields.size() != 9 || fields[0] != "formatP003" || fields[1] != "argon2id13") {
        throw std::runtime_error("not a formatP003 text");
    }
    const Bytes salt = base64Decode(fields[4]);
    const Bytes nonce = base64Decode(fields[7]);
    const Bytes cipher = base64Decode(fields[8]);
    Bytes derived(64);
    if (crypto_pwhash(derived.data(), derived.size(), code.data(), code.size(), salt.data(),
                      std::stoull(fields[2]), std::stoull(fields[3]), crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("crypto_pwhash failed");
    }
    Bytes key(cipher.size() - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(key.data(), cipher.data(), cipher.size(), nonce.data(), derived.data()) != 0) {
        throw std::runtime_error("wrong code");
    }
    return key;
}

std::string ExtensionClient::encrypt(const std::string& message, const Bytes& key)
{
    Bytes nonce(crypto_secretbox_NONCEBYTES);
    randombytes_buf(nonce.data(), nonce.size());
    Bytes cipher(message.size() + crypto_secretbox_MACBYTES);
    crypto_secretbox_easy(cipher.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                          nonce.data(), key.data());
    return "formatK002-" + base64Encode(nonce) + "-" + base64Encode(cipher);
}

std::optional<std::string> ExtensionClient::decrypt(std::string text, const Bytes& key)
{
    const auto opened = decryptInPlace(text, key);
    if (!opened) return std::nullopt;
    text.resize(opened->size());
    return text;
}

std::optional<std::span<char>> ExtensionClient::decryptInPlace(std::span<char> text, const Bytes& key)
{
    // formatK002-<nonce>-<ciphertext>
    constexpr std::string_view kPrefix = "formatK002-";
    const std::string_view whole(text.data(), text.size());
    if (!whole.starts_with(kPrefix)) return std::nullopt;
    const std::size_t nonceEnd = whole.find('-', kPrefix.size());
    if (nonceEnd == std::string_view::npos || whole.find('-', nonceEnd + 1) != std::string_view::npos) return std::nullopt;
    const Bytes nonce = base64Decode(whole.substr(kPrefix.size(), nonceEnd - kPrefix.size()));
    if (nonce.size() != crypto_secretbox_NONCEBYTES) return std::nullopt;
    const std::span<char> sealedText = text.subspan(nonceEnd + 1);
    const std::size_t sealedSize = base64DecodeInPlace(sealedText);
    if (sealedSize < crypto_secretbox_MACBYTES) return std::nullopt;
    // libsodium opens overlapping buffers: the opened text goes to the start of the span.
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    if (crypto_secretbox_open_easy(bytes, reinterpret_cast<const unsigned char*>(sealedText.data()), sealedSize,
                                   nonce.data(), key.data()) != 0) {
        return std::nullopt;
    }
    return text.first(sealedSize - crypto_secretbox_MACBYTES);
}

boost::json::object ExtensionClient::requestFrame(const std::string& sessionId, std::int64_t requestId,
                                                  const boost::json::object& request, const Bytes& key)
{
    boost::json::object frame;
    frame["sessionId"] = sessionId;
    frame["requestId"] = requestId;
    frame["encryptedRequest"] = encrypt(json::serialize(request), key);
    return frame;
}

std::string rawHttpExchange(int port, const std::string& request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    socket.write(request.data(), static_cast<qint64>(request.size()));
    std::string answer;
    spinUntil([&] {
        answer += socket.readAll().toStdString();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    answer += socket.readAll().toStdString();
    return answer;
}

}  // namespace tessaly::testing
