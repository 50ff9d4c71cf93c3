// A small HTTP server on 127.0.0.1 for the version-check tests, run on a
// thread of the test program. It answers every connection with one scripted
// reply and then closes the connection, so that a WinHTTP wait always ends.
// Every wait inside it is bounded; it stops by itself when destroyed.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrava::test {

struct HttpReply {
    // Raw bytes sent in order, each piece with its own send(): status line,
    // headers and body, possibly cut short.
    std::vector<std::string> pieces;
    // false: close the connection once the request is read, without a reply.
    bool answer = true;
    // When set, the reply waits until this event is signalled.
    HANDLE holdUntil = nullptr;
};

// "HTTP/1.1 <status>" with Content-Length and the body in one piece.
HttpReply PlainReply(const std::string& status, const std::string& body);
// The same, but the connection is closed after sentBytes bytes of the body.
HttpReply CutShortReply(const std::string& body, std::size_t sentBytes);
// Chunked transfer encoding, one send() per chunk of chunkSize bytes.
HttpReply ChunkedReply(const std::string& body, std::size_t chunkSize);

class LoopbackHttpServer {
public:
    // port 0 takes a free port; a program built for a fixed port gets that one.
    explicit LoopbackHttpServer(HttpReply reply, unsigned short port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned short Port() const { return m_Port; }
    // The heads (request line and headers) of the requests received so far.
    std::vector<std::string> Requests() const;
    // Whether a held reply was released by its event rather than by the
    // server's own give-up wait or by the server stopping.
    bool ReleasedByEvent() const { return m_ReleasedByEvent.load(); }

    // A port on 127.0.0.1 where nothing listens (bound once, then freed).
    static unsigned short UnusedPort();

private:
    void Run();
    void Serve(SOCKET client);

    HttpReply m_Reply;
    SOCKET m_Listener = INVALID_SOCKET;
    unsigned short m_Port = 0;
    HANDLE m_hStopping = nullptr;
    std::atomic<bool> m_ReleasedByEvent{false};
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Requests;
    std::thread m_Thread;
};

}  // namespace kestrava::test
