#pragma once
// The requests of the calendar sync (WebDAV and CalDAV over HTTP), sent with
// Qt's network access on the thread that runs the event loop: a request is
// awaited by a coroutine (SyncTask.h) and nothing blocks meanwhile.
//
// The user name and password go with every request (Basic), and only where
// they cannot be read on the way: https (whose certificates Qt checks, and a
// certificate that does not check is a failure, never ignored), or plain http
// to this machine (a loopback address). A redirect is followed only to the
// same server and scheme.

#include "sync/SyncTask.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct DavRequest {
    QByteArray method;
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct DavResponse {
    int status = 0;          // HTTP status; 0 when no answer came
    bool networkFailed = false; // no HTTP answer: no connection, no such host, a bad certificate, a timeout
    std::string errorText;   // what the network layer said, for networkFailed
    QByteArray body;
    QByteArray etag;         // the ETag header, as sent
    bool ok() const { return status >= 200 && status < 300; }
};

// Why url may not carry a password (empty when it may): not http or https, no
// host, or http to another machine.
std::string DavUrlProblem(const QUrl& url);

class DavClient;

// The awaitable of one request.
class DavCall {
public:
    DavCall(DavClient* client, QNetworkReply* reply) : m_client(client), m_reply(reply) {}
    DavCall(DavCall&& o) noexcept;
    DavCall(const DavCall&) = delete;
    ~DavCall();
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> h);
    DavResponse await_resume();

private:
    DavClient* m_client;
    QPointer<QNetworkReply> m_reply;
};

// The awaitable of many requests, a few at a time; the answers in the order of the requests.
class DavBatch {
public:
    struct State;
    DavBatch(DavClient* client, std::vector<DavRequest> requests, int inFlight);
    DavBatch(DavBatch&&) noexcept = default;
    ~DavBatch();
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> h);
    std::vector<DavResponse> await_resume();

private:
    std::shared_ptr<State> m_state;
};

class DavClient {
public:
    DavClient(const std::string& user, const std::string& password);
    ~DavClient();

    DavCall send(const DavRequest& request);
    DavBatch sendAll(std::vector<DavRequest> requests, int inFlight = 4);

    // Requests sent so far.
    int requests() const { return m_requests; }
    // Seconds without progress before a request fails.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    QNetworkReply* start(const DavRequest& request);
    static DavResponse Read(QNetworkReply* reply);

private:
    QNetworkAccessManager m_nam;
    QByteArray m_authorization;
    int m_requests = 0;
    int m_timeoutMs = 60000;
};

// A PROPFIND / REPORT with an XML body and a Depth.
DavRequest DavXmlRequest(const char* method, const QUrl& url, int depth, const QByteArray& body);
