#include "logon/soap/dime.h"

#include <soapH.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "logon/soap/soap_context.h"

namespace {

/// Lives in the context's memory.
struct WriteHandle {
    const char* name = nullptr;  // A server's only.
    std::FILE* stream = nullptr;
    DimeDownload* download = nullptr;  // A client's only.
};

WriteHandle* NewWriteHandle(soap* context) {
    void* memory = soap_malloc(context, sizeof(WriteHandle));
    if (!memory) context->error = SOAP_EOM;
    return memory ? new (memory) WriteHandle{} : nullptr;
}

int FailWithSystemError(soap* context, const WriteHandle& handle) {
    context->errnum = errno;
    if (handle.download) handle.download->failed = true;
    return context->error = SOAP_EOF;
}

/// Whether the first option (16 bits of type, 16 of length, then the data) holds `name`.
///
/// The runtime does not say how long the options are, only ends them with a zero in a block of at least eight bytes.
/// So the declared length can end the name but never drives a read: the comparison stops at the first difference.
bool OptionsName(const char* options, const std::string& name) {
    const std::size_t declared = static_cast<unsigned char>(options[2]) << 8 | static_cast<unsigned char>(options[3]);
    const char* text = options + 4;
    if (declared < name.size() || std::strncmp(text, name.c_str(), name.size()) != 0) return false;
    return declared == name.size() || text[name.size()] == '\0';
}

}  // namespace

void* dime_read_open(soap* /*context*/, void* handle, const char* /*id*/, const char* /*type*/,
                     const char* /*options*/) {
    return std::fopen(static_cast<const char*>(handle), "rb");
}

std::size_t dime_read(soap* /*context*/, void* stream, char* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, static_cast<std::FILE*>(stream));
}

void dime_read_close(soap* /*context*/, void* stream) {
    std::fclose(static_cast<std::FILE*>(stream));
}

void* dime_write_open(soap* context, const char* /*id*/, const char* /*type*/, const char* options) {
    if (!options) {
        soap_receiver_fault(context, "Cannot save to file, because no file name was present in attachment", nullptr);
        return nullptr;
    }
    DimeDownload* download = SoapContext::DownloadOf(context);
    if (!download || !OptionsName(options, download->localName)) {
        soap_receiver_fault(context, "Cannot save to file, because the attachment is not the one requested", nullptr);
        return nullptr;
    }

    WriteHandle* handle = NewWriteHandle(context);
    if (!handle) return nullptr;
    handle->download = download;
    handle->stream = std::fopen(download->localName.c_str(), "wb");
    if (handle->stream) return handle;
    FailWithSystemError(context, *handle);
    return nullptr;
}

int dime_write(soap* context, void* handle, const char* data, std::size_t size) {
    const auto& file = *static_cast<WriteHandle*>(handle);
    while (size > 0) {
        const std::size_t written = std::fwrite(data, 1, size, file.stream);
        if (written == 0 || std::ferror(file.stream)) return FailWithSystemError(context, file);
        data += written;
        size -= written;
    }
    return SOAP_OK;
}

void dime_write_close(soap* context, void* handle) {
    const auto& file = *static_cast<WriteHandle*>(handle);
    // Closing writes the last bytes, so this is where a full disk may first show.
    if (std::fclose(file.stream) != 0) FailWithSystemError(context, file);
    if (file.download) file.download->saved = !file.download->failed && context->error == SOAP_OK;
}

void* serv_dime_read_open(soap* /*context*/, void* handle, const char* /*id*/, const char* /*type*/,
                          const char* /*options*/) {
    return handle;
}

void* serv_dime_write_open(soap* context, const char* /*id*/, const char* /*type*/, const char* /*options*/) {
    WriteHandle* handle = NewWriteHandle(context);
    char* name = soap_strdup(context, "/tmp/dataXXXXXX");
    if (!handle || !name) {
        context->error = SOAP_EOM;
        return nullptr;
    }

    const int descriptor = mkstemp(name);
    handle->name = name;
    handle->stream = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    if (!handle->stream) {
        FailWithSystemError(context, *handle);
        if (descriptor >= 0) close(descriptor);
        return nullptr;
    }
    std::fprintf(stderr, "Saving file %s\n", name);
    return handle;
}
