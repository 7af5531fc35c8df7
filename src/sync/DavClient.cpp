/*
 * Carries the sync's WebDAV traffic over a Qt network access manager: it checks an address, sends
 * requests with Basic authorization, and turns each reply into a DavResponse. DavCall lets a
 * coroutine await one request. DavBatch sends many, keeping at most inFlight under way, and
 * resumes the coroutine once every one has answered, with the responses in the order of the
 * requests. Destroying either one aborts whatever is still running. Both rely on the event loop
 * delivering the replies' finished signals.
 */
#include "sync/DavClient.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

std::string DavUrlProblem(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return "\"" + url.toString().toStdString() + "\" is no server address (http://... or https://...)";
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme != QLatin1String("http"))
        return "\"" + url.toString().toStdString() + "\" is no server address (http://... or https://...)";
    const QString host = url.host();
    QHostAddress address;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        (address.setAddress(host) && address.isLoopback()))
        return {};
    return "plain http:// sends the password unprotected: only this machine (127.0.0.1, localhost) may be "
           "reached with it; use https://";
}

DavClient::DavClient(const std::string& user, const std::string& password)
{
    // Redirects are followed only within the same scheme, host and port.
    m_nam.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // The header is built only when a user or a password is given. Its value is the base64 of
    // "user:password".
    if (!user.empty() || !password.empty())
        m_authorization = "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64();
}

DavClient::~DavClient() = default;

QNetworkReply* DavClient::start(const DavRequest& request)
{
    QNetworkRequest r(request.url);
    r.setTransferTimeout(m_timeoutMs);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // No cookies, no cache: each answer is the server's word now.
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Authorization is attached only to addresses DavUrlProblem accepts, so a plain http address
    // on another machine never receives the password.
    if (!m_authorization.isEmpty() && DavUrlProblem(request.url).empty())
        r.setRawHeader("Authorization", m_authorization);
    // These are set after the defaults, and setRawHeader replaces a header of the same name, so
    // the request's own headers win.
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    // Counts every request started, including each one of a batch.
    ++m_requests;
    return m_nam.sendCustomRequest(r, request.method, request.body);
}

DavResponse DavClient::Read(QNetworkReply* reply)
{
    DavResponse r;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Status 0 means no HTTP answer came at all (no connection, no such host, a TLS failure, a
    // timeout). An answer such as 412 is not a network failure.
    r.status = status.isValid() ? status.toInt() : 0;
    r.body = reply->readAll();
    r.etag = reply->rawHeader("ETag");
    if (r.status == 0) {
        r.networkFailed = true;
        r.errorText = reply->errorString().toStdString();
    }
    return r;
}

DavCall DavClient::send(const DavRequest& request)
{
    return DavCall(this, start(request));
}

DavBatch DavClient::sendAll(std::vector<DavRequest> requests, int inFlight)
{
    return DavBatch(this, std::move(requests), inFlight);
}

DavCall::DavCall(DavCall&& o) noexcept : m_client(o.m_client), m_reply(o.m_reply)
{
    o.m_reply = nullptr;
}

DavCall::~DavCall()
{
    if (m_reply) {
        // Disconnecting first keeps the finished signal sent by abort() from resuming a coroutine
        // that is going away.
        QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

bool DavCall::await_ready() const
{
    // Already finished, or moved from, counts as ready, so await_suspend never waits for a signal
    // that has already been sent.
    return !m_reply || m_reply->isFinished();
}

void DavCall::await_suspend(std::coroutine_handle<> h)
{
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [h] { h.resume(); }, Qt::SingleShotConnection);
}

DavResponse DavCall::await_resume()
{
    // A moved-from call answers as a network failure.
    if (!m_reply) {
        DavResponse r;
        r.networkFailed = true;
        r.errorText = "the request was cut off";
        return r;
    }
    DavResponse r = DavClient::Read(m_reply);
    QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
    m_reply->deleteLater();
    m_reply = nullptr;
    return r;
}

// State is shared; the reply handlers hold only a weak_ptr, and check cancelled, so signals that
// arrive after the batch is gone do nothing.
struct DavBatch::State {
    DavClient* client = nullptr;
    std::vector<DavRequest> requests;
    std::vector<DavResponse> responses;
    std::vector<QPointer<QNetworkReply>> replies;
    size_t next = 0, finished = 0;
    int inFlight = 1;
    std::coroutine_handle<> waiting;
    bool cancelled = false;

    void launch(const std::shared_ptr<State>& self)
    {
        // next - finished is the number under way. With 10 requests and inFlight 4, four start
        // here, and each answer starts one more until all ten have been sent.
        while (next < requests.size() && int(next - finished) < inFlight) {
            const size_t i = next++;
            QNetworkReply* reply = client->start(requests[i]);
            replies[i] = reply;
            std::weak_ptr<State> weak = self;
            QObject::connect(reply, &QNetworkReply::finished, reply, [weak, i, reply] {
                const auto s = weak.lock();
                if (!s || s->cancelled)
                    return;
                s->responses[i] = DavClient::Read(reply);
                s->replies[i] = nullptr;
                reply->deleteLater();
                ++s->finished;
                // The coroutine is resumed only after the last answer. If it is not waiting yet,
                // await_ready reports the batch as done instead.
                if (s->finished == s->requests.size()) {
                    if (s->waiting)
                        std::exchange(s->waiting, {}).resume();
                } else {
                    s->launch(s);
                }
            }, Qt::SingleShotConnection);
        }
    }
};

DavBatch::DavBatch(DavClient* client, std::vector<DavRequest> requests, int inFlight)
    : m_state(std::make_shared<State>())
{
    m_state->client = client;
    m_state->responses.resize(requests.size());
    m_state->replies.resize(requests.size());
    m_state->requests = std::move(requests);
    // Anything below 1 becomes 1, so an empty batch is the only one that starts nothing; it is
    // ready at once with no responses.
    m_state->inFlight = inFlight < 1 ? 1 : inFlight;
    m_state->launch(m_state);
}

DavBatch::~DavBatch()
{
    if (!m_state)
        return;
    m_state->cancelled = true;
    // Replies still pending are aborted; cancelled makes their handlers return at once.
    for (auto& reply : m_state->replies) {
        if (reply) {
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }
}

bool DavBatch::await_ready() const
{
    return m_state->finished == m_state->requests.size();
}

void DavBatch::await_suspend(std::coroutine_handle<> h)
{
    m_state->waiting = h;
}

std::vector<DavResponse> DavBatch::await_resume()
{
    return std::move(m_state->responses);
}

DavRequest DavXmlRequest(const char* method, const QUrl& url, int depth, const QByteArray& body)
{
    DavRequest r;
    r.method = method;
    r.url = url;
    // The Depth header tells PROPFIND and REPORT how deep to go: 0 for the resource itself, 1 for
    // it and its members.
    r.headers.emplace_back("Depth", QByteArray::number(depth));
    r.headers.emplace_back("Content-Type", "application/xml; charset=utf-8");
    r.body = body;
    return r;
}
