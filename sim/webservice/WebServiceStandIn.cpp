/*
 * Runs a small HTTP server on the loopback address that records what clients send and answers from
 * a script or from built-in routes. One thread accepts connections and gives each its own thread,
 * which reads one request, picks a response, sends it and closes. A queued response wins over the
 * standing one, and the routes apply only when neither exists. The script, the record, the
 * connection list and the stopping flag are shared under one mutex, which is not recursive, so
 * helpers that lock it are called without it. start() comes before use, and stop() joins every
 * thread before it closes the listening socket.
 */
#include "WebServiceStandIn.h"

#include "KDWebService.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kdsim {

namespace {

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 4 * 1024 * 1024;
constexpr int kPollStepMs = 50;
constexpr int kIdleLimitMs = 10000; // a client that sends nothing is dropped

// Going through unsigned char matters: tolower is undefined for the negative values that bytes
// above 127 take where char is signed.
std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A status without its own entry still gets a phrase, so a test can script any number and the
// status line keeps its three parts.
const char *reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

std::string page(const std::string &title, const std::string &text)
{
    return "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" + title
           + "</title></head>\n<body><h1>" + title + "</h1><p>" + text + "</p></body></html>\n";
}

} // namespace

// Names are compared without regard to case and the first matching line wins. A missing header and
// an empty one both give an empty string; hasHeader() tells them apart.
std::string RecordedRequest::header(const std::string &name) const
{
    const std::string wanted = lower(name);
    for (const std::string &line : headerLines) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == wanted)
            return trim(line.substr(colon + 1));
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string &name) const
{
    const std::string wanted = lower(name);
    for (const std::string &line : headerLines) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == wanted)
            return true;
    }
    return false;
}

ScriptedResponse ScriptedResponse::json(const std::string &text)
{
    ScriptedResponse r;
    r.body = text;
    return r;
}

ScriptedResponse ScriptedResponse::text(int status, const std::string &body)
{
    ScriptedResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = body;
    return r;
}

ScriptedResponse ScriptedResponse::redirect(const std::string &location, int status)
{
    ScriptedResponse r = text(status, page("Moved", "Moved to " + location));
    r.headers.emplace_back("Location", location);
    return r;
}

WebServiceStandIn::Options::Options()
    : checkModulus(KD::checkModulus()), checkOffset(KD::checkOffset())
{
}

WebServiceStandIn::WebServiceStandIn() : WebServiceStandIn(Options()) {}

WebServiceStandIn::WebServiceStandIn(const Options &options) : options(options) {}

WebServiceStandIn::~WebServiceStandIn()
{
    stop();
}

// Takes the remainder of the code's number, subtracts the offset and drops the sign, padding to at
// least two digits. With modulus 97 and offset 5, "123456" leaves 72 and gives "67", while
// "000000" leaves 0, becomes -5 and gives "05". Text that is no number counts as 0, and a zero
// modulus is caught first because the division would be undefined.
std::string WebServiceStandIn::checkDigits(const std::string &code, int modulus, int offset)
{
    if (modulus == 0)
        return "00";
    bool ok = false;
    const long long n = QString::fromStdString(code).toLongLong(&ok);
    const long long r = std::llabs((ok ? n : 0) % modulus - offset);
    const std::string digits = std::to_string(r);
    return r < 10 ? "0" + digits : digits;
}

// Does nothing when already running. After stop() it may be called again, and with port 0 the
// system may then choose a different port.
bool WebServiceStandIn::start()
{
    if (listenFd >= 0)
        return true;
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    const int yes = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(options.port);
    socklen_t length = sizeof address;
    // getsockname overwrites address with the port really bound, which is how a requested port 0
    // becomes a usable number. The pipe is created last, so on a failure in this chain the socket
    // is the one thing to close.
    if (::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listenFd, 64) != 0
        || ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(wakePipe, O_CLOEXEC) != 0) {
        ::close(listenFd);
        listenFd = -1;
        return false;
    }
    boundPort = ntohs(address.sin_port);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = false;
    }
    acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

