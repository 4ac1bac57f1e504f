/// The driver that the settings call "SimulFileIO": it runs calls without sound hardware, for load tests. They send
/// the configured input file, and what they receive is summed up in the text file that their playback route names.
#pragma once

#include <memory>

#include "audio/audio_manager.h"
#include "audio/simulation/simulation_codec.h"

class SimulAction;

class SimulFileAudioManager final : public IClientAudioManager {
public:
    /// Installs the simulation codec for the whole process.
    SimulFileAudioManager();
    ~SimulFileAudioManager() override;

    bool Initialize() override;
    bool Terminate() override;

private:
    bool HasPortFor(const IClientAudioRoute& route) const override;
    bool OpenStream(StreamDirection direction, const IClientAudioRoute& route, int sampleRate,
                    int framesPerBuffer) override;
    bool CloseStream(StreamDirection direction) override;

    SimulAudioCodec codec_;
    std::unique_ptr<SimulAction> playbackAction_;
    std::unique_ptr<SimulAction> captureAction_;
};
