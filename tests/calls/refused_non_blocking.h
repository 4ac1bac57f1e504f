/// Makes the calling thread's requests for non-blocking mode fail while it lives, as if the kernel refused them.
/// Other threads and other requests are not touched.
#pragma once

class RefusedNonBlocking {
public:
    RefusedNonBlocking();
    ~RefusedNonBlocking();
    RefusedNonBlocking(const RefusedNonBlocking&) = delete;
    RefusedNonBlocking& operator=(const RefusedNonBlocking&) = delete;
};