// The order matters: raise the flag, wake everything that may be blocked, join the acceptor, then
// join the connections. A second call returns at once because listenFd is already -1.
void WebServiceStandIn::stop()
{
    if (listenFd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // Wakes connections blocked in a read or a write.
        for (Connection &c : connections) {
            if (!c.done)
                ::shutdown(c.fd, SHUT_RDWR);
        }
    }
    stopped.notify_all();
    const char byte = 0;
    (void)!::write(wakePipe[1], &byte, 1);
    // Once the acceptor has ended, nothing can add to the list, so the swap below catches every
    // remaining connection. Their threads are joined without the lock because serve() needs it to
    // finish.
    acceptor.join();
    std::list<Connection> finishing;
    {
        std::lock_guard<std::mutex> lock(mutex);
        finishing.swap(connections);
    }
    for (Connection &c : finishing)
        c.thread.join();
    ::close(listenFd);
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    listenFd = -1;
    wakePipe[0] = wakePipe[1] = -1;
}

std::string WebServiceStandIn::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(boundPort);
}

// Queued responses are used once each, in the order given; a request takes its response when it
// has been read completely.
void WebServiceStandIn::script(const ScriptedResponse &response)
{
    std::lock_guard<std::mutex> lock(mutex);
    queued.push_back(response);
}

// Replaces an earlier standing response and stays in force until clearScript(); queued responses
// still go first.
void WebServiceStandIn::scriptAlways(const ScriptedResponse &response)
{
    std::lock_guard<std::mutex> lock(mutex);
    standing = response;
    hasStanding = true;
}

void WebServiceStandIn::clearScript()
{
    std::lock_guard<std::mutex> lock(mutex);
    queued.clear();
    hasStanding = false;
}

void WebServiceStandIn::setChangelogAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(mutex);
    options.changelogAvailable = available;
}

std::vector<RecordedRequest> WebServiceStandIn::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

size_t WebServiceStandIn::requestCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded.size();
}

void WebServiceStandIn::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex);
    recorded.clear();
}

void WebServiceStandIn::setCodeSink(
    std::function<void(const std::string &, const std::string &)> sink)
{
    std::lock_guard<std::mutex> lock(mutex);
    codeSink = std::move(sink);
}

// Joins the threads of finished connections so that they don't pile up while the server runs. The
// entries are moved out under the lock and joined outside it; since serve() sets done as its last
// step, the joins are short.
void WebServiceStandIn::reapFinished()
{
    std::list<Connection> finished;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = connections.begin(); it != connections.end();) {
            // The successor is taken before the splice, because afterwards the iterator belongs to
            // the other list.
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), connections, it);
            it = next;
        }
    }
    for (Connection &c : finished)
        c.thread.join();
}

void WebServiceStandIn::acceptLoop()
{
    for (;;) {
        // The pipe's byte is never read, so once stop() has written it the pipe stays readable and
        // the wake-up cannot be missed. The one second timeout lets finished threads be reaped
        // even when no client connects.
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
            return;
        reapFinished();
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard<std::mutex> lock(mutex);
        // Covers a client accepted while stop() was running: stop() has already gone through the
        // list, so a connection added now would miss its shutdown.
        if (stopping) {
            ::close(fd);
            return;
        }
        connections.emplace_back();
        // A list keeps its elements in place, so this pointer stays valid while other connections
        // come and go. The lock is held until the thread member is set, and serve() needs the same
        // lock to set done, so the entry cannot be reaped half filled.
        Connection *connection = &connections.back();
        connection->fd = fd;
        connection->thread = std::thread([this, connection] { serve(connection); });
    }
}

// Sleeps for the given time but returns true as soon as stop() is called, or at once if it already
// was.
bool WebServiceStandIn::waitStopped(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex);
    return stopped.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [this] { return stopping; });
}

