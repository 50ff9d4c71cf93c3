/*
 * Runs an accept loop on one thread that serves clients one after another: read the request head,
 * record it, wait if the reply is held, send the scripted pieces, close. The reply builders only
 * assemble bytes, and the server sends them without checking that they form valid HTTP, so
 * truncated replies are possible. The recorded heads are shared with the test thread under a
 * mutex, and one stop event ends both the loop and a held wait. The constructor listens before it
 * starts the thread, so clients can connect as soon as the object exists.
 */
#include "loopback_http_server.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace kestrava::test {
namespace {

// Hang guards only: a healthy test never waits this long.
constexpr DWORD kSocketTimeoutMs = 20000;
constexpr DWORD kHoldGiveUpMs = 30000;
constexpr long kAcceptPollMs = 50;

class WinsockSession {
public:
    WinsockSession() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("WSAStartup failed");
        }
    }
    ~WinsockSession() { WSACleanup(); }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
};

// The function-local static starts Winsock on the first call and cleans it up at program exit; if
// the constructor throws, the next call tries again.
void EnsureWinsock() {
    static WinsockSession session;
}

// Binds to the given port, or to a free one when port is 0; reports the port.
SOCKET BindLoopback(unsigned short& port) {
    EnsureWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof address;
    // getsockname writes the port actually bound back into address, which turns a requested 0 into
    // the real number.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        throw std::runtime_error("bind on 127.0.0.1 failed");
    }
    port = ntohs(address.sin_port);
    return s;
}

// Without these limits a silent client would block the server thread, and with it the join in the
// destructor.
void SetTimeouts(SOCKET s) {
    const DWORD timeout = kSocketTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}

// Reads up to the blank line that ends the head. A GET has no body, so
// nothing is left unread and the close that follows is a clean FIN.
std::string ReadRequestHead(SOCKET s) {
    std::string head;
    char buffer[4096];
    // The search covers everything received so far, so a terminator split over two recv calls is
    // still found. The size is checked before each read, so the head can pass 65536 by up to 4095
    // bytes.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

bool SendAll(SOCKET s, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 65536));
        const int n = send(s, bytes.data() + sent, chunk, 0);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Each extra header must bring its own CRLF, because the last one added here is the blank line
// that ends the head.
std::string Head(const std::string& status, const std::string& extraHeaders) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\n" + extraHeaders + "\r\n";
}

std::string ContentLength(std::size_t length) {
    return "Content-Length: " + std::to_string(length) + "\r\n";
}

}  // namespace

HttpReply PlainReply(const std::string& status, const std::string& body) {
    HttpReply reply;
    reply.pieces.push_back(Head(status, ContentLength(body.size())) + body);
    return reply;
}

HttpReply CutShortReply(const std::string& body, std::size_t sentBytes) {
    HttpReply reply;
    // The header announces the full body: with 8000 bytes and sentBytes 1000, the client is still
    // owed 7000 when the connection closes.
    reply.pieces.push_back(Head("200 OK", ContentLength(body.size())) + body.substr(0, sentBytes));
    return reply;
}

// chunkSize must be above zero, or the loop never advances.
HttpReply ChunkedReply(const std::string& body, std::size_t chunkSize) {
    HttpReply reply;
    reply.pieces.push_back(Head("200 OK", "Transfer-Encoding: chunked\r\n"));
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string chunk = body.substr(at, chunkSize);
        char size[16];
        // Chunk sizes are hexadecimal and the last chunk may be shorter: 3000 bytes in sevens give
        // 428 chunks of 7 and one of 4.
        std::snprintf(size, sizeof size, "%x\r\n", static_cast<unsigned>(chunk.size()));
        reply.pieces.push_back(size + chunk + "\r\n");
    }
    reply.pieces.push_back("0\r\n\r\n");
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(HttpReply reply, unsigned short port)
    : m_Reply(std::move(reply)), m_Port(port) {
    m_Listener = BindLoopback(m_Port);
    if (listen(m_Listener, SOMAXCONN) != 0) {
        closesocket(m_Listener);
        throw std::runtime_error("listen failed");
    }
    // Manual reset keeps the event signalled for both the held wait in Serve and the loop test in
    // Run.
    m_hStopping = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_Thread = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    SetEvent(m_hStopping);
    // Run uses the listener and the event until it returns, so both are closed only after the
    // join.
    m_Thread.join();
    closesocket(m_Listener);
    CloseHandle(m_hStopping);
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

unsigned short LoopbackHttpServer::UnusedPort() {
    unsigned short port = 0;
    closesocket(BindLoopback(port));
    return port;
}

void LoopbackHttpServer::Run() {
    while (WaitForSingleObject(m_hStopping, 0) == WAIT_TIMEOUT) {
        // select overwrites the set, so it is rebuilt on each pass.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_Listener, &readable);
        timeval poll{0, kAcceptPollMs * 1000};
        if (select(0, &readable, nullptr, nullptr, &poll) <= 0) {
            continue;
        }
        const SOCKET client = accept(m_Listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            continue;
        }
        Serve(client);
    }
}

void LoopbackHttpServer::Serve(SOCKET client) {
    SetTimeouts(client);
    std::string head = ReadRequestHead(client);
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded before any reply byte is sent, so a test that has its answer also finds the
        // request in Requests().
        m_Requests.push_back(std::move(head));
    }
    if (m_Reply.holdUntil != nullptr) {
        const HANDLE waits[] = {m_Reply.holdUntil, m_hStopping};
        const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, kHoldGiveUpMs);
        // Only the caller's event sets the flag; after a timeout or a stop the reply is still
        // attempted.
        if (woken == WAIT_OBJECT_0) {
            m_ReleasedByEvent = true;
        }
    }
    if (m_Reply.answer) {
        for (const std::string& piece : m_Reply.pieces) {
            if (!SendAll(client, piece)) {
                break;  // the client stopped reading and closed
            }
        }
    }
    shutdown(client, SD_SEND);
    closesocket(client);
}

}  // namespace kestrava::test
