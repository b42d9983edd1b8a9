/*
 * Hands out the current sound output, or a shared silent one while none is set, so callers need no
 * null check.
 */
#include "platform/sound_output.h"

namespace tarnwick {

namespace {

class SilentOutput : public SoundOutput {
public:
    void Play(const SoundFormat&, std::vector<std::uint8_t>) override {}
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    bool HasDevice() const override { return false; }
};

SoundOutput* current = nullptr;

}  // namespace

SoundOutput& Sound() {
    static SilentOutput silent;
    return current != nullptr ? *current : silent;
}

// Only the pointer is kept; null brings back the silent output.
void SetSoundOutput(SoundOutput* output) { current = output; }

}  // namespace tarnwick