// Returns true with a complete request. On false, failureStatus holds the error to answer with, or
// 0 when the connection should just be closed: the client left or went idle, or the server is
// stopping.
bool WebServiceStandIn::readRequest(int fd, RecordedRequest &request, int &failureStatus)
{
    failureStatus = 0;
    std::string data;
    size_t headEnd = std::string::npos;
    int idle = 0;
    char buffer[16384];
    // Reads until the head is complete, then until the announced body is.
    size_t wanted = 0;
    bool headParsed = false;
    for (;;) {
        // Without a Content-Length wanted stays 0, so the request ends with its head and its body
        // is empty.
        if (headParsed && data.size() - headEnd >= wanted)
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollStepMs);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return false;
        }
        // The short poll step is what lets the loop notice stopping. Silence is summed up in those
        // steps, 200 of 50 ms making the 10 seconds, and any arriving data starts the count again.
        if (ready <= 0) {
            idle += kPollStepMs;
            if (idle >= kIdleLimitMs)
                return false;
            continue;
        }
        idle = 0;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
        if (!headParsed) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                if (data.size() > kMaxHead) {
                    failureStatus = 431;
                    return false;
                }
                continue;
            }
            // headEnd now points past the blank line, at the first body byte; some of the body may
            // already have arrived in the same read.
            headEnd += 4;
            headParsed = true;
            const std::string head = data.substr(0, headEnd - 4);
            size_t lineStart = 0;
            bool first = true;
            while (lineStart <= head.size()) {
                size_t lineEnd = head.find("\r\n", lineStart);
                if (lineEnd == std::string::npos)
                    lineEnd = head.size();
                const std::string line = head.substr(lineStart, lineEnd - lineStart);
                lineStart = lineEnd + 2;
                if (first) {
                    first = false;
                    // The target is what lies between the first and the last space. "POST /a?b=1
                    // HTTP/1.0" has them at 4 and 11, giving the target "/a?b=1" and the path
                    // "/a". A line with fewer than two spaces is answered with 400.
                    const size_t a = line.find(' ');
                    const size_t b = line.rfind(' ');
                    if (a == std::string::npos || b == a) {
                        failureStatus = 400;
                        return false;
                    }
                    request.method = line.substr(0, a);
                    request.target = line.substr(a + 1, b - a - 1);
                    request.version = line.substr(b + 1);
                    request.path = request.target.substr(0, request.target.find('?'));
                } else if (!line.empty()) {
                    request.headerLines.push_back(line);
                }
            }
            const std::string length = request.header("Content-Length");
            if (!length.empty()) {
                char *end = nullptr;
                const unsigned long long value = std::strtoull(length.c_str(), &end, 10);
                // Trailing characters that are no digits give 400. A number too large for the type
                // is returned by strtoull as its maximum, so it ends as 413 like any other
                // oversized body.
                if (*end != '\0' || value > kMaxBody) {
                    failureStatus = value > kMaxBody ? 413 : 400;
                    return false;
                }
                wanted = static_cast<size_t>(value);
            }
        }
    }
    // Bytes received beyond the announced length are dropped.
    request.body = data.substr(headEnd, wanted);
    return true;
}

void WebServiceStandIn::serve(Connection *connection)
{
    const int fd = connection->fd;
    RecordedRequest request;
    int failureStatus = 0;
    if (readRequest(fd, request, failureStatus)) {
        ScriptedResponse response;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the answer is sent, so a client that has its reply can already find
            // its request in requests(). Requests that could not be read are not recorded.
            recorded.push_back(request);
            if (!queued.empty()) {
                response = queued.front();
                queued.pop_front();
            } else if (hasStanding) {
                response = standing;
            } else {
                // Marks that nothing was scripted. The routes run after the lock is released
                // because some of them take it themselves.
                response.status = -1;
            }
        }
        if (response.status == -1)
            response = route(request);
        answer(fd, response);
    } else if (failureStatus != 0) {
        answer(fd, ScriptedResponse::text(failureStatus, page(reasonFor(failureStatus), "")));
    }
    ::shutdown(fd, SHUT_WR);
    // Closing and setting done happen under one lock, so stop() cannot shut down a descriptor
    // number that has been closed and perhaps given to something else.
    std::lock_guard<std::mutex> lock(mutex);
    ::close(fd);
    connection->done = true;
}

