#pragma once

#include <cstddef>
#include <string>

struct soap;

// The callbacks through which the SOAP runtime streams DIME attachments from and to files. It calls them inside a
// call, on the caller's thread.

/// The one attachment that a call is prepared to receive.
struct DimeDownload {
    std::string localName;  ///< The attachment must name this file, and no other is ever opened.
    bool saved = false;     ///< It came, and every byte that came was written and the file closed.
    bool failed = false;    ///< Opening, writing or closing failed.
};

/// `handle` is the name of the file to send.
void* dime_read_open(soap* context, void* handle, const char* id, const char* type, const char* options);
std::size_t dime_read(soap* context, void* stream, char* buffer, std::size_t size);
void dime_read_close(soap* context, void* stream);

/// Only for the context of a SoapContext, which knows the download.
void* dime_write_open(soap* context, const char* id, const char* type, const char* options);
int dime_write(soap* context, void* handle, const char* data, std::size_t size);
void dime_write_close(soap* context, void* handle);

// What a server's context opens its attachments with.

/// `handle` is an open stream.
void* serv_dime_read_open(soap* context, void* handle, const char* id, const char* type, const char* options);

/// Saves each attachment to a new file in /tmp.
void* serv_dime_write_open(soap* context, const char* id, const char* type, const char* options);
