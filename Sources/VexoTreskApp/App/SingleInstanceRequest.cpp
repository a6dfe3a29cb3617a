/*
 * Encodes and decodes the hand-off request as length-prefixed compact JSON with Qt's JSON classes.
 * encode checks the URL count, builds an object with "urls" and "activationToken", checks the
 * payload size and puts a 4-byte big-endian length in front. The server reads the length with
 * payloadLength and passes the payload to decode. decode accepts only an object with exactly those
 * two keys and string-only URLs.
 */
#include "VexoTreskApp/App/SingleInstanceRequest.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vexo::app {

std::optional<std::string> SingleInstanceRequest::encode() const
{
    if (urls.size() > kMaxURLs) {
        return std::nullopt;
    }
    QJsonArray list;
    for (const std::string& url : urls) {
        list.append(QString::fromStdString(url));
    }
    QJsonObject object;
    object.insert(QStringLiteral("urls"), list);
    object.insert(QStringLiteral("activationToken"), QString::fromStdString(activationToken));
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The limit is checked on the serialized UTF-8 bytes, not on the character count.
    const auto length = static_cast<std::size_t>(payload.size());
    if (length > kMaxPayloadBytes) {
        return std::nullopt;
    }
    std::string framed;
    framed.reserve(kHeaderBytes + length);
    // Shifts 24, 16, 8 and 0 write the most significant byte first: a length of 300 gives 00 00 01
    // 2C.
    for (int shift = 24; shift >= 0; shift -= 8) {
        framed.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    framed.append(payload.constData(), length);
    return framed;
}

std::optional<std::size_t> SingleInstanceRequest::payloadLength(const char* header)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < kHeaderBytes; ++i) {
        // The unsigned char cast stops bytes of 0x80 or more from sign-extending; 00 10 00 01
        // gives 1048577, which is over the limit.
        length = (length << 8) | static_cast<unsigned char>(header[i]);
    }
    if (length > kMaxPayloadBytes) {
        return std::nullopt;
    }
    return length;
}

std::optional<SingleInstanceRequest> SingleInstanceRequest::decode(const std::string& payload)
{
    if (payload.size() > kMaxPayloadBytes) {
        return std::nullopt;
    }
    QJsonParseError error{};
    // fromRawData does not copy, which holds because payload outlives the document's parsing.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(payload.data(), static_cast<qsizetype>(payload.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue urls = object.value(QStringLiteral("urls"));
    const QJsonValue token = object.value(QStringLiteral("activationToken"));
    // With both keys checked, a size of 2 means no other key is present.
    if (object.size() != 2 || !urls.isArray() || !token.isString()) {
        return std::nullopt;
    }
    const QJsonArray list = urls.toArray();
    if (static_cast<std::size_t>(list.size()) > kMaxURLs) {
        return std::nullopt;
    }
    SingleInstanceRequest request;
    for (const QJsonValue& url : list) {
        if (!url.isString()) {
            return std::nullopt;
        }
        request.urls.push_back(url.toString().toStdString());
    }
    request.activationToken = token.toString().toStdString();
    return request;
}

} // namespace vexo::app
