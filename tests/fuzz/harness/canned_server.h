#pragma once

#include <span>

#include "foundation/bytes.h"

/// Plays the server of the next TCP connection that the process makes, wherever to: it has said all that it has to say,
/// and ignores the request. There is no thread and no port, of which a fuzzer would use up the machine's in seconds.
/// Any other connection is refused.
class CannedServer {
public:
    /// A client reads the bytes as a stream.
    explicit CannedServer(ByteSpan answer);
    /// Each read of the client gets one piece, or as much of it as fits.
    explicit CannedServer(std::span<const ByteVector> pieces);
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;
    ~CannedServer();

private:
    void Open(int type);

    int serverEnd_ = -1;
};
