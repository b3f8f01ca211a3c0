#include "server/basXMLSOAP.h"

#include "model/basLibrary.h"
#include "platform/RuntimeError.h"
#include "server/MessageText.h"
#include "server/ReplyElements.h"
#include "server/TavroSession.h"

namespace basXMLSOAP {

using kelvane::server::escapeValue;
using kelvane::server::kCRLF;
using kelvane::server::ReplyElement;
namespace replyelements = kelvane::server::replyelements;

namespace {

const QString kXMLDeclaration = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>");
const QString kDocumentType = QStringLiteral("<!DOCTYPE kelvanedocument>");

// The envelope around one operation of the authorization module.
QString envelope(const QString& operation, const QString& fields)
{
    return QStringLiteral("<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<SOAP:Header></SOAP:Header><SOAP:Body><m:")
        + operation + QStringLiteral(" xmlns:m=\"urn:soapserver/soap:AuthorizationModule\">") + fields
        + QStringLiteral("</m:") + operation + QStringLiteral("></SOAP:Body></SOAP:Envelope>");
}

QString field(const QString& name, const QString& value)
{
    return u'<' + name + u'>' + value + QStringLiteral("</") + name + u'>';
}

QString fileObjectFields(const QString& key, const QString& guid, const QString& lock)
{
    return field(QStringLiteral("Key"), escapeValue(key)) + field(QStringLiteral("FileObjectGUID"), escapeValue(guid))
        + field(QStringLiteral("Lock"), escapeValue(lock));
}

ReplyElement required(const std::optional<ReplyElement>& element)
{
    if (!element)
        kelvane::raiseError(kelvane::err::ObjectNotSet,
                            QStringLiteral("The knowledge server's reply lacks an element it should hold."));
    return *element;
}

enum class Result { None, LogonText, FileMarkup, FolderMarkup };

// The responses, in the order they are looked for, with where each keeps its result.
struct Response {
    QStringView element;
    Result result;
    QStringView resultPath; // below the response element
};
constexpr Response kResponses[] = {
    {u"m:ConnectResponse", Result::None, {}},
    {u"m:LogonResponse", Result::LogonText, u"LogonResult"},
    {u"m:GetFileObjectResponse", Result::FileMarkup, u"GetFileObjectResult/File"},
    {u"m:GetFolderObjectResponse", Result::FolderMarkup, u"GetFolderObjectResult/Folder"},
    {u"m:PutFileObjectResponse", Result::None, {}},
};

// A reply's response: the first of kResponses it holds, with the elements of its key,
// anonymous flag and result; all of them found in one pass over the reply.
struct ReadResponse {
    const Response* response = nullptr; // none: the reply holds no response
    std::optional<ReplyElement> key, anomynous, result;
};

ReadResponse readResponse(const replyelements::Reader& reader, QStringView text)
{
    // For each response: the response, its key, its anonymous flag and its result (the response
    // again when it carries none).
    constexpr std::size_t kPathsEach = 4;
    static const std::vector<QString> paths = [] {
        std::vector<QString> all;
        for (const Response& response : kResponses) {
            const QString element = QStringLiteral("SOAP:Envelope/SOAP:Body/") + response.element.toString();
            all.push_back(element);
            all.push_back(element + QStringLiteral("/Key"));
            all.push_back(element + QStringLiteral("/Anomynous"));
            all.push_back(response.resultPath.isEmpty() ? element : element + u'/' + response.resultPath.toString());
        }
        return all;
    }();
    static const std::vector<QStringView> views(paths.begin(), paths.end());
    const std::vector<std::optional<ReplyElement>> found = reader.selectEach(text, views);
    for (std::size_t i = 0; i < std::size(kResponses); ++i) {
        if (found[kPathsEach * i])
            return {&kResponses[i], found[kPathsEach * i + 1], found[kPathsEach * i + 2], found[kPathsEach * i + 3]};
    }
    return {};
}

// The result of the response; nothing when its key failed the check.
std::optional<QString> resultOf(TavroSession& session, const replyelements::Reader& reader, const ReadResponse& read)
{
    if (!read.response)
        return QString();
    // Texts are read as an XML reader gives them: the line breaks and blanks that lay the
    // reply out around a value are not part of it.
    const QString key = reader.trimmedText(required(read.key));
    const QString anomynous = reader.trimmedText(required(read.anomynous));
    if (!VerifyServerKey(session, key, anomynous))
        return std::nullopt;
    switch (read.response->result) {
    case Result::None:
        return QString();
    case Result::LogonText:
        return reader.trimmedText(required(read.result));
    case Result::FileMarkup: {
        const QStringView file = required(read.result).markup;
        QString document;
        document.reserve(kXMLDeclaration.size() + kDocumentType.size() + 2 * kCRLF.size() + file.size());
        return document.append(kXMLDeclaration).append(kCRLF).append(kDocumentType).append(kCRLF).append(file);
    }
    case Result::FolderMarkup:
        return required(read.result).markup.toString();
    }
    return QString();
}

} // namespace

QString BuildSoapConnect(const QString& guid)
{
    return envelope(QStringLiteral("Connect"), field(QStringLiteral("GUID"), escapeValue(guid)));
}

QString BuildSoapGetFileObject(const QString& key, const QString& guid, const QString& lock)
{
    return envelope(QStringLiteral("GetFileObject"), fileObjectFields(key, guid, lock));
}

QString BuildSoapPutFileObject(const QString& key, const QString& guid, QString& document, const QString& lock)
{
    document = basLibrary::ReplaceAll(document, kXMLDeclaration, QString());
    document = basLibrary::ReplaceAll(document, kDocumentType, QString());
    return envelope(QStringLiteral("PutFileObject"),
                    fileObjectFields(key, guid, lock) + field(QStringLiteral("FileObject"), document));
}

QString ParseSoapResponse(TavroSession& session, const QString& text, replyelements::ReadObserver* observer)
{
    const replyelements::Reader reader(observer);
    return resultOf(session, reader, readResponse(reader, text)).value_or(QString());
}

std::optional<QString> ReadSoapDocument(TavroSession& session, const QString& text)
{
    const replyelements::Reader reader;
    const ReadResponse read = readResponse(reader, text);
    std::optional<QString> result;
    try {
        result = resultOf(session, reader, read);
    } catch (const kelvane::RuntimeError& error) {
        if (error.Number() != kelvane::err::ObjectNotSet)
            throw;
        return std::nullopt;
    }
    if (!result)
        return QString(); // the key failed its check, which the user was told
    if (!read.response || read.response->result != Result::FileMarkup)
        return std::nullopt;
    return result;
}

bool VerifyServerKey(TavroSession& session, const QString& key, const QString& anomynous)
{
    if (anomynous.toUpper() == u"TRUE")
        return session.AcceptAnonymousKey(key);
    return session.VerifyReplyKey(key);
}

} // namespace basXMLSOAP