// Paths match exactly, with the query already removed. The endpoints that expect POST answer 405
// to other methods, while the pages fall through to 404.
ScriptedResponse WebServiceStandIn::route(const RecordedRequest &request)
{
    const std::string &path = request.path;
    const bool post = request.method == "POST";
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (path == "/target/SARVOLT-FRA/check_email"
        || path == "/target/SARVOLT-FRA/send_unlocking_code")
        return post ? validation(request) : ScriptedResponse::text(405, page("405", ""));
    if (path == "/api/check_changelog") {
        if (!post)
            return ScriptedResponse::text(405, page("405", ""));
        std::lock_guard<std::mutex> lock(mutex);
        return ScriptedResponse::json(std::string("{\"message\": ")
                                      + (options.changelogAvailable ? "true" : "false") + "}");
    }
    if (path == "/blockurl.php") {
        if (!post)
            return ScriptedResponse::text(405, page("405", ""));
        ScriptedResponse r = ScriptedResponse::text(200, "OK");
        r.contentType = "text/plain";
        return r;
    }
    if (path == "/changelog" && get)
        return ScriptedResponse::text(
            200, page("Nouveautés", "Les nouveautés de cette version de Tutelio."));
    if (path == "/target/SARVOLT-FRA/eula.html" && get)
        return ScriptedResponse::text(200, page("Conditions d'utilisation",
                                                "Conditions générales d'utilisation de Tutelio."));
    return ScriptedResponse::text(404, page("Not Found", "Nothing here."));
}

// Expects a JSON object with an email and an eight-digit check_code: six digits of code, then the
// two from checkDigits(). With modulus 97 and offset 5, "12345667" passes. A wrong code is still a
// 200, with the text "false" as its result; only a body that is no JSON object gives 400.
ScriptedResponse WebServiceStandIn::validation(const RecordedRequest &request)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(request.body.data(), static_cast<int>(request.body.size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return ScriptedResponse::text(400, page("Bad Request", "A JSON object is expected."));
    const QJsonObject object = doc.object();
    const std::string email = object.value(QStringLiteral("email")).toString().toStdString();
    const std::string check = object.value(QStringLiteral("check_code")).toString().toStdString();
    bool digits = check.size() == 8;
    for (char c : check)
        digits = digits && c >= '0' && c <= '9';
    // The sink is copied and later called without the lock, so it may itself call methods of this
    // object.
    std::function<void(const std::string &, const std::string &)> sink;
    int modulus = 0;
    int offset = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sink = codeSink;
        modulus = options.checkModulus;
        offset = options.checkOffset;
    }
    // digits is tested first because it also guarantees the length; substr(6) would throw on a
    // text shorter than six.
    const bool valid = digits && !email.empty()
                       && check.substr(6) == checkDigits(check.substr(0, 6), modulus, offset);
    if (!valid)
        return ScriptedResponse::json("{\"result\":\"false\"}");
    if (sink)
        sink(email, check.substr(0, 6));
    return ScriptedResponse::json("{\"result\":\"true\"}");
}

bool WebServiceStandIn::sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Plays out the scripted misbehaviour as well as normal replies. Returning early sends nothing
// more, and serve() then closes the connection.
void WebServiceStandIn::answer(int fd, const ScriptedResponse &response)
{
    if (response.delayMs > 0 && waitStopped(response.delayMs))
        return;
    if (response.closeWithoutAnswer)
        return;
    std::string head
        = "HTTP/1.0 " + std::to_string(response.status) + " " + reasonFor(response.status) + "\r\n";
    if (!response.contentType.empty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    // A scripted announcedLength replaces the real size, so a reply can promise more or less than
    // it sends. Without the header, the client knows the end of the body only by the connection
    // closing.
    if (!response.omitContentLength && response.endlessBytes == 0) {
        const int64_t length = response.announcedLength >= 0
                                   ? response.announcedLength
                                   : static_cast<int64_t>(response.body.size());
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!sendAll(fd, head.data(), head.size()))
        return;
    if (response.endlessBytes == 0) {
        sendAll(fd, response.body.data(), response.body.size());
        return;
    }
    std::string chunk(64 * 1024, 'x');
    // The last chunk is cut to fit: 100000 bytes go out as 65536 and then 34464. The flag is
    // checked before each chunk so that a huge reply does not hold up stop().
    for (uint64_t sent = 0; sent < response.endlessBytes; sent += chunk.size()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
        }
        const size_t n
            = static_cast<size_t>(std::min<uint64_t>(chunk.size(), response.endlessBytes - sent));
        if (!sendAll(fd, chunk.data(), n))
            return;
    }
}

} // namespace kdsim
