#include "support/local_organisation_server.h"

#include <stdexcept>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tessaly::testing {

boost::json::value LocalOrganisationServer::control(const std::string& method, const std::string& name,
                                                    const boost::json::object& body) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(baseUrl() + "/__test__/" + name)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QBuffer data;
    data.setData(QByteArray::fromStdString(boost::json::serialize(body)));
    QNetworkReply* reply = manager.sendCustomRequest(request, QByteArray::fromStdString(method), &data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const std::string text = reply->readAll().toStdString();
    if (status < 200 || status > 299) {
        throw std::runtime_error("organisation server control " + name + " answered " + std::to_string(status) +
                                 ": " + text);
    }
    return text.empty() ? boost::json::value() : boost::json::parse(text);
}

std::string LocalOrganisationServer::lastMail(const std::string& email, const std::string& kind) const
{
    std::string code;
    const boost::json::value outbox = control("GET", "outbox");
    for (const boost::json::value& mail : outbox.at("mails").as_array()) {
        if (mail.at("email").as_string() == email && mail.at("kind").as_string() == kind) {
            code = mail.at("code").as_string().c_str();
        }
    }
    if (code.empty()) throw std::runtime_error("no " + kind + " mail to " + email);
    return code;
}

}  // namespace tessaly::testing
