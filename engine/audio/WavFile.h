// Reading and writing RIFF WAVE files (16-bit PCM and 32-bit float, mono or
// stereo). Bad files give nullptr / false with an error line, never a crash.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"

namespace eng {

class WavFile {
   public:
    // The clip's name is the file name without folders.
    static ClipRef load(const std::string& path);
    static ClipRef parse(const std::string& name, const unsigned char* data, size_t size);
    // Writes 16-bit PCM (float clips are converted). false when the file cannot be written.
    static bool save(const AudioClip& clip, const std::string& path);
};

}  // namespace eng
