#pragma once

#include <cstdint>
#include <string>

#include "media/codecs/codec.h"

/// What a call is made to. Also known as `IVPConnection::EConnectionType`.
enum class IVPConnectionType : std::uint8_t { Ivr = 0, Matrix = 1, Other = 2 };

/// The parameters of an outgoing call. Texts are cut to 79 characters, but for the authentication key.
struct sIVPConnectionParam {
    std::uint32_t UserId = 0;
    std::string UserName;
    std::string MediaServer;  ///< A dotted IPv4 address or a host name.
    std::uint16_t MediaServerPort = 0;
    bool Encrypted = false;
    std::string EncryptionKey;         ///< 32 hexadecimal digits. Sent on a clear call too, where it admits the call.
    std::string AuthenticationKey;     ///< Its first 79 characters are sent; nothing when empty.
    std::uint8_t ProtectionLevel = 0;  ///< Layers of redundancy.
    std::string CallingName;
    std::uint16_t CodecFamily = 0;
    std::uint16_t SamplingRate = 0;
    std::uint16_t FrameSize = 0;
    std::uint16_t FrameTime = 0;  ///< Samples in one codec frame.
    std::uint16_t FramesPerPacket = 0;
    std::string DisplayName;
    ivpcodecs_specific_config_ CodecConfig;
    IVPConnectionType ConnectionType = IVPConnectionType::Ivr;
    std::string CalledNumber;         ///< Matrix calls only.
    std::uint8_t NetworkQuality = 0;  ///< `Ivr` calls only.
    bool ForceP2PAudio = false;
    std::string ConfigKey;
};
